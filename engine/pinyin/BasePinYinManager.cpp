/*
 * Implements the bounds-checked use of the pinyin syllable tree: comparing typed syllables with a
 * walked path, reading child tables and entry runs, spelling phrase entries into text, filling
 * candidates and raising use counts. Every offset is bounded by the enclosing node's end, so a
 * damaged record cuts results short instead of reading outside the mapping. MapTree maps a file
 * and checks its root level. When a candidate's mapping has been replaced, FindPathNode and
 * CurrentEntry find its entry again from its index code and text.
 */
#include "engine/pinyin/BasePinYinManager.h"

#include <algorithm>

#include "engine/base/SolSingleton.h"
#include "engine/pinyin/SingleWordManager.h"

uint8_t g_bUseFirstLetterJianPin = 1;

// A path longer than the input passes only for inputs of four or more syllables, and then only the
// input's syllables are compared. Example: 2 typed syllables against a 3-element path is false,
// while 4 against 6 compares the first 4. A path element still partial matches any typed final.
bool CBasePinYinManager::IsMatchingComp(const SplitPinYinVector& input, const ErgodicPath& path) const {
  const size_t n = input.size();
  const size_t m = path.size();
  if (m > n && n < 4) return false;
  const size_t compared = std::min(m, n);
  for (size_t i = 0; i < compared; ++i) {
    if (!Agrees(input[i], path[i], true)) return false;
  }
  return true;
}

// A typed syllable without a final (100) still matches any final here, but a partial path element
// no longer stands for a typed final.
bool CBasePinYinManager::IsFullyMatchingComp(const SplitPinYinVector& input, const ErgodicPath& path) const {
  if (input.size() != path.size()) return false;
  for (size_t i = 0; i < input.size(); ++i) {
    if (!Agrees(input[i], path[i], false)) return false;
  }
  return true;
}

// The path's syllables past the input's length are not compared.
bool CBasePinYinManager::IsLongMatchingComp(const SplitPinYinVector& input, const ErgodicPath& path) const {
  if (input.size() < 4 || path.size() < input.size()) return false;
  for (size_t i = 0; i < input.size(); ++i) {
    if (!Agrees(input[i], path[i], false)) return false;
  }
  return true;
}

// The vector is cleared first, so a table that fails its first check yields no children.
void CBasePinYinManager::ReadChildren(const CMappedView& body, size_t at, size_t limit,
                                      std::vector<PinYinTreeExtent>& children) {
  children.clear();
  ForEachChild(body, at, limit, [&](const PinYinTreeExtent& child) { children.push_back(child); });
}

// The byte count is compared with the room left rather than added to the offset. Example: a node
// at offset 100 with 3 entries needs 48 bytes, ends its entries at 152, and fails unless its end
// is at least 152.
bool CBasePinYinManager::SingleEntriesEnd(const PinYinTreeNode& node, size_t& entriesEnd) {
  const size_t bytes = kSingleEntrySize * node.entryCount;
  if (bytes > node.end - node.EntriesOffset()) return false;
  entriesEnd = node.EntriesOffset() + bytes;
  return true;
}

// Phrase entries vary in length, so each entry's count byte is read before stepping, and its
// length is checked against what is left of the node. Example: n = 2 gives 13 + 4 = 17 bytes.
bool CBasePinYinManager::PhraseEntriesEnd(const CMappedView& body, const PinYinTreeNode& node,
                                          size_t& entriesEnd) {
  size_t at = node.EntriesOffset();
  for (uint16_t k = 0; k < node.entryCount; ++k) {
    uint8_t n = 0;
    if (at >= node.end || !body.ReadU8(at, n)) return false;
    const size_t bytes = kPhraseEntryHead + 2 * static_cast<size_t>(n);
    if (bytes > node.end - at) return false;
    at += bytes;
  }
  entriesEnd = at;
  return true;
}

// A final node completes the last syllable instead of adding one, so kMaxTreeDepth bounds
// syllables, not levels. A new syllable starts partial, with final 100.
bool CBasePinYinManager::ExtendPath(const ErgodicPath& parent, const PinYinTreeNode& node,
                                    ErgodicPath& path) {
  path = parent;
  if (node.IsFinal()) {
    if (path.empty()) return false;
    path.back().m_bPart = 0;
    path.back().m_nYMIndex = node.index;
    return true;
  }
  if (path.size() >= kMaxTreeDepth) return false;
  path.push_back(CErgodicPinYin{1, node.index, 100});
  return true;
}

// The mask is shifted right as the loop goes, so it stops after the highest set bit and i is that
// bit's input. Example: alive 0b101 tests inputs 0 and 2.
CBasePinYinManager::InputMask CBasePinYinManager::StillMatchingAll(
    const std::vector<SplitPinYinVector>& inputs, InputMask alive, const ErgodicPath& path,
    bool bounded) const {
  InputMask kept = 0;
  for (size_t i = 0; alive != 0; ++i, alive >>= 1) {
    if ((alive & 1) == 0) continue;
    if (bounded && path.size() > inputs[i].size()) continue;
    if (StillMatching(inputs[i], path)) kept |= InputMask{1} << i;
  }
  return kept;
}

// Only the low byte of each index is kept; a syllable without a final gives 100 as its second
// byte, the form FindPathNode reads back.
std::string CBasePinYinManager::IndexPair(const CErgodicPinYin& element) {
  return std::string{static_cast<char>(element.m_nSMIndex & 0xff),
                     static_cast<char>(element.m_nYMIndex & 0xff)};
}

std::string CBasePinYinManager::IndexCode(const ErgodicPath& path) {
  std::string code;
  for (const CErgodicPinYin& element : path) code += IndexPair(element);
  return code;
}

CBasePinYinManager::PhraseText CBasePinYinManager::SpellPhrase(const unsigned char* entry,
                                                               const ErgodicPath& path, bool stopAtBadIndex,
                                                               std::string& word, std::string& pinyin) {
  PathLines lines;
  LinesOf(path, lines);
  return SpellPhrase(entry, lines, stopAtBadIndex, word, pinyin);
}

// Lines stay in path order, so lines[i] pairs with the entry's i-th character index, read at byte
// 13 + 2i.
void CBasePinYinManager::LinesOf(const ErgodicPath& path, PathLines& lines) {
  const CSingleWordManager* table = SolSingleton<CSingleWordManager>::Singleton();
  lines.clear();
  for (const CErgodicPinYin& element : path) {
    lines.push_back(table->GetPinYinWordListOfPair(element.m_nSMIndex, element.m_nYMIndex));
  }
}

// Both outputs are cleared first, but a result other than kWord can leave them empty or partly
// filled. Example: n = 3 against a 2-syllable path is kNothing at once. An entry whose characters
// were all skipped is also kNothing.
CBasePinYinManager::PhraseText CBasePinYinManager::SpellPhrase(const unsigned char* entry,
                                                               const PathLines& lines, bool stopAtBadIndex,
                                                               std::string& word, std::string& pinyin) {
  // The fixed buffers of the format's original readers held 254 bytes of text.
  constexpr size_t kMaxText = 254;
  word.clear();
  pinyin.clear();
  const size_t n = entry[0];
  if (n == 0 || n > lines.size()) return PhraseText::kNothing;
  for (size_t i = 0; i < n; ++i) {
    const CPinYinWordList* words = lines[i];
    if (words == nullptr) continue;
    const CSingleWordInfo* character =
        words->GetSingleWordInfoOfIndex(LoadTreeU16(entry + kPhraseEntryHead + 2 * i));
    if (character == nullptr) {
      if (stopAtBadIndex) return PhraseText::kIndexOutOfRange;
      continue;
    }
    word += character->GetWordString();
    pinyin += words->GetPinYinString();
    if (word.size() > kMaxText || pinyin.size() > kMaxText) return PhraseText::kNothing;
  }
  return word.empty() ? PhraseText::kNothing : PhraseText::kWord;
}

void CBasePinYinManager::FillPhraseCandidate(CCandNode* candidate, const PinYinTreeFile& tree,
                                             unsigned char* entry, const ErgodicPath& path,
                                             const std::string& word, const std::string& pinyin) {
  FillPhraseCandidate(candidate, tree, entry, IndexCode(path), word, pinyin);
}

// Fields come from the phrase layout: position key at byte 1, use count at 3, base frequency at 5,
// composite frequency at 9. The total is summed in uint32 before conversion. m_pData and the map
// serial together let RecordOf accept this entry later only while the same mapping stays.
void CBasePinYinManager::FillPhraseCandidate(CCandNode* candidate, const PinYinTreeFile& tree,
                                             unsigned char* entry, const std::string& indexCode,
                                             const std::string& word, const std::string& pinyin) {
  const uint32_t usage = LoadTreeU16(entry + 3);
  const uint32_t base = LoadTreeU32(entry + 5);
  candidate->m_cMark = 0xFF;
  candidate->m_bPart = 0;
  candidate->m_nType = MB_PY_PHRASE;
  candidate->m_nPos = LoadTreeU16(entry + 1);
  candidate->m_nBaseFreq = static_cast<int32_t>(base);
  candidate->m_nFreq = static_cast<int32_t>(usage);
  candidate->m_nTotalFreq = static_cast<int32_t>(base + usage);
  candidate->m_nCompFreq = static_cast<int32_t>(LoadTreeU32(entry + 9));
  candidate->m_pData = entry;
  candidate->m_nMapSerial = tree.file.Serial();
  candidate->m_sCode = indexCode;
  candidate->m_sWord = word;
  candidate->m_sPinYin = pinyin;
}

// Checks a child table as ForEachChild reads one, but reports a failure instead of stopping
// silently. Each node header must be readable and its entries must fit inside it. Above one level
// it recurses into each child's own table, which starts right after that child's entries. An empty
// body counts as no problem.
std::string CBasePinYinManager::TreeProblem(const CMappedView& body, size_t at, size_t limit, bool phrases,
                                            int levels) {
  constexpr const char* kOverrun = "a tree that runs past its end";
  uint8_t count = 0;
  if (!body.ReadU8(at, count)) return at == 0 && body.empty() ? std::string() : kOverrun;
  size_t start = at + 1 + 4 * static_cast<size_t>(count);
  if (start > limit) return kOverrun;
  for (size_t k = 0; k < count; ++k) {
    uint32_t size = 0;
    body.ReadU32(at + 1 + 4 * k, size);
    PinYinTreeNode node;
    size_t entriesEnd = 0;
    // limit - start cannot wrap: start is at most limit before the loop, and each step adds only a
    // size already checked against what remains.
    if (size < 4 || size > limit - start || !ReadNode(body, PinYinTreeExtent(start, start + size), node) ||
        !(phrases ? PhraseEntriesEnd(body, node, entriesEnd) : SingleEntriesEnd(node, entriesEnd))) {
      return kOverrun;
    }
    if (levels > 1) {
      std::string problem = TreeProblem(body, entriesEnd, node.end, phrases, levels - 1);
      if (!problem.empty()) return problem;
    }
    start += size;
  }
  return {};
}

std::string CBasePinYinManager::SingleTreeProblem(const CMappedView& body) {
  // The root's children: what a file of random bytes fails at once. Deeper
  // levels lie all over the file, and reading them would cost every start.
  return TreeProblem(body, 0, body.size(), false, 1);
}

std::string CBasePinYinManager::PhraseTreeProblem(const CMappedView& body) {
  return TreeProblem(body, 0, body.size(), true, 1);
}

// The tree is reset first, so a failed call never leaves an earlier mapping in it.
bool CBasePinYinManager::MapTree(const std::string& folder, const char* fileName, uint32_t version,
                                 bool phrases, PinYinTreeFile& tree) {
  tree.Reset();
  tree.path = folder + fileName;
  if (!MapDictionary(tree.path, tree.file) ||
      !CheckOrRepairAndRemap(folder, fileName, version, tree.file,
                             phrases ? PhraseTreeProblem : SingleTreeProblem, true)) {
    // A foreign or damaged file would be walked as if it were a tree: refused.
    tree.Reset();
    return false;
  }
  // Tree offsets count from past the dictionary header.
  tree.body = tree.file.Address() + kDictHeaderSize;
  tree.bodySize = tree.file.Body().size();
  return true;
}

// Each two-byte pair descends to its initial's child, then to its final's child under it. The next
// search covers the table after the found node's entries and is bounded by that node's end. An
// empty or odd-length code fails, as does a path past kMaxTreeDepth.
bool CBasePinYinManager::FindPathNode(const CMappedView& body, const std::string& indexCode, bool phrases,
                                      PinYinTreeNode& node, ErgodicPath& path) {
  path.clear();
  if (indexCode.empty() || indexCode.size() % 2 != 0) return false;
  size_t at = 0;
  size_t limit = body.size();
  for (size_t i = 0; i < indexCode.size(); i += 2) {
    const auto initial = static_cast<uint8_t>(indexCode[i]);
    const auto final = static_cast<uint8_t>(indexCode[i + 1]);
    // The initial's node, then the final's below it unless the syllable is an initial alone.
    for (const bool isFinal : {false, true}) {
      if (isFinal && final == 100) break;
      const uint8_t index = isFinal ? final : initial;
      bool found = false;
      // The walk cannot be stopped early, so `found` keeps the first matching child and later
      // children are only passed over.
      ForEachChild(body, at, limit, [&](const PinYinTreeExtent& child) {
        PinYinTreeNode candidate;
        if (found || !ReadNode(body, child, candidate) || candidate.IsFinal() != isFinal ||
            candidate.index != index) {
          return;
        }
        node = candidate;
        found = true;
      });
      size_t entriesEnd = 0;
      PathUndo undo;
      if (!found ||
          !(phrases ? PhraseEntriesEnd(body, node, entriesEnd) : SingleEntriesEnd(node, entriesEnd)) ||
          !EnterPath(path, node, undo)) {
        return false;
      }
      at = entriesEnd;
      limit = node.end;
    }
  }
  return true;
}

// RecordOf accepts the candidate's own record only when its mapping serial matches and the record
// lies in the body. Otherwise the entries of the node its code leads to are spelled again, and the
// first whose text equals the candidate's word is returned.
unsigned char* CBasePinYinManager::CurrentEntry(const PinYinTreeFile& tree, const CCandNode& candidate,
                                                bool phrases) {
  if (unsigned char* record = tree.RecordOf(candidate, phrases ? kPhraseEntryHead : kSingleEntrySize))
    return record;
  // Replaced since the candidate was read: the installed files may order
  // their entries otherwise, so the entry is found again by what it spells.
  PinYinTreeNode node;
  ErgodicPath path;
  if (!FindPathNode(tree.View(), candidate.m_sCode, phrases, node, path)) return nullptr;
  PathLines lines;
  LinesOf(path, lines);
  std::string word;
  std::string pinyin;
  unsigned char* entry = tree.body + node.EntriesOffset();
  for (uint16_t k = 0; k < node.entryCount; ++k) {
    if (phrases) {
      if (SpellPhrase(entry, lines, false, word, pinyin) == PhraseText::kWord && word == candidate.m_sWord) {
        return entry;
      }
      // FindPathNode already proved with PhraseEntriesEnd that all entryCount entries fit in the
      // node, so stepping by each entry's length stays inside it.
      entry += kPhraseEntryHead + 2 * static_cast<size_t>(entry[0]);
    } else {
      // A single-character entry's first u16 indexes the line of the path's first syllable.
      const CPinYinWordList* characters = lines.empty() ? nullptr : lines[0];
      const CSingleWordInfo* character =
          characters != nullptr ? characters->GetSingleWordInfoOfIndex(LoadTreeU16(entry)) : nullptr;
      if (character != nullptr && character->GetWordString() == candidate.m_sWord) return entry;
      entry += kSingleEntrySize;
    }
  }
  return nullptr;
}

// The lambda stops the count at kMaxUseCount: 65520 becomes 65521, and 65521 stays.
void CBasePinYinManager::RaisePhraseUse(PinYinTreeFile& tree, unsigned char* entry) {
  RaiseDictionaryCount(tree.file, entry + 3, 2,
                       [](uint32_t count) { return count < kMaxUseCount ? count + 1 : count; });
}
