/*
 * Maps the main phrase dictionary as a syllable tree and reads candidates for split pinyin from
 * it. GetWord walks the tree for one input through Walk, while GetWords walks once for a run of
 * inputs through WalkAll, keeping a bit per input that still matches. Both change a single path in
 * place, entering each node and undoing that step on the way back. Fully matched nodes go through
 * ReadCand into exact lists, and shorter matches go through ReadInto into the partial sink, which
 * trims itself when a word limit is set. SelectData raises a picked phrase's use count, trying the
 * cell dictionaries first and then this tree.
 */
#include "engine/pinyin/PinYinDataManager.h"

#include <algorithm>
#include <memory>

#include "engine/base/SolSingleton.h"
#include "engine/pinyin/PinYinCellDictManager.h"

int CPinYinDataManager::Init(const char* folder) {
  // A null folder is treated as empty; the result is 1 only when the tree maps.
  return MapTree(folder ? folder : "", kPhraseDictName, kPhraseDictVersion, true, m_tree) ? 1 : 0;
}

int CPinYinDataManager::GetWord(const SplitPinYinVector& input, CandList* exact, CandList* partial,
                                size_t partialWords) {
  if (m_tree.body == nullptr) return 0;
  const CMappedView body = m_tree.View();
  ErgodicPath path;
  // One slot more than the input's syllables covers the deepest path Walk enters, since it stops
  // descending once the path is longer than the input.
  path.reserve(input.size() + 1);
  EntrySink sink{partial, partialWords, partial != nullptr ? partial->size() : 0};
  ForEachChild(body, 0, body.size(),
               [&](const PinYinTreeExtent& child) { Walk(body, child, input, path, exact, sink, 1); });
  return 0;
}

void CPinYinDataManager::GetWords(const std::vector<SplitPinYinVector>& inputs, CandList* exact,
                                  CandList* partial, size_t partialWords) {
  // Falls back to one walk per input when there are fewer than two inputs, more inputs than the
  // mask holds, no tree, or exact and partial are the same list; only the first input then feeds
  // partial.
  if (inputs.size() < 2 || inputs.size() > kMaxJointInputs || m_tree.body == nullptr || exact == partial) {
    for (size_t i = 0; i < inputs.size(); ++i)
      GetWord(inputs[i], exact, i == 0 ? partial : nullptr, partialWords);
    return;
  }
  // The inputs of a run share their first syllables: one walk visits the
  // nodes of those once instead of once per input.
  const CMappedView body = m_tree.View();
  std::vector<CandList> found(inputs.size());
  const CandListsGuard guard(&found);
  size_t longest = 0;
  for (const SplitPinYinVector& input : inputs) longest = std::max(longest, input.size());
  ErgodicPath path;
  path.reserve(longest + 1);
  // Shifting 1 by the mask's full width would be undefined, so a full run takes all bits set; 3
  // inputs give 0b111.
  const InputMask all =
      inputs.size() == kMaxJointInputs ? ~InputMask{0} : (InputMask{1} << inputs.size()) - 1;
  EntrySink sink{partial, partialWords, partial != nullptr ? partial->size() : 0};
  ForEachChild(body, 0, body.size(), [&](const PinYinTreeExtent& child) {
    WalkAll(body, child, inputs, all, path, found, sink, 1);
  });
  // Each input's candidates are gathered in their own list and are only merged into exact at the
  // end.
  if (exact != nullptr) MoveCandidates(found, exact);
}

void CPinYinDataManager::WalkAll(const CMappedView& body, const PinYinTreeExtent& extent,
                                 const std::vector<SplitPinYinVector>& inputs, InputMask alive,
                                 ErgodicPath& path, std::vector<CandList>& exact, EntrySink& partial,
                                 size_t depth) {
  PinYinTreeNode node;
  PathUndo undo;
  if (depth > kMaxTreeDepth || !ReadNode(body, extent, node) || !EnterPath(path, node, undo)) return;
  // Only inputs alive at the parent that still agree with this path stay set. Children inherit the
  // narrower mask, and a node matching none is skipped along with its subtree.
  const InputMask matching = StillMatchingAll(inputs, alive, path, true);
  size_t entriesEnd = 0;
  if (matching != 0 && PhraseEntriesEnd(body, node, entriesEnd)) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      if ((matching >> i & 1) == 0) continue;
      if (IsFullyMatchingComp(inputs[i], path)) {
        // Each fully matched input reads the node's entries into its own list, so a node matched
        // by two inputs is read twice.
        ReadCand(m_tree.body + node.offset, path, node.entryCount, &exact[i]);
      } else if (i == 0 && partial.Open()) {
        ReadInto(m_tree.body + node.offset, path, node.entryCount, partial);
      }
    }
    ForEachChild(body, entriesEnd, node.end, [&](const PinYinTreeExtent& child) {
      WalkAll(body, child, inputs, matching, path, exact, partial, depth + 1);
    });
  }
  // The undo runs whenever EnterPath succeeded, including when the node is skipped, so the shared
  // path is right for the next sibling.
  LeavePath(path, undo);
}

void CPinYinDataManager::Walk(const CMappedView& body, const PinYinTreeExtent& extent,
                              const SplitPinYinVector& input, ErgodicPath& path, CandList* exact,
                              EntrySink& partial, size_t depth) {
  PinYinTreeNode node;
  PathUndo undo;
  if (depth > kMaxTreeDepth || !ReadNode(body, extent, node) || !EnterPath(path, node, undo)) return;
  size_t entriesEnd = 0;
  // A subtree whose path already disagrees with the input holds no answer;
  // a damaged node gives neither its entries nor its children.
  if (StillMatching(input, path) && path.size() <= input.size() && PhraseEntriesEnd(body, node, entriesEnd)) {
    // A full match goes only to exact; when exact is null, the node is neither read there nor
    // given to partial.
    if (IsFullyMatchingComp(input, path)) {
      if (exact != nullptr) ReadCand(m_tree.body + node.offset, path, node.entryCount, exact);
    } else if (partial.Open()) {
      ReadInto(m_tree.body + node.offset, path, node.entryCount, partial);
    }
    ForEachChild(body, entriesEnd, node.end, [&](const PinYinTreeExtent& child) {
      Walk(body, child, input, path, exact, partial, depth + 1);
    });
  }
  LeavePath(path, undo);
}

int CPinYinDataManager::ReadInto(unsigned char* node, const ErgodicPath& path, uint16_t count,
                                 EntrySink& sink) {
  if (node == nullptr || sink.list == nullptr) return 1;
  // At most m_nQueryMaxSize entries per node are read, and a zero or negative limit reads none;
  // with a limit of 50 and 120 entries, only the first 50 are seen.
  const int32_t readable = std::min<int32_t>(m_nQueryMaxSize, count);
  if (readable <= 0) return 1;
  unsigned char* entry = node + 4;
  // The text lines for the path's syllables are fetched into m_lines once per node.
  LinesOf(path, m_lines);
  std::string code;
  for (int32_t k = 0; k < readable; ++k) {
    const size_t size = kPhraseEntryHead + 2 * static_cast<size_t>(entry[0]);
    const PhraseText text = SpellPhrase(entry, m_lines, true, m_word, m_pinyin);
    // An out-of-range index ends this node at once with 0 and drops its remaining entries; the
    // callers' walk goes on regardless.
    if (text == PhraseText::kIndexOutOfRange) return 0;
    if (text == PhraseText::kWord) {
      ++sink.read;
      bool wanted = true;
      // Once a boundary is set, each entry is first checked against it with a probe that carries
      // no text, and only entries that MatchPinYinCandNodeOrder accepts become candidates.
      if (sink.boundary != nullptr) {
        FillPhraseCandidate(&m_probe, m_tree, entry, std::string(), std::string(), std::string());
        wanted = MatchPinYinCandNodeOrder(&m_probe, sink.boundary);
      }
      if (wanted) {
        // The path's index code is built lazily: once per node, and only when some entry is kept.
        if (code.empty()) code = IndexCode(path);
        auto candidate = std::make_unique<CCandNode>();
        FillPhraseCandidate(candidate.get(), m_tree, entry, code, m_word, m_pinyin);
        AddCandidate(sink.list, std::move(candidate));
        // With a word limit, the list is trimmed each time it exceeds kCutAfterWords times that
        // limit. TakeUnreachable takes entries out and updates the boundary, and the taken entries
        // are freed here.
        if (sink.words != 0 && sink.list->size() > kCutAfterWords * sink.words) {
          CandList unreachable =
              TakeUnreachable(*sink.list, MatchPinYinCandNodeOrder, sink.words, &sink.boundary);
          ClearVectorObject2(&unreachable);
        }
      }
    }
    entry += size;
  }
  return 1;
}

int CPinYinDataManager::ReadCand(unsigned char* node, const ErgodicPath& path, uint16_t count,
                                 CandList* list) {
  // The word limit is zero, so this sink never trims the list.
  EntrySink all{list, 0, 0};
  return ReadInto(node, path, count, all);
}

void CPinYinDataManager::SelectData(CCandNode* candidate) {
  if (candidate == nullptr || candidate->m_pData == nullptr) return;
  const CCountRaise raise;  // may map the installed files anew
  // When the raise is not allowed, nothing is counted anywhere.
  if (!raise.Allowed()) return;
  // A cell dictionary's phrase is raised in its own file.
  const CPinYinCellDictManager* cells = SolSingleton<CPinYinCellDictManager>::Peek();
  // When Peek gives null, only this tree is tried.
  if (cells != nullptr && cells->SelectData(*candidate)) return;
  // Nothing is raised when CurrentEntry gives null.
  if (unsigned char* entry = CurrentEntry(m_tree, *candidate, true)) RaisePhraseUse(m_tree, entry);
}
