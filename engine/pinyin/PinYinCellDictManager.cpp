/*
 * Loads every ".gcel" file of a folder as a mapped syllable tree and answers pinyin queries from
 * all of them at once. CPinYinCellDictManager keeps one CPinYinCellDictDataManager per file name.
 * A query passes the same exact and longer lists to each reader, whose GetWord walks its tree
 * through Read2Buffer and ReadCand, so the exact list ends with at most one candidate: the highest
 * base frequency over all files. Exact candidates are then owned by m_pResult until ClearResult,
 * and a selected candidate is offered to each reader in name order until one recognizes it as its
 * own entry.
 */
#include "engine/pinyin/PinYinCellDictManager.h"

#include <dirent.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/base/SolSingleton.h"
#include "engine/pinyin/PinYinFuzzyManager.h"

namespace {

constexpr char kCellExtension[] = ".gcel";
constexpr size_t kCellExtensionLength = sizeof(kCellExtension) - 1;
// The u32 at this offset says where the tree body starts; Load accepts it only when it is at least
// 52 (past the field itself) and below the file size.
constexpr size_t kBodyOffsetAt = 48;

// True only for names longer than the extension that end with it, so a file named just ".gcel" is
// skipped.
bool IsCellName(const std::string& name) {
  return name.size() > kCellExtensionLength &&
         name.compare(name.size() - kCellExtensionLength, kCellExtensionLength, kCellExtension) == 0;
}

}  // namespace

int CPinYinCellDictDataManager::Load(const std::string& name, const std::string& path) {
  m_sName = name;
  // Reset first, so that a failed load leaves no body and GetWord answers nothing.
  m_tree.Reset();
  if (!MapDictionary(path, m_tree.file)) return 0;
  const CMappedView whole = m_tree.file.View();
  uint32_t offset = 0;
  // The body must lie after the offset field and inside the file.
  if (!whole.ReadU32(kBodyOffsetAt, offset) || offset < kBodyOffsetAt + 4 || offset >= whole.size()) {
    m_tree.Reset();
    return 0;
  }
  // Example: a 1000-byte file holding 64 at byte 48 gives a 936-byte body starting at byte 64.
  m_tree.body = m_tree.file.Address() + offset;
  m_tree.bodySize = whole.size() - offset;
  return 1;
}

int CPinYinCellDictDataManager::GetWord(const SplitPinYinVector& input, CandList* exact, CandList* longer) {
  if (m_tree.body == nullptr) return 0;
  const CMappedView body = m_tree.View();
  std::vector<PinYinTreeExtent> children;
  // Top-level children span the whole body, from 0 to its size, and each starts the walk at depth
  // 1.
  ReadChildren(body, 0, body.size(), children);
  for (const PinYinTreeExtent& child : children)
    Read2Buffer(body, child, input, ErgodicPath(), exact, longer, 1);
  return 0;
}

int CPinYinCellDictDataManager::Read2Buffer(const CMappedView& body, const PinYinTreeExtent& extent,
                                            const SplitPinYinVector& input, const ErgodicPath& parentPath,
                                            CandList* exact, CandList* longer, size_t depth) {
  PinYinTreeNode node;
  ErgodicPath path;
  // The path is copied and extended for each node rather than changed in place, so every sibling
  // starts from its parent's path; nothing below kMaxTreeDepth is read.
  if (depth > kMaxTreeDepth || !ReadNode(body, extent, node) || !ExtendPath(parentPath, node, path)) return 0;
  // A node whose path no longer agrees with the input is dropped together with its whole subtree.
  if (!IsMatchingComp(input, path)) return 0;
  size_t entriesEnd = 0;
  if (!PhraseEntriesEnd(body, node, entriesEnd))
    return 0;  // damaged node: neither its entries nor its children
  bool readExact = false;
  // A node read as exact is not also read as longer, so one entry never lands in both lists.
  if (exact != nullptr && node.entryCount > 0 && IsFullyMatchingComp(input, path)) {
    ReadCand(m_tree.body + node.offset, path, node.entryCount, exact);
    readExact = true;
  }
  if (!readExact && longer != nullptr && node.entryCount > 0 && IsLongMatchingComp(input, path)) {
    ReadCand(m_tree.body + node.offset, path, node.entryCount, longer);
  }
  std::vector<PinYinTreeExtent> children;
  // Children follow the node's entries, from entriesEnd to the node's end.
  ReadChildren(body, entriesEnd, node.end, children);
  for (const PinYinTreeExtent& child : children)
    Read2Buffer(body, child, input, path, exact, longer, depth + 1);
  return 0;
}

int CPinYinCellDictDataManager::ReadCand(unsigned char* node, const ErgodicPath& path, uint16_t count,
                                         CandList* list) {
  if (node == nullptr || list == nullptr) return 1;
  // Entries start 4 bytes into the node. Each takes kPhraseEntryHead bytes plus 2 per character,
  // with the character count in its first byte, so a 3-character entry takes kPhraseEntryHead + 6.
  unsigned char* entry = node + 4;
  std::string word;
  std::string pinyin;
  for (uint16_t k = 0; k < count; ++k) {
    const size_t size = kPhraseEntryHead + 2 * static_cast<size_t>(entry[0]);
    if (SpellPhrase(entry, path, false, word, pinyin) == PhraseText::kWord) {
      // Only the list's first slot is used: the first spelled entry fills it, and a later one
      // overwrites it in place when that entry's u32 at byte 5 exceeds the held base frequency.
      if (list->empty()) {
        auto candidate = std::make_unique<CCandNode>();
        FillPhraseCandidate(candidate.get(), m_tree, entry, path, word, pinyin);
        AddCandidate(list, std::move(candidate));
      } else if (list->front()->m_nBaseFreq < static_cast<int32_t>(LoadTreeU32(entry + 5))) {
        FillPhraseCandidate(list->front(), m_tree, entry, path, word, pinyin);
      }
    }
    entry += size;
  }
  return 1;
}

bool CPinYinCellDictDataManager::SelectData(const CCandNode& candidate) {
  // RecordOf gives null unless the candidate was read from this file as it is mapped now, which
  // lets the manager ask each reader in turn.
  unsigned char* entry = m_tree.RecordOf(candidate, kPhraseEntryHead);
  if (entry == nullptr) return false;
  RaisePhraseUse(m_tree, entry);
  return true;
}

CPinYinCellDictManager::~CPinYinCellDictManager() {
  ClearResult();
}

int CPinYinCellDictManager::Init(const char* folder) {
  m_pCellMap = std::make_unique<std::map<std::string, std::unique_ptr<CPinYinCellDictDataManager>>>();
  m_pResult = std::make_unique<CandList>();
  LoadCell(folder);
  return 1;
}

void CPinYinCellDictManager::LoadCell(const char* folder) {
  if (!m_pCellMap || folder == nullptr) return;
  DIR* directory = opendir(folder);
  if (directory == nullptr) return;
  std::vector<std::string> names;
  // All names are gathered, and the directory is closed, before any file is mapped.
  while (const dirent* entry = readdir(directory)) {
    if (IsCellName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  closedir(directory);

  const std::string prefix(folder);
  for (const std::string& name : names) {
    // A name already loaded keeps its reader unchanged. A file whose Load fails is not kept, so
    // the next LoadCell tries it again.
    if (m_pCellMap->count(name) != 0) continue;
    auto reader = std::make_unique<CPinYinCellDictDataManager>();
    if (reader->Load(name, prefix + name) == 1) m_pCellMap->emplace(name, std::move(reader));
  }
  // Readers whose file is no longer listed are erased, so the map follows the folder's current
  // contents.
  const std::set<std::string> kept(names.begin(), names.end());
  for (auto it = m_pCellMap->begin(); it != m_pCellMap->end();) {
    it = kept.count(it->first) ? std::next(it) : m_pCellMap->erase(it);
  }
}

void CPinYinCellDictManager::DoQueryPYCellDictionary(const SplitPinYinVector& split, CandList* output,
                                                     CandList* longer) {
  if (!m_pCellMap) return;
  const CPinYinFuzzyManager* fuzzy = SolSingleton<CPinYinFuzzyManager>::Singleton();
  // When any syllable has a fuzzy list, the cell dictionaries are not asked at all and neither
  // list is touched.
  for (const CSplitPinYin& syllable : split) {
    if (fuzzy->GetPinYinFuzzyList(syllable.m_szPinYin) != nullptr) return;
  }
  CandList exact;
  const CandListGuard guard(&exact);
  for (auto& [name, reader] : *m_pCellMap) reader->GetWord(split, &exact, longer);
  if (output == nullptr || exact.empty()) return;
  // The result list owns them, `output` shows them.
  m_pResult->insert(m_pResult->end(), exact.begin(), exact.end());
  const auto count = static_cast<std::ptrdiff_t>(exact.size());
  // Exact is emptied once its pointers are in m_pResult, so the guard no longer acts on candidates
  // now owned there.
  exact.clear();
  // Output gets the tail just appended: with 3 held before and 1 found, m_pResult holds 4 and
  // output receives the last one.
  output->insert(output->end(), m_pResult->end() - count, m_pResult->end());
}

void CPinYinCellDictManager::ClearResult() {
  if (m_pResult) ClearVectorObject2(m_pResult.get());
}

bool CPinYinCellDictManager::SelectData(const CCandNode& candidate) const {
  if (!m_pCellMap) return false;
  // The map iterates in name order, so the first reader by name that recognizes the candidate
  // raises it.
  for (const auto& [name, reader] : *m_pCellMap) {
    if (reader->SelectData(candidate)) return true;
  }
  return false;
}
