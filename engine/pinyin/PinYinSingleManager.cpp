/*
 * Finds the single characters of a typed pinyin syllable in a memory-mapped dictionary tree and
 * turns each matching entry into a candidate node. QueryWord and QuerySplitWord take the split's
 * first syllable, FillWord widens it through the fuzzy manager's completions, and the tree is
 * walked once per input (GetWord and Walk) or once for all completions together (GetWords and
 * WalkAll). ReadCand turns the entries of a fully matched node into candidates that keep a pointer
 * into the mapping and its serial. SelectData later uses that pointer to raise the use count in
 * the file. Candidate nodes come from NewCand, which reuses the nodes handed back through Recycle.
 */
#include "engine/pinyin/PinYinSingleManager.h"

#include <sanitizer/asan_interface.h>

#include <cstring>
#include <memory>
#include <new>

#include "engine/base/SolSingleton.h"
#include "engine/pinyin/PinYinFuzzyManager.h"
#include "engine/pinyin/SingleWordManager.h"

// Spare nodes are poisoned while they wait, so that under AddressSanitizer a
// stale pointer to a recycled candidate is still reported as a use after free.
CPinYinSingleManager::~CPinYinSingleManager() {
  // Spares sit poisoned since Recycle, and the node's destructor touches its members, so each one
  // is unpoisoned before it is deleted.
  for (CCandNode* node : m_spare) {
    ASAN_UNPOISON_MEMORY_REGION(node, sizeof(CCandNode));
    delete node;
  }
}

// With no spare held this is a plain allocation. Otherwise it hands out the most recently recycled
// node, which Recycle already cleared. The node must be unpoisoned before the caller gets it,
// because the caller writes its fields at once.
std::unique_ptr<CCandNode> CPinYinSingleManager::NewCand() {
  if (m_spare.empty()) return std::make_unique<CCandNode>();
  CCandNode* node = m_spare.back();
  m_spare.pop_back();
  ASAN_UNPOISON_MEMORY_REGION(node, sizeof(CCandNode));
  return std::unique_ptr<CCandNode>(node);
}

void CPinYinSingleManager::Recycle(CandList* list) {
  if (list == nullptr) return;
  // The list holds raw pointers it owns. Every node is either kept as a spare or deleted, so the
  // final clear() leaks nothing. Null entries are skipped.
  for (CCandNode* node : *list) {
    if (node == nullptr) continue;
    // Only plain nodes come back: a sentence owns its parts. One that finds
    // no room among the spares (memory ran out) is freed, so that the list
    // is emptied whatever happens and no node is recycled twice.
    bool spared = false;
    // The pool is capped: with 4096 spares already held, the next node is deleted instead of kept.
    if (node->m_nType != MB_PY_SENTENCE && m_spare.size() < kMaxSpareNodes) {
      try {
        m_spare.push_back(node);
        spared = true;
      } catch (const std::bad_alloc&) {
      }
    }
    if (!spared) {
      delete node;
      continue;
    }
    // The node is reset before it is poisoned, since any write after poisoning, these two
    // included, would be reported.
    node->clear();
    node->m_sDictText.clear();
    ASAN_POISON_MEMORY_REGION(node, sizeof(CCandNode));
  }
  list->clear();
}

int CPinYinSingleManager::Init(const char* folder) {
  // Returns 1 when the tree is mapped and 0 otherwise. A null folder counts as empty, so only the
  // dictionary name is used.
  return MapTree(folder ? folder : "", kSingleDictName, kSingleDictVersion, false, m_tree) ? 1 : 0;
}

void CPinYinSingleManager::QueryWord(SplitPinYinVector& split, CandList* same, CandList* match) {
  QuerySplitWord(split, same, match);
  // The callback runs after both lists are filled and gets the same split.
  if (pGlobalsProcessSetSplitPinYinProc != nullptr) pGlobalsProcessSetSplitPinYinProc(&split);
}

void CPinYinSingleManager::QuerySplitWord(SplitPinYinVector& split, CandList* same, CandList* match) {
  if (split.empty()) return;
  // Only the first syllable is looked up. The split's length chooses the list: one syllable fills
  // `same`, more fill `match`.
  const SplitPinYinVector input{split.front()};
  CandList* target = split.size() == 1 ? same : match;
  FillWord(split.front().m_szPinYin, input, target);
  // The fallback applies only to a one-syllable split whose `same` list exists and is still empty
  // after FillWord.
  if (split.size() != 1 || same == nullptr || !same->empty()) return;

  // Nothing in the dictionary: offer the syllable's default character.
  std::string key;
  // With completions, the key is the pair of the first completion record. Without them, it is the
  // syllable's own initial and final. A completion list with no records leaves the key empty, and
  // an empty key finds nothing because lookups need a two-byte pair.
  const CPinYinFuzzyList* completions =
      SolSingleton<CPinYinFuzzyManager>::Singleton()->GetPinYinFuzzyList(split.front().m_szPinYin);
  if (completions != nullptr) {
    const auto* records = completions->GetVectorFuzzySinglePYInfo();
    if (records != nullptr && !records->empty()) {
      key = MakeIndexPair(records->front()->GetSMIndex(), records->front()->GetYMIndex());
    }
  } else {
    key = MakeIndexPair(split.front().m_nSMIndex, split.front().m_nYMIndex);
  }
  const CSingleWordInfo* word = SolSingleton<CSingleWordManager>::Singleton()->GetSingleWordInfoOfIndex(key);
  if (word == nullptr) return;
  std::unique_ptr<CCandNode> candidate = NewCand();
  candidate->m_sCode = key;
  candidate->m_sWord = word->GetWordString();
  candidate->m_sPinYin = split.front().m_szPinYin;
  AddCandidate(same, std::move(candidate));
}

void CPinYinSingleManager::FillWord(const char* text, const SplitPinYinVector& input, CandList* list) {
  if (list == nullptr) return;
  // The text "o" and a null text skip the completions and search the given input as it stands.
  const CPinYinFuzzyList* completions =
      text != nullptr && std::strcmp(text, "o") != 0
          ? SolSingleton<CPinYinFuzzyManager>::Singleton()->GetPinYinFuzzyList(text)
          : nullptr;
  if (completions == nullptr) {
    GetWord(input, list);
    return;
  }
  const auto* records = completions->GetVectorFuzzySinglePYInfo();
  if (records == nullptr) return;
  // Each completion record becomes its own one-syllable input, so found characters are grouped per
  // completion.
  std::vector<SplitPinYinVector> inputs;
  inputs.reserve(records->size());
  for (const CSinglePYInfo* record : *records) {
    CSplitPinYin syllable;
    syllable.m_nSMIndex = record->GetSMIndex();
    syllable.m_nYMIndex = record->GetYMIndex();
    syllable.SetText(record->GetPYCode());
    inputs.push_back(SplitPinYinVector{syllable});
  }
  GetWords(inputs, list);
}

int CPinYinSingleManager::GetWord(const SplitPinYinVector& input, CandList* list) {
  // Always returns 0. An unmapped tree or a null list adds nothing.
  if (list == nullptr || m_tree.body == nullptr) return 0;
  const CMappedView body = m_tree.View();
  ErgodicPath path;
  // Reserving one slot per syllable plus one keeps the path from reallocating while the recursion
  // pushes and pops it.
  path.reserve(input.size() + 1);
  ForEachChild(body, 0, body.size(),
               [&](const PinYinTreeExtent& child) { Walk(body, child, input, path, list, 1); });
  return 0;
}

void CPinYinSingleManager::GetWords(const std::vector<SplitPinYinVector>& inputs, CandList* list) {
  // Fewer than two inputs, more than kMaxJointInputs, or a missing list or tree fall back to one
  // walk per input. In the last two cases each GetWord returns at once.
  if (inputs.size() < 2 || inputs.size() > kMaxJointInputs || list == nullptr || m_tree.body == nullptr) {
    for (const SplitPinYinVector& input : inputs) GetWord(input, list);
    return;
  }
  // Completions of one syllable share its initial: one walk reads them all.
  const CMappedView body = m_tree.View();
  std::vector<CandList> found(inputs.size());
  const CandListsGuard guard(&found);
  ErgodicPath path;
  path.reserve(4);
  // Bit i stands for inputs[i]: three inputs give (1 << 3) - 1 = 0b111. The full count takes an
  // all-ones mask instead of a shift.
  const InputMask all =
      inputs.size() == kMaxJointInputs ? ~InputMask{0} : (InputMask{1} << inputs.size()) - 1;
  ForEachChild(body, 0, body.size(),
               [&](const PinYinTreeExtent& child) { WalkAll(body, child, inputs, all, path, found, 1); });
  // Each input collects into its own list during the walk and they are moved out together, so
  // `list` receives them per input, as successive GetWord calls would.
  MoveCandidates(found, list);
}

void CPinYinSingleManager::WalkAll(const CMappedView& body, const PinYinTreeExtent& extent,
                                   const std::vector<SplitPinYinVector>& inputs, InputMask alive,
                                   ErgodicPath& path, std::vector<CandList>& found, size_t depth) {
  PinYinTreeNode node;
  PathUndo undo;
  // The depth cap bounds recursion on a damaged tree. When any check fails, the node is skipped
  // with the path left as the caller had it.
  if (depth > kMaxTreeDepth || !ReadNode(body, extent, node) || !EnterPath(path, node, undo)) return;
  // `alive` only narrows going down. If inputs 0 and 2 of three still match here, `matching` is
  // 0b101, and input 1 gains nothing in this subtree. A mask of 0 prunes the whole subtree.
  const InputMask matching = StillMatchingAll(inputs, alive, path, false);
  size_t entriesEnd = 0;
  if (matching != 0 && SingleEntriesEnd(node, entriesEnd)) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      if ((matching >> i & 1) != 0 && IsFullyMatchingComp(inputs[i], path)) {
        ReadCand(m_tree.body + node.offset, path, node.entryCount, &found[i]);
      }
    }
    ForEachChild(body, entriesEnd, node.end, [&](const PinYinTreeExtent& child) {
      WalkAll(body, child, inputs, matching, path, found, depth + 1);
    });
  }
  // Restores the parent's path, so siblings walked after this node see the same path this node was
  // entered with.
  LeavePath(path, undo);
}

void CPinYinSingleManager::Walk(const CMappedView& body, const PinYinTreeExtent& extent,
                                const SplitPinYinVector& input, ErgodicPath& path, CandList* list,
                                size_t depth) {
  PinYinTreeNode node;
  PathUndo undo;
  if (depth > kMaxTreeDepth || !ReadNode(body, extent, node) || !EnterPath(path, node, undo)) return;
  size_t entriesEnd = 0;
  // A damaged node gives neither its entries nor its children.
  if (StillMatching(input, path) && SingleEntriesEnd(node, entriesEnd)) {
    if (IsFullyMatchingComp(input, path)) ReadCand(m_tree.body + node.offset, path, node.entryCount, list);
    ForEachChild(body, entriesEnd, node.end,
                 [&](const PinYinTreeExtent& child) { Walk(body, child, input, path, list, depth + 1); });
  }
  LeavePath(path, undo);
}

int CPinYinSingleManager::ReadCand(unsigned char* node, const ErgodicPath& path, uint16_t count,
                                   CandList* list) {
  // Always returns 1, whether or not anything was added. The path's first element gives the
  // syllable pair under which the character list is found.
  if (node == nullptr || list == nullptr || path.empty()) return 1;
  const std::string pair = IndexPair(path.front());
  const CPinYinWordList* words = SolSingleton<CSingleWordManager>::Singleton()->GetPinYinWordListOfPair(
      path.front().m_nSMIndex, path.front().m_nYMIndex);
  // At most m_nQueryMaxSize entries are read, so a manager whose size was never set (0) yields
  // nothing.
  for (int32_t k = 0; k < m_nQueryMaxSize && k < count; ++k) {
    unsigned char* entry = node + 4 + kSingleEntrySize * static_cast<size_t>(k);
    // Each entry's first u16 indexes the syllable's character list. An entry whose index has no
    // character, or any entry when the list is missing, is skipped.
    const CSingleWordInfo* word = words ? words->GetSingleWordInfoOfIndex(LoadTreeU16(entry)) : nullptr;
    if (word == nullptr) continue;
    std::unique_ptr<CCandNode> candidate = NewCand();
    candidate->m_cMark = 0xFF;
    candidate->m_bPart = 0;
    candidate->m_nType = MB_PY_SINGLE;
    candidate->m_nPos = LoadTreeU16(entry + 12);
    candidate->m_nBaseFreq = static_cast<int32_t>(LoadTreeU32(entry + 4));
    candidate->m_nFreq = static_cast<int32_t>(LoadTreeU32(entry + 8));
    // The sum is taken in 32 bits before the cast: base 1200 with use count 3 gives 1203.
    candidate->m_nTotalFreq = static_cast<int32_t>(LoadTreeU32(entry + 4) + LoadTreeU32(entry + 8));
    // The entry pointer and the mapping serial let SelectData find this entry again, even after
    // the file has been mapped anew.
    candidate->m_pData = entry;
    candidate->m_nMapSerial = m_tree.file.Serial();
    candidate->m_sCode = pair;
    candidate->m_sWord = word->GetWordString();
    candidate->m_sPinYin = words->GetPinYinString();
    AddCandidate(list, std::move(candidate));
  }
  return 1;
}

void CPinYinSingleManager::SelectData(CCandNode* candidate) {
  if (candidate == nullptr || candidate->m_pData == nullptr) return;
  const CCountRaise raise;  // may map the installed files anew
  // A raise that is not allowed changes nothing.
  if (!raise.Allowed()) return;
  unsigned char* entry = CurrentEntry(m_tree, *candidate, false);
  if (entry == nullptr) return;
  // Adds one to the u32 use count at offset 8 of the entry. A count already at kMaxUseCount stays
  // there.
  RaiseDictionaryCount(m_tree.file, entry + 8, 4,
                       [](uint32_t count) { return count < kMaxUseCount ? count + 1 : count; });
}
