// The phrase dictionary "py.u.v1.idx": phrases that spell a typed split
// wholly (exact) or spell a beginning of it (partial), read in place from the
// mapped tree, and their use counts raised inside the file when chosen.
#pragma once

#include <string>
#include <vector>

#include "engine/base/CandNode.h"
#include "engine/pinyin/BasePinYinManager.h"

constexpr uint32_t kPhraseDictVersion = 20002;
// A partial list stops taking further nodes once it holds this many candidates.
constexpr size_t kMaxPartialCandidates = 2000;

class CPinYinDataManager : public CBasePinYinManager {
 public:
  CPinYinDataManager() = default;
  ~CPinYinDataManager() override = default;

  // Maps folder + "py.u.v1.idx"; 0 when it is missing, unmappable or not a
  // phrase dictionary (wrong marker or version).
  int Init(const char* folder);

  // Either list may be null; entries meant for a null list are not read.
  int GetWord(const SplitPinYinVector& input, CandList* exact, CandList* partial);
  // What GetWord of each input in turn gives, the partial list taking those
  // of the first input only, from one walk of the tree.
  void GetWords(const std::vector<SplitPinYinVector>& inputs, CandList* exact, CandList* partial);
  // 0 when a character index beyond its line cut the node short, else 1.
  int ReadCand(unsigned char* node, const ErgodicPath& path, uint16_t count, CandList* list);

  // Raises the chosen phrase's use count (u16) in its file, up to kMaxUseCount.
  // Serves the cell dictionaries' candidates too: their entries are alike.
  void SelectData(CCandNode* candidate);
  void SetQueryMaxSize(int size) { m_nQueryMaxSize = size; }
  int32_t GetQueryMaxSize() const { return m_nQueryMaxSize; }

 private:
  // One node and its subtree; `path` is the parent's path, restored on return.
  void Walk(const CMappedView& body, const PinYinTreeExtent& extent, const SplitPinYinVector& input,
            ErgodicPath& path, CandList* exact, CandList* partial, size_t depth);
  // The joint walk: exact[i] collects the answers of inputs[i].
  void WalkAll(const CMappedView& body, const PinYinTreeExtent& extent,
               const std::vector<SplitPinYinVector>& inputs, InputMask alive, ErgodicPath& path,
               std::vector<CandList>& exact, CandList* partial, size_t depth);

  PinYinTreeFile m_tree;
  // Scratch of ReadCand, kept to spare the allocations of every node read.
  PathLines m_lines;
  std::string m_word;
  std::string m_pinyin;
  std::string m_sFilePath;
  int32_t m_nQueryMaxSize = 0;
};
