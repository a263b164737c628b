// Conversion between PlistValue and libplist's nodes, and property-list files.
#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/foundation/Files.h"

namespace tavrini::platform {

namespace {

struct NodeFree {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeFree>;

// libplist hands out text and data buffers that the caller frees.
struct BufferFree {
  void operator()(char* buffer) const { std::free(buffer); }
};
using Buffer = std::unique_ptr<char, BufferFree>;

// Nesting deeper than this is not a property list anyone writes for us, and
// recursing on it could exhaust the stack.
constexpr int kMaxDepth = 64;

// libplist builds and frees its trees recursively, and gives every reference
// of a binary list a copy of its own, so a few bytes nested deep, or objects
// that refer to one another many times over, exhaust the stack or the memory
// before FromNode could refuse them. These checks make sure that what reaches
// libplist stays within kMaxDepth and kMaxNodes, and holds no key it cannot
// hand back.
// The largest list we ship (the symbol lists) has some 2,500 nodes; trees of
// tens of thousands, which a few hundred bytes of shared references make,
// took seconds to read under the sanitizers.
constexpr uint64_t kMaxNodes = 1 << 14;
// Containers inside one another that FromNode takes: the root and kMaxDepth below it.
constexpr int kMaxLevels = kMaxDepth + 1;

// XML: the nesting of <array> and <dict> elements, counted on the tags as the
// parser reads them (a name ends at a blank, "/" or ">"; "<x/>" is empty).
bool XmlWithinLimits(const std::string& bytes) {
  int depth = 0;
  for (size_t at = bytes.find('<'); at != std::string::npos; at = bytes.find('<', at + 1)) {
    const bool closing = at + 1 < bytes.size() && bytes[at + 1] == '/';
    const size_t name = at + (closing ? 2 : 1);
    size_t end = name;
    while (end < bytes.size() && bytes[end] != '>' && bytes[end] != '/' && bytes[end] != ' ' &&
           bytes[end] != '\t' && bytes[end] != '\r' && bytes[end] != '\n') {
      ++end;
    }
    const std::string_view tag(bytes.data() + name, end - name);
    if (tag != "array" && tag != "dict") continue;
    if (closing) {
      depth = std::max(0, depth - 1);
      continue;
    }
    const size_t close = bytes.find('>', end);
    if (close != std::string::npos && close > 0 && bytes[close - 1] == '/') continue;
    if (++depth > kMaxLevels) return false;
  }
  return true;
}

// Binary: the objects are read from the offset table named by the trailer;
// the depth and the number of nodes of the tree that libplist would build are
// worked out once per object. A cycle, a reference out of range or a tree
// beyond the limits refuses the list.
class BinaryLimits {
 public:
  explicit BinaryLimits(const std::string& bytes) : m_bytes(bytes) {}

  bool Check() {
    constexpr size_t kTrailer = 32;
    if (m_bytes.size() < 8 + kTrailer) return true;  // too short for libplist to read any object
    const size_t trailer = m_bytes.size() - kTrailer;
    m_offsetSize = static_cast<unsigned char>(m_bytes[trailer + 6]);
    m_refSize = static_cast<unsigned char>(m_bytes[trailer + 7]);
    const uint64_t count = Big(trailer + 8, 8);
    const uint64_t top = Big(trailer + 16, 8);
    m_table = Big(trailer + 24, 8);
    if (m_offsetSize == 0 || m_offsetSize > 8 || m_refSize == 0 || m_refSize > 8 || count == 0 ||
        top >= count || m_table > trailer || count > (trailer - m_table) / m_offsetSize) {
      return true;  // libplist refuses these itself before reading any object
    }
    m_state.assign(count, State{});
    uint64_t nodes = 0;
    return Measure(top, 1, nodes);
  }

 private:
  struct State {
    bool busy = false;
    bool done = false;
    int depth = 0;       // of the subtree, counting the object
    uint64_t nodes = 0;  // in the subtree, counting the object
  };

  uint64_t Big(size_t at, size_t size) const {
    uint64_t value = 0;
    for (size_t i = 0; i < size && at + i < m_bytes.size(); ++i) {
      value = (value << 8) | static_cast<unsigned char>(m_bytes[at + i]);
    }
    return value;
  }

  // The subtree under `object`, entered at `level`; false to refuse.
  bool Measure(uint64_t object, int level, uint64_t& nodes) {
    if (object >= m_state.size() || level > kMaxLevels) return false;
    State& state = m_state[object];
    if (state.busy) return false;
    if (!state.done) {
      state.busy = true;
      if (!MeasureChildren(object, level, state)) return false;
      state.busy = false;
      state.done = true;
    }
    if (level + state.depth - 1 > kMaxLevels) return false;
    nodes += state.nodes;
    return nodes <= kMaxNodes;
  }

  // The count in the low half of the marker at `at`, or in the integer object
  // that follows it, and where the object's contents start.
  bool ReadCount(uint64_t at, uint64_t& count, uint64_t& contents) const {
    count = static_cast<unsigned char>(m_bytes[at]) & 0xF;
    contents = at + 1;
    if (count != 0xF) return true;
    if (contents >= m_table) return false;
    const unsigned char intMarker = static_cast<unsigned char>(m_bytes[contents]);
    const size_t size = size_t{1} << (intMarker & 0xF);
    if ((intMarker >> 4) != 0x1 || size > 8) return false;
    count = Big(contents + 1, size);
    contents += 1 + size;
    return true;
  }

  // libplist stops the process (an assertion) when asked for a dictionary key
  // with a NUL in it, and overflows its stack on a key that is no readable
  // text; a dictionary key is always text, so anything else refuses the list.
  bool PlainKey(uint64_t object) const {
    if (object >= m_state.size()) return false;
    const uint64_t at = Big(m_table + object * m_offsetSize, m_offsetSize);
    if (at >= m_table) return false;
    const unsigned kind = static_cast<unsigned char>(m_bytes[at]) >> 4;
    if (kind != 0x5 && kind != 0x6 && kind != 0x7) return false;
    uint64_t length = 0;
    uint64_t text = 0;
    if (!ReadCount(at, length, text) || text > m_table) return false;
    const size_t unit = kind == 0x6 ? 2 : 1;
    const uint64_t end = length > (m_table - text) / unit ? m_table : text + length * unit;
    for (uint64_t i = text; i + unit <= end; i += unit) {
      if (m_bytes[i] == '\0' && (unit == 1 || m_bytes[i + 1] == '\0')) return false;
    }
    return true;
  }

  bool MeasureChildren(uint64_t object, int level, State& state) {
    state.depth = 1;
    state.nodes = 1;
    const uint64_t at = Big(m_table + object * m_offsetSize, m_offsetSize);
    if (at >= m_table) return true;  // not an object libplist can read
    const unsigned char marker = static_cast<unsigned char>(m_bytes[at]);
    const unsigned kind = marker >> 4;
    if (kind != 0xA && kind != 0xB && kind != 0xC && kind != 0xD) return true;
    uint64_t count = 0;
    uint64_t refs = 0;
    if (!ReadCount(at, count, refs)) return true;
    const uint64_t keys = kind == 0xD ? count : 0;
    if (kind == 0xD) count *= 2;                                               // keys, then values
    if (count > (m_table - std::min(refs, m_table)) / m_refSize) return true;  // libplist refuses it
    for (uint64_t i = 0; i < count; ++i) {
      const uint64_t child = Big(refs + i * m_refSize, m_refSize);
      if (i < keys && !PlainKey(child)) return false;
      uint64_t childNodes = 0;
      if (!Measure(child, level + 1, childNodes)) return false;
      state.depth = std::max(state.depth, m_state[child].depth + 1);
      state.nodes += childNodes;
      if (state.nodes > kMaxNodes) return false;
    }
    return true;
  }

  const std::string& m_bytes;
  size_t m_offsetSize = 0;
  size_t m_refSize = 0;
  uint64_t m_table = 0;
  std::vector<State> m_state;
};

bool WithinLimits(const std::string& bytes) {
  return bytes.compare(0, 8, "bplist00") == 0 ? BinaryLimits(bytes).Check() : XmlWithinLimits(bytes);
}

std::optional<PlistValue> FromNode(plist_t node, int depth) {
  if (node == nullptr || depth > kMaxDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return PlistValue(value != 0);
    }
    case PLIST_UINT: {
      // libplist keeps signed integers in the same 64 bits.
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      return PlistValue(static_cast<long long>(value));
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return PlistValue(value);
    }
    case PLIST_STRING: {
      // Not plist_get_string_val, which stops the process on a NUL inside
      // the text; the text ends at the first NUL, as it always did here.
      const char* text = plist_get_string_ptr(node, nullptr);
      return PlistValue(std::string(text != nullptr ? text : ""));
    }
    case PLIST_KEY: {
      char* text = nullptr;
      plist_get_key_val(node, &text);
      Buffer owned(text);
      return PlistValue(std::string(text != nullptr ? text : ""));
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      Buffer owned(bytes);
      PlistValue::Data data;
      if (bytes != nullptr) data.assign(bytes, bytes + length);
      return PlistValue(std::move(data));
    }
    case PLIST_DATE: {
      int32_t seconds = 0;
      int32_t microseconds = 0;
      plist_get_date_val(node, &seconds, &microseconds);
      return PlistValue(PlistValue::Date{seconds + microseconds / 1e6});
    }
    case PLIST_UID: {
      uint64_t value = 0;
      plist_get_uid_val(node, &value);
      return PlistValue(static_cast<long long>(value));
    }
    case PLIST_ARRAY: {
      PlistValue::Array array;
      const uint32_t size = plist_array_get_size(node);
      array.reserve(size);
      for (uint32_t i = 0; i < size; ++i) {
        std::optional<PlistValue> item = FromNode(plist_array_get_item(node, i), depth + 1);
        if (!item) return std::nullopt;
        array.push_back(std::move(*item));
      }
      return PlistValue(std::move(array));
    }
    case PLIST_DICT: {
      PlistValue::Dictionary dictionary;
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      std::unique_ptr<void, decltype(&std::free)> ownedIter(iter, &std::free);
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &key, &item);
        Buffer ownedKey(key);
        if (item == nullptr) break;
        std::optional<PlistValue> value = FromNode(item, depth + 1);
        if (!value) return std::nullopt;
        dictionary[key != nullptr ? key : ""] = std::move(*value);
      }
      return PlistValue(std::move(dictionary));
    }
    default:
      return std::nullopt;
  }
}

Node ToNode(const PlistValue& value) {
  if (value.isBool()) return Node(plist_new_bool(value.boolValue() ? 1 : 0));
  if (value.isInteger()) return Node(plist_new_uint(static_cast<uint64_t>(value.integerValue())));
  if (value.isReal()) return Node(plist_new_real(value.realValue()));
  if (value.isString()) return Node(plist_new_string(value.stringValue().c_str()));
  if (value.isData()) {
    const PlistValue::Data& data = value.dataValue();
    return Node(plist_new_data(reinterpret_cast<const char*>(data.data()), data.size()));
  }
  if (value.isDate()) {
    const double seconds = value.dateValue().seconds;
    const auto whole = static_cast<int32_t>(seconds);
    return Node(plist_new_date(whole, static_cast<int32_t>((seconds - whole) * 1e6)));
  }
  if (value.isArray()) {
    Node array(plist_new_array());
    for (const PlistValue& item : value.arrayValue()) {
      Node child = ToNode(item);
      if (child == nullptr) return nullptr;
      plist_array_append_item(array.get(), child.release());
    }
    return array;
  }
  if (value.isDictionary()) {
    Node dictionary(plist_new_dict());
    for (const auto& [key, item] : value.dictionaryValue()) {
      Node child = ToNode(item);
      if (child == nullptr) return nullptr;
      plist_dict_set_item(dictionary.get(), key.c_str(), child.release());
    }
    return dictionary;
  }
  return nullptr;
}

// The number at the start of `text` (after blanks), or 0.
std::int64_t LeadingInteger(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\n");
  if (begin == std::string::npos) return 0;
  const char* first = text.data() + begin;
  if (*first == '+') ++first;
  std::int64_t value = 0;
  std::from_chars(first, text.data() + text.size(), value);
  return value;
}

const std::string kEmptyString;
const PlistValue::Data kEmptyData;
const PlistValue::Array kEmptyArray;
const PlistValue::Dictionary kEmptyDictionary;

}  // namespace

bool PlistValue::boolValue() const {
  if (const bool* value = std::get_if<bool>(&m_value)) return *value;
  if (const std::int64_t* value = std::get_if<std::int64_t>(&m_value)) return *value != 0;
  if (const double* value = std::get_if<double>(&m_value)) return *value != 0;
  if (const std::string* text = std::get_if<std::string>(&m_value)) {
    const size_t begin = text->find_first_not_of(" \t\n");
    if (begin == std::string::npos) return false;
    const char first = (*text)[begin];
    return first == 'Y' || first == 'y' || first == 'T' || first == 't' || LeadingInteger(*text) != 0;
  }
  return false;
}

std::int64_t PlistValue::integerValue() const {
  if (const std::int64_t* value = std::get_if<std::int64_t>(&m_value)) return *value;
  if (const bool* value = std::get_if<bool>(&m_value)) return *value ? 1 : 0;
  if (const double* value = std::get_if<double>(&m_value)) {
    // Out-of-range reals would make the cast undefined.
    constexpr double kLimit = 9.2e18;
    if (!(*value > -kLimit && *value < kLimit)) return 0;
    return static_cast<std::int64_t>(*value);
  }
  if (const std::string* text = std::get_if<std::string>(&m_value)) return LeadingInteger(*text);
  return 0;
}

double PlistValue::realValue() const {
  if (const double* value = std::get_if<double>(&m_value)) return *value;
  if (isInteger() || isBool()) return static_cast<double>(integerValue());
  if (const std::string* text = std::get_if<std::string>(&m_value))
    return std::strtod(text->c_str(), nullptr);
  return 0;
}

const std::string& PlistValue::stringValue() const {
  const std::string* text = std::get_if<std::string>(&m_value);
  return text != nullptr ? *text : kEmptyString;
}

const PlistValue::Data& PlistValue::dataValue() const {
  const Data* data = std::get_if<Data>(&m_value);
  return data != nullptr ? *data : kEmptyData;
}

PlistValue::Date PlistValue::dateValue() const {
  const Date* date = std::get_if<Date>(&m_value);
  return date != nullptr ? *date : Date{};
}

const PlistValue::Array& PlistValue::arrayValue() const {
  const Array* array = std::get_if<Array>(&m_value);
  return array != nullptr ? *array : kEmptyArray;
}

const PlistValue::Dictionary& PlistValue::dictionaryValue() const {
  const Dictionary* dictionary = std::get_if<Dictionary>(&m_value);
  return dictionary != nullptr ? *dictionary : kEmptyDictionary;
}

PlistValue::Array& PlistValue::mutableArray() {
  if (!isArray()) m_value = Array();
  return std::get<Array>(m_value);
}

PlistValue::Dictionary& PlistValue::mutableDictionary() {
  if (!isDictionary()) m_value = Dictionary();
  return std::get<Dictionary>(m_value);
}

const PlistValue* PlistValue::find(const std::string& key) const {
  const Dictionary* dictionary = std::get_if<Dictionary>(&m_value);
  if (dictionary == nullptr) return nullptr;
  const auto found = dictionary->find(key);
  return found != dictionary->end() ? &found->second : nullptr;
}

const PlistValue* PlistValue::at(std::size_t index) const {
  const Array* array = std::get_if<Array>(&m_value);
  return array != nullptr && index < array->size() ? &(*array)[index] : nullptr;
}

std::optional<PlistValue> ParsePropertyList(const std::string& bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max() || !WithinLimits(bytes)) {
    return std::nullopt;
  }
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  Node owned(root);
  return FromNode(root, 0);
}

std::optional<std::string> EncodePropertyList(const PlistValue& value, PlistFormat format) {
  Node root = ToNode(value);
  if (root == nullptr) return std::nullopt;
  char* buffer = nullptr;
  uint32_t length = 0;
  if (format == PlistFormat::Xml) {
    plist_to_xml(root.get(), &buffer, &length);
  } else {
    plist_to_bin(root.get(), &buffer, &length);
  }
  Buffer owned(buffer);
  if (buffer == nullptr) return std::nullopt;
  return std::string(buffer, length);
}

std::optional<PlistValue> ReadPropertyList(const std::filesystem::path& path, std::string& error) {
  const std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  std::optional<PlistValue> value = ParsePropertyList(*bytes);
  if (!value) error = path.string() + " is not a property list";
  return value;
}

bool WritePropertyList(const std::filesystem::path& path, const PlistValue& value, PlistFormat format,
                       std::string& error) {
  const std::optional<std::string> bytes = EncodePropertyList(value, format);
  if (!bytes) {
    error = "nothing to write to " + path.string();
    return false;
  }
  return WriteFileAtomically(path, *bytes, error);
}

}  // namespace tavrini::platform
