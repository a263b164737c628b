// Simplified <-> traditional conversion: the table conversion with longest
// match and context conditions, and the iconv chains around it for GB18030
// and BIG5.
#include "engine/base/ChineseConvert.h"

#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

const iconv_t kNoIconv = nullptr;
const iconv_t kIconvFailure = reinterpret_cast<iconv_t>(-1);

bool IsOpen(iconv_t handle) {
  return handle != kNoIconv && handle != kIconvFailure;
}

}  // namespace

struct CConvRecord {
  int mode = 0;
  iconv_t direct = kNoIconv;
  iconv_t gbToUtf8 = kNoIconv;
  iconv_t big5ToUtf8 = kNoIconv;
  iconv_t utf8ToGb = kNoIconv;
  iconv_t utf8ToBig5 = kNoIconv;
  int sizeFactor = 4;
};

int utf8_char_width(const unsigned char* s) {
  const unsigned char c = *s;
  if (c <= 0x7F) return 1;
  if (c <= 0xDF) return 2;
  if (c <= 0xEF) return 3;
  if (c <= 0xF7) return 4;
  if (c <= 0xFB) return 5;
  if (c <= 0xFD) return 6;
  return -1;
}

namespace {

enum Mode {
  kDirect = 0,
  kGbToBig5 = 1,
  kGbToSimplified = 2,
  kGbToTraditional = 3,
  kGbToGbSimplified = 4,
  kGbToGbTraditional = 5,
  kBig5ToGb = 6,
  kBig5ToSimplified = 7,
  kUtf8ToTraditional = 8,
  kUtf8ToSimplified = 9,
  kUtf8ToGb = 10,
  kUtf8ToBig5 = 11,
};

bool SameName(std::string_view a, const char* b) {
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

bool IsUtf8Name(std::string_view name) {
  for (const char* n : {"UTF-8", "UTF8-HANS", "UTF8-CN", "UTF8-HANT", "UTF8-HK", "UTF8-TW"}) {
    if (SameName(name, n)) return true;
  }
  return false;
}
bool IsSimplifiedTarget(std::string_view name) {
  return SameName(name, "UTF8-HANS") || SameName(name, "UTF8-CN");
}
bool IsTraditionalTarget(std::string_view name) {
  return SameName(name, "UTF8-HANT") || SameName(name, "UTF8-HK") || SameName(name, "UTF8-TW");
}

// One of the two mapping tables.
struct Table {
  const ConvertRow* rows;
  int32_t size;

  const char* Key(int32_t row) const { return map_text_pool + rows[row].key; }
  const char* Value(int32_t row) const { return map_text_pool + rows[row].value; }
};

Table TableFor(int mode) {
  return mode == kUtf8ToTraditional ? Table{map_uni_s2t, map_uni_s2t_size}
                                    : Table{map_uni_t2s, map_uni_t2s_size};
}

// Compares the first `len` bytes of `key` with those of `text`; a key that ends
// first compares lower.
int CompareKey(const char* key, const unsigned char* text, size_t len) {
  for (size_t i = 0; i < len; ++i) {
    const auto k = static_cast<unsigned char>(key[i]);
    if (k == 0) return -1;
    if (k != text[i]) return k < text[i] ? -1 : 1;
  }
  return 0;
}

// Width of the character at `offset`, or 0 when it is invalid or runs past `size`.
size_t WidthWithin(const unsigned char* text, size_t offset, size_t size) {
  if (offset >= size) return 0;
  const int w = utf8_char_width(text + offset);
  if (w <= 0 || offset + static_cast<size_t>(w) > size) return 0;
  return static_cast<size_t>(w);
}

// Finds rows for the text at one input position. Find(len, low, high) is the
// row whose key equals the first `len` bytes of the text, in rows low..high, or
// a longer key that the text continues with, found by extending the text one
// character at a time; -1 when there is none. The extension searches nest, and
// the same (len, low, high) comes up again and again, so results are kept for
// the position: that turns the nested searches from exponential in the key
// length into a few dozen bisections.
class KeySearch {
 public:
  explicit KeySearch(const Table& table) : table_(table) {}

  void MoveTo(const unsigned char* text, size_t size) {
    text_ = text;
    size_ = size;
    known_.clear();
  }

  int32_t Find(size_t len, int32_t low, int32_t high) {
    for (const Known& k : known_) {
      if (k.len == len && k.low == low && k.high == high) return k.row;
    }
    const int32_t row = Bisect(len, low, high);
    known_.push_back({len, low, high, row});
    return row;
  }

 private:
  struct Known {
    size_t len;
    int32_t low, high, row;
  };

  int32_t Bisect(size_t len, int32_t low, int32_t high) {
    bool extensionTried = false;
    while (low <= high) {
      const int32_t mid = (low + high) >> 1;  // floor, also for the lower bound -1
      if (mid < 0) {
        low = mid + 1;
        continue;
      }
      const char* key = table_.Key(mid);
      const int cmp = CompareKey(key, text_, len);
      if (cmp < 0) {
        low = mid + 1;
        continue;
      }
      if (cmp > 0) {
        high = mid - 1;
        continue;
      }
      if (key[len] == '\0') return mid;
      // The text is a proper prefix of this key; all shorter matches sort below it.
      if (extensionTried) {
        high = mid - 1;
        continue;
      }
      size_t next = WidthWithin(text_, len, size_);
      if (next == 0) {
        extensionTried = false;
        high = mid - 1;
        continue;
      }
      size_t len1 = len + next;
      if (CompareKey(key, text_, len1) > 0) {
        extensionTried = false;
        high = mid - 1;
        continue;
      }
      int32_t lower = -1;
      for (;;) {
        const int32_t found = Find(len1, lower, high);
        if (found < 0) break;
        if (std::strlen(table_.Key(found)) == len1) return found;
        lower = found;
        next = WidthWithin(text_, len1, size_);
        if (next == 0) break;
        len1 += next;
      }
      extensionTried = true;
      high = mid - 1;
    }
    return -1;
  }

  const Table& table_;
  const unsigned char* text_ = nullptr;
  size_t size_ = 0;
  std::vector<Known> known_;
};

// True when one of the comma-separated words of `set` begins `after` (direction
// 0) or ends `before` (direction 1).
bool MatchWords(const char* set, std::string_view before, std::string_view after, int direction) {
  std::string_view words(set);
  while (!words.empty()) {
    const size_t comma = words.find(',');
    const std::string_view word = words.substr(0, comma);
    words = comma == std::string_view::npos ? std::string_view() : words.substr(comma + 1);
    if (word.empty()) continue;
    if (direction == 0 ? after.starts_with(word) : before.ends_with(word)) return true;
  }
  return false;
}

const char* WordSet(uint32_t index) {
  if (index == kNoCondition || index >= static_cast<uint32_t>(zh_sets_cond_size)) return nullptr;
  return zh_sets_cond[index];
}

// Whether a matched row is converted, given the text handled before it and the
// text after its key.
bool ConditionAllows(uint32_t conditionIndex, std::string_view before, std::string_view after) {
  if (conditionIndex == kNoCondition || conditionIndex >= static_cast<uint32_t>(map_zh_cond_size))
    return true;
  const ConvertCondition& condition = map_zh_cond[conditionIndex];
  if (const char* set = WordSet(condition.notFollowedBy); set && MatchWords(set, before, after, 0))
    return false;
  if (const char* set = WordSet(condition.notPrecededBy); set && MatchWords(set, before, after, 1))
    return false;
  const char* followed = WordSet(condition.followedBy);
  const char* preceded = WordSet(condition.precededBy);
  if (followed == nullptr && preceded == nullptr) return true;
  return (followed && MatchWords(followed, before, after, 0)) ||
         (preceded && MatchWords(preceded, before, after, 1));
}

// The table conversion. Stops before a character whose replacement would not
// fit with the terminating zero, before an invalid lead byte and before a
// truncated character; writes the zero when there is any room at all.
std::ptrdiff_t TableConvert(const Table& table, const char** inbuf, size_t* inleft, char** outbuf,
                            size_t* outleft) {
  const auto* const start = reinterpret_cast<const unsigned char*>(*inbuf);
  const auto* in = start;
  size_t left = *inleft;
  char* out = *outbuf;
  size_t room = *outleft;

  KeySearch search(table);
  while (left > 0) {
    const int w = utf8_char_width(in);
    if (w < 0 || static_cast<size_t>(w) > left) break;
    const char* bytes = reinterpret_cast<const char*>(in);
    size_t length = static_cast<size_t>(w);
    size_t step = length;
    if (w > 1) {
      search.MoveTo(in, left);
      int32_t row = search.Find(length, 0, table.size - 1);
      if (row >= 0) {
        size_t matched = length;
        for (;;) {
          const size_t next = WidthWithin(in, matched, left);
          if (next == 0) break;
          const int32_t longer = search.Find(matched + next, row, table.size - 1);
          if (longer < 0) break;
          row = longer;
          matched += next;
        }
        const size_t keyLength = std::strlen(table.Key(row));
        const std::string_view before(reinterpret_cast<const char*>(start), static_cast<size_t>(in - start));
        const std::string_view after =
            keyLength <= left
                ? std::string_view(reinterpret_cast<const char*>(in) + keyLength, left - keyLength)
                : std::string_view();
        if (ConditionAllows(table.rows[row].condition, before, after)) {
          bytes = table.Value(row);
          length = std::strlen(bytes);
          step = matched;
        }
      }
    }
    if (length + 1 > room) break;  // keep one byte for the terminating zero
    std::memcpy(out, bytes, length);
    out += length;
    room -= length;
    in += step;
    left -= step;
  }
  if (room > 0) *out = '\0';
  const std::ptrdiff_t written = out - *outbuf;
  *inbuf = reinterpret_cast<const char*>(in);
  *inleft = left;
  *outbuf = out;
  *outleft = room;
  return written;
}

std::ptrdiff_t RunIconv(iconv_t handle, const char** inbuf, size_t* inleft, char** outbuf, size_t* outleft) {
  char* out = *outbuf;
  char* in = const_cast<char*>(*inbuf);  // iconv does not write through its input
  const size_t result = iconv(handle, &in, inleft, outbuf, outleft);
  *inbuf = in;
  if (result == static_cast<size_t>(-1)) return -1;
  return *outbuf - out;
}

std::ptrdiff_t Convert(CConvRecord* cd, int mode, const char** inbuf, size_t* inleft, char** outbuf,
                       size_t* outleft);

// Room for an intermediate result of `inputBytes`: the size factor, widened by
// how much longer than their keys the table values may be.
size_t IntermediateSize(const CConvRecord* cd, size_t inputBytes) {
  const size_t growth = static_cast<size_t>(std::max<int32_t>(1, map_uni_max_growth));
  return static_cast<size_t>(cd->sizeFactor) * growth * inputBytes + 8;
}

// iconv into an intermediate UTF-8 buffer, then the table conversion into the output.
std::ptrdiff_t IconvThenTable(CConvRecord* cd, iconv_t first, int tableMode, const char** inbuf,
                              size_t* inleft, char** outbuf, size_t* outleft) {
  std::vector<char> buffer(IntermediateSize(cd, *inleft));
  char* bufferOut = buffer.data();
  size_t bufferRoom = buffer.size() - 1;  // keeps a byte for the zero below
  if (RunIconv(first, inbuf, inleft, &bufferOut, &bufferRoom) < 0) return -1;
  *bufferOut = '\0';
  const char* converted = buffer.data();
  size_t convertedLeft = static_cast<size_t>(bufferOut - buffer.data());
  return Convert(cd, tableMode, &converted, &convertedLeft, outbuf, outleft);
}

// An inner conversion into an intermediate buffer, then iconv into the output.
std::ptrdiff_t InnerThenIconv(CConvRecord* cd, int innerMode, iconv_t last, const char** inbuf,
                              size_t* inleft, char** outbuf, size_t* outleft) {
  std::vector<char> buffer(IntermediateSize(cd, *inleft));
  char* bufferOut = buffer.data();
  size_t bufferRoom = buffer.size();
  const std::ptrdiff_t inner = Convert(cd, innerMode, inbuf, inleft, &bufferOut, &bufferRoom);
  if (inner < 0) return -1;
  const char* converted = buffer.data();
  size_t convertedLeft = static_cast<size_t>(inner);
  return RunIconv(last, &converted, &convertedLeft, outbuf, outleft);
}

std::ptrdiff_t Convert(CConvRecord* cd, int mode, const char** inbuf, size_t* inleft, char** outbuf,
                       size_t* outleft) {
  switch (mode) {
    case kUtf8ToTraditional:
    case kUtf8ToSimplified:
      return TableConvert(TableFor(mode), inbuf, inleft, outbuf, outleft);
    case kGbToSimplified:
      return IconvThenTable(cd, cd->gbToUtf8, kUtf8ToSimplified, inbuf, inleft, outbuf, outleft);
    case kGbToTraditional:
      return IconvThenTable(cd, cd->gbToUtf8, kUtf8ToTraditional, inbuf, inleft, outbuf, outleft);
    case kBig5ToSimplified:
      return IconvThenTable(cd, cd->big5ToUtf8, kUtf8ToSimplified, inbuf, inleft, outbuf, outleft);
    case kGbToBig5:
      return InnerThenIconv(cd, kGbToTraditional, cd->utf8ToBig5, inbuf, inleft, outbuf, outleft);
    case kGbToGbSimplified:
      return InnerThenIconv(cd, kGbToSimplified, cd->utf8ToGb, inbuf, inleft, outbuf, outleft);
    case kGbToGbTraditional:
      return InnerThenIconv(cd, kGbToTraditional, cd->utf8ToGb, inbuf, inleft, outbuf, outleft);
    case kBig5ToGb:
      return InnerThenIconv(cd, kBig5ToSimplified, cd->utf8ToGb, inbuf, inleft, outbuf, outleft);
    case kUtf8ToGb:
      return InnerThenIconv(cd, kUtf8ToSimplified, cd->utf8ToGb, inbuf, inleft, outbuf, outleft);
    case kUtf8ToBig5:
      return InnerThenIconv(cd, kUtf8ToTraditional, cd->utf8ToBig5, inbuf, inleft, outbuf, outleft);
    default:
      return RunIconv(cd->direct, inbuf, inleft, outbuf, outleft);
  }
}

}  // namespace

cconv_t cconv_open(const char* tocode, const char* fromcode) {
  if (tocode == nullptr || fromcode == nullptr) return CConvFailure();
  auto* cd = new CConvRecord();
  const std::string fromName(fromcode);
  const std::string source = fromName.substr(0, fromName.find("//"));
  const std::string_view target(tocode);
  bool ok = true;
  auto open = [&](iconv_t& handle, const char* to, const char* from) {
    handle = iconv_open(to, from);
    if (handle == kIconvFailure) ok = false;
  };

  if (SameName(source, "GB18030")) {
    open(cd->gbToUtf8, "UTF-8", "GB18030");
    if (IsSimplifiedTarget(target)) {
      cd->mode = kGbToSimplified;
    } else if (IsTraditionalTarget(target)) {
      cd->mode = kGbToTraditional;
    } else if (SameName(target, "BIG5")) {
      cd->mode = kGbToBig5;
      open(cd->utf8ToBig5, "BIG5", "UTF-8");
    } else if (SameName(target, "GB-HANS")) {
      cd->mode = kGbToGbSimplified;
      open(cd->utf8ToGb, "GB18030", "UTF-8");
    } else if (SameName(target, "GB-HANT")) {
      cd->mode = kGbToGbTraditional;
      open(cd->utf8ToGb, "GB18030", "UTF-8");
    }
  } else if (IsUtf8Name(source)) {
    cd->sizeFactor = 1;
    if (IsTraditionalTarget(target)) {
      cd->mode = kUtf8ToTraditional;
    } else if (IsSimplifiedTarget(target)) {
      cd->mode = kUtf8ToSimplified;
    } else if (SameName(target, "GB18030")) {
      cd->mode = kUtf8ToGb;
      open(cd->utf8ToGb, "GB18030", "UTF-8");
    } else if (SameName(target, "BIG5")) {
      cd->mode = kUtf8ToBig5;
      open(cd->utf8ToBig5, "BIG5", "UTF-8");
    }
  } else if (SameName(source, "BIG5")) {
    if (IsSimplifiedTarget(target)) {
      cd->mode = kBig5ToSimplified;
      open(cd->big5ToUtf8, "UTF-8", "BIG5");
    } else if (SameName(target, "GB18030")) {
      cd->mode = kBig5ToGb;
      open(cd->big5ToUtf8, "UTF-8", "BIG5");
      open(cd->utf8ToGb, "GB18030", "UTF-8");
    }
  }
  if (ok && cd->mode == kDirect) open(cd->direct, tocode, source.c_str());
  if (!ok) {
    cconv_close(cd);
    return CConvFailure();
  }
  return cd;
}

std::ptrdiff_t cconv(cconv_t cd, const char** inbuf, size_t* inbytesleft, char** outbuf,
                     size_t* outbytesleft) {
  if (inbuf == nullptr || *inbuf == nullptr || inbytesleft == nullptr || outbuf == nullptr ||
      *outbuf == nullptr || outbytesleft == nullptr || cd == nullptr || cd == CConvFailure()) {
    return -1;
  }
  return Convert(cd, cd->mode, inbuf, inbytesleft, outbuf, outbytesleft);
}

int cconv_close(cconv_t cd) {
  if (cd == nullptr || cd == CConvFailure()) return 0;
  for (iconv_t handle : {cd->direct, cd->gbToUtf8, cd->big5ToUtf8, cd->utf8ToGb, cd->utf8ToBig5}) {
    if (IsOpen(handle)) iconv_close(handle);
  }
  delete cd;
  return 0;
}
