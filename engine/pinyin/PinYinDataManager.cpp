#include "engine/pinyin/PinYinDataManager.h"

int CPinYinDataManager::Init(const char* folder) {
  m_tree.Reset();
  m_sFilePath = std::string(folder ? folder : "") + "py.u.v1.idx";
  if (!MapFile(m_sFilePath, m_tree.file)) return 0;
  if (!IsHeaderMatching(m_tree.file.View(), kPhraseDictVersion)) {
    // A foreign file would be walked as if it were a tree: refuse it.
    CheckMatchMB(false, folder ? folder : "", "py.u.v1.idx");
    m_tree.Reset();
    return 0;
  }
  m_tree.body = m_tree.file.Address() + kDictHeaderSize;
  m_tree.bodySize = m_tree.file.Body().size();
  return 1;
}

int CPinYinDataManager::GetWord(const SplitPinYinVector& input, CandList* exact, CandList* partial) {
  if (m_tree.body == nullptr) return 0;
  const CMappedView body = m_tree.View();
  std::vector<PinYinTreeExtent> children;
  ReadChildren(body, 0, body.size(), children);
  for (const PinYinTreeExtent& child : children)
    Read2Buffer(body, child, input, ErgodicPath(), exact, partial, 1);
  return 0;
}

int CPinYinDataManager::Read2Buffer(const CMappedView& body, const PinYinTreeExtent& extent,
                                    const SplitPinYinVector& input, const ErgodicPath& parentPath,
                                    CandList* exact, CandList* partial, size_t depth) {
  PinYinTreeNode node;
  ErgodicPath path;
  if (depth > kMaxTreeDepth || !ReadNode(body, extent, node) || !ExtendPath(parentPath, node, path)) return 0;
  if (!IsMatchingComp(input, path) || path.size() > input.size()) return 0;
  size_t entriesEnd = 0;
  if (!PhraseEntriesEnd(body, node, entriesEnd))
    return 0;  // damaged node: neither its entries nor its children
  if (IsFullyMatchingComp(input, path)) {
    if (exact != nullptr) ReadCand(m_tree.body + node.offset, path, node.entryCount, exact);
  } else if (partial != nullptr && partial->size() < kMaxPartialCandidates) {
    ReadCand(m_tree.body + node.offset, path, node.entryCount, partial);
  }
  std::vector<PinYinTreeExtent> children;
  ReadChildren(body, entriesEnd, node.end, children);
  for (const PinYinTreeExtent& child : children)
    Read2Buffer(body, child, input, path, exact, partial, depth + 1);
  return 0;
}

int CPinYinDataManager::ReadCand(unsigned char* node, const ErgodicPath& path, uint16_t count,
                                 CandList* list) {
  if (node == nullptr || list == nullptr) return 1;
  unsigned char* entry = node + 4;
  std::string word;
  std::string pinyin;
  for (int32_t k = 0; k < m_nQueryMaxSize && k < count; ++k) {
    const size_t size = kPhraseEntryHead + 2 * static_cast<size_t>(entry[0]);
    const PhraseText text = SpellPhrase(entry, path, true, word, pinyin);
    if (text == PhraseText::kIndexOutOfRange) return 0;
    if (text == PhraseText::kWord) {
      auto* candidate = new CCandNode();
      FillPhraseCandidate(candidate, entry, path, word, pinyin);
      list->push_back(candidate);
    }
    entry += size;
  }
  return 1;
}

void CPinYinDataManager::SelectData(CCandNode* candidate) {
  if (candidate == nullptr || candidate->m_pData == nullptr) return;
  auto* entry = static_cast<unsigned char*>(candidate->m_pData);
  const uint16_t count = LoadTreeU16(entry + 3);
  if (count < kMaxUseCount) StoreTreeU16(entry + 3, static_cast<uint16_t>(count + 1));
}
