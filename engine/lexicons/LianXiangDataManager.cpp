// Lookup of association phrases in the mapped "lx.dat" trie.
#include "engine/lexicons/LianXiangDataManager.h"

#include <algorithm>

namespace {

constexpr size_t kFirstLevelCountOffset = 20;
constexpr size_t kFirstLevelEntries = 24;
constexpr size_t kTableEntrySize = 5;
constexpr uint8_t kHasChildren = 1;
constexpr uint8_t kHasSibling = 2;
constexpr uint8_t kHasWeight = 4;

// Writes the low byte first, so unit 0x1234 becomes the bytes 0x34 then 0x12.
void AppendUnit(LXBytes& text, uint16_t unit) {
  text.push_back(static_cast<unsigned char>(unit & 0xff));
  text.push_back(static_cast<unsigned char>(unit >> 8));
}

// `index` counts characters, not bytes. The caller must make sure byte 2*index+1 exists.
uint16_t UnitAt(const LXBytes& text, size_t index) {
  return static_cast<uint16_t>(text[2 * index] | (text[2 * index + 1] << 8));
}

// Searches a table of 5-byte entries (one byte, one offset) that follows a
// count at `countOffset`; returns the offset of the first entry with `byte`
// when it is at least 1, else 0.
size_t FindInTable(const CMappedView& file, size_t countOffset, size_t entriesOffset, unsigned char byte) {
  // A count below 1 or a read past the mapping means "absent". So does a matching entry whose
  // offset is 0 or negative, because 0 is also the "not found" value. The scan is linear, and the
  // first matching entry wins.
  int32_t count = 0;
  if (!file.ReadI32(countOffset, count) || count < 1) return 0;
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
    const size_t at = entriesOffset + i * kTableEntrySize;
    uint8_t stored = 0;
    int32_t offset = 0;
    if (!file.ReadU8(at, stored) || !file.ReadI32(at + 1, offset)) return 0;
    if (stored == byte) return offset >= 1 ? static_cast<size_t>(offset) : 0;
  }
  return 0;
}

}  // namespace

CLianXiangDataManager::CLianXiangDataManager() : m_pLastKey(std::make_unique<LXBytes>()) {}

CLianXiangDataManager::~CLianXiangDataManager() = default;

// The state is reset before anything can fail. A failed Init therefore leaves the manager
// unloaded, with no cached position pointing into the old mapping. The name is appended with no
// separator added: "dict/" gives "dict/lx.dat".
int CLianXiangDataManager::Init(const char* folder) {
  m_bLoaded = false;
  m_pLastPos = nullptr;
  m_pLastKey->clear();
  m_file.Reset();
  if (folder == nullptr) return 0;
  const std::string directory(folder);
  m_szPath = directory + "lx.dat";
  if (!MapDictionary(m_szPath, m_file)) return 0;
  // TablesProblem is the structural check applied to the mapped body; only a file that passes it,
  // possibly after a repair and remap, is marked loaded.
  if (!CheckOrRepairAndRemap(directory, "lx.dat", kDictVersion, m_file, TablesProblem)) return 0;
  m_bLoaded = true;
  return 1;
}

bool CLianXiangDataManager::MapsInstalledFiles() const {
  return m_file.IsFileAt(m_szPath);
}

// Only the first and second table levels are checked here. Nodes are checked one read at a time in
// ReadNode, so a file with sound tables but bad nodes still yields nothing rather than reading out
// of bounds.
std::string CLianXiangDataManager::TablesProblem(const CMappedView& body) {
  // The two levels of tables lie inside the file: what a file of random
  // bytes fails at once. Offsets count from the file's first byte.
  constexpr const char* kOverrun = "a table that runs past its end";
  if (body.empty()) return kOverrun;
  // The view is widened back over the header so that table offsets, which count from the file's
  // first byte, can be used as they are.
  const CMappedView file(body.data() - kDictHeaderSize, body.size() + kDictHeaderSize);
  int32_t count = 0;
  if (!file.ReadI32(kFirstLevelCountOffset, count) || count < 1 ||
      !file.Has(kFirstLevelEntries, kTableEntrySize * static_cast<size_t>(count))) {
    return kOverrun;
  }
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
    int32_t table = 0;
    int32_t entries = 0;
    // The result of the read is not tested because the Has check above already proved the whole
    // first-level table lies inside the file.
    file.ReadI32(kFirstLevelEntries + i * kTableEntrySize + 1, table);
    if (table < static_cast<int32_t>(kDictHeaderSize) || !file.ReadI32(static_cast<size_t>(table), entries) ||
        entries < 1 ||
        !file.Has(static_cast<size_t>(table) + 4, kTableEntrySize * static_cast<size_t>(entries))) {
      return kOverrun;
    }
  }
  return {};
}

// The child skip byte comes after the character, flags, optional weight and two reserved bytes.
// For a node at 100 with a weight, the weight is at 103, the skip byte at 107 and the first child
// at 107+S. The sibling offset is then at 108. A child or sibling with fewer than 3 bytes left is
// recorded as none.
bool CLianXiangDataManager::ReadNode(size_t offset, Node& node) const {
  const CMappedView file = m_file.View();
  uint8_t flags = 0;
  if (offset < kDictHeaderSize || !file.ReadU16(offset, node.character) || !file.ReadU8(offset + 2, flags)) {
    return false;
  }
  node.hasWeight = (flags & kHasWeight) != 0;
  node.weight = 0;
  const size_t weightSize = node.hasWeight ? 2 : 0;
  if (node.hasWeight && !file.ReadU16(offset + 3, node.weight)) return false;
  size_t cursor = offset + 5 + weightSize;
  node.firstChild = 0;
  if (flags & kHasChildren) {
    uint8_t skip = 0;
    if (!file.ReadU8(cursor, skip)) return false;
    node.firstChild = cursor + skip;
    if (!file.Has(node.firstChild, 3)) node.firstChild = 0;
    ++cursor;
  }
  node.nextSibling = 0;
  if (flags & kHasSibling) {
    int32_t sibling = 0;
    if (!file.ReadI32(cursor, sibling)) return false;
    if (sibling > 0 && file.Has(static_cast<size_t>(sibling), 3))
      node.nextSibling = static_cast<size_t>(sibling);
  }
  return true;
}

// The first character's low byte selects a second-level table, and its high byte selects that
// character's node. A one-character key is answered only when the node's character equals it. A
// longer key continues among that node's children with the remaining characters.
const unsigned char* CLianXiangDataManager::FindPos(const LXBytes& key) {
  if (!m_bLoaded || key.size() < 2) return nullptr;
  const CMappedView file = m_file.View();
  const size_t table = FindInTable(file, kFirstLevelCountOffset, kFirstLevelEntries, key[0]);
  if (table == 0) return nullptr;
  const size_t first = FindInTable(file, table, table + 4, key[1]);
  Node node;
  if (first == 0 || !ReadNode(first, node)) return nullptr;
  if (key.size() == 2 && node.character == UnitAt(key, 0)) return file.data() + first;
  if (node.firstChild == 0) return nullptr;
  const LXBytes matched(key.begin(), key.begin() + 2);
  const LXBytes rest(key.begin() + 2, key.end());
  return FindLXPos(matched, rest, node.firstChild);
}

// A trailing odd byte of `rest` is ignored, and an empty `rest` yields null. The match of the last
// character is returned only when that node has children. A phrase with no continuations therefore
// yields null, just as a missing one does.
const unsigned char* CLianXiangDataManager::FindLXPos(const LXBytes&, const LXBytes& rest,
                                                      size_t nodeOffset) {
  const size_t units = rest.size() / 2;
  size_t index = 0;
  size_t offset = nodeOffset;
  Node node;
  for (size_t steps = StepBudget(); steps > 0 && index < units; --steps) {
    if (!ReadNode(offset, node)) return nullptr;
    if (node.character != UnitAt(rest, index)) {
      if (node.nextSibling == 0) return nullptr;
      offset = node.nextSibling;
      continue;
    }
    if (node.firstChild == 0) return nullptr;
    if (index + 1 == units) return m_file.View().data() + offset;
    ++index;
    offset = node.firstChild;
  }
  return nullptr;
}

// The walk is depth-first, using an explicit stack instead of recursion. When the step budget runs
// out, or a node cannot be read, the call still returns 1 and keeps whatever phrases it has
// already gathered.
int CLianXiangDataManager::FindLX(const LXBytes& text, const unsigned char* address,
                                  std::vector<LXWeightedText>& result) {
  const CMappedView file = m_file.View();
  if (address == nullptr || !file.Contains(address, 3)) return 0;

  // Chains still to visit, as (first node, text before it); taken from the
  // back, so children are pushed in reverse to be visited in the order noted.
  std::vector<std::pair<size_t, LXBytes>> pending;
  std::vector<std::pair<size_t, LXBytes>> noted;
  const size_t start = static_cast<size_t>(address - file.data());
  Node node;
  if (text.size() < m_pLastKey->size()) {
    // The key's own node: neither it nor its siblings are phrases to offer.
    if (!ReadNode(start, node)) return 1;
    if (node.firstChild != 0) {
      LXBytes childText = text;
      AppendUnit(childText, node.character);
      pending.emplace_back(node.firstChild, std::move(childText));
    }
  } else {
    pending.emplace_back(start, text);
  }

  size_t budget = StepBudget();
  while (!pending.empty()) {
    auto [offset, before] = std::move(pending.back());
    pending.pop_back();
    noted.clear();
    for (; offset != 0; offset = node.nextSibling) {
      if (budget == 0 || !ReadNode(offset, node)) return 1;
      --budget;
      // A node with neither a weight nor children can add nothing, so the walk moves on to its
      // sibling.
      if (!node.hasWeight && node.firstChild == 0) continue;
      LXBytes own = before;
      AppendUnit(own, node.character);
      // The stored text runs from the key's first character through this node. With the key AB,
      // the prefix is A, the key's node adds B, and a weighted grandchild D under C gives ABCD.
      if (node.hasWeight) result.emplace_back(node.weight, own);
      if (node.firstChild != 0) noted.emplace_back(node.firstChild, std::move(own));
    }
    for (auto it = noted.rbegin(); it != noted.rend(); ++it) pending.push_back(std::move(*it));
  }
  return 1;
}

// A repeat of the last key reuses the cached node address and skips the table lookups. The cache
// is updated before the length check, so an over-long key is remembered but still answers 0. `out`
// is appended to, not cleared.
int CLianXiangDataManager::QueryLX(const LXBytes* key, std::vector<LXBytes>& out) {
  if (!m_bLoaded || key == nullptr) return 0;
  const unsigned char* node = nullptr;
  if (IsEqualVector(*key, *m_pLastKey) && m_pLastPos != nullptr) {
    node = m_pLastPos;
  } else {
    node = FindPos(*key);
  }
  if (node == nullptr) return 0;
  m_pLastPos = node;
  *m_pLastKey = *key;
  if (key->size() > kMaxKeyBytes) return 0;

  // Dropping the last character gives the text before the key's node. A non-null node always comes
  // from a key of at least one character, so this cannot underflow.
  const LXBytes prefix(key->begin(), key->end() - 2);
  std::vector<LXWeightedText> phrases;
  FindLX(prefix, node, phrases);
  // Heavier phrases come first. Being stable, the sort keeps phrases of equal weight in the order
  // the walk found them.
  std::stable_sort(phrases.begin(), phrases.end(), my_comp);
  for (auto& phrase : phrases) out.push_back(std::move(phrase.second));
  return 1;
}
