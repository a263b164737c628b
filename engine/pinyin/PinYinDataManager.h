// The phrase dictionary "py.u.v1.idx": phrases that spell a typed split
// wholly (exact) or spell a beginning of it (partial), read in place from the
// mapped tree, and their use counts raised inside the file when chosen.
#pragma once

#include <string>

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
  int Read2Buffer(const CMappedView& body, const PinYinTreeExtent& extent, const SplitPinYinVector& input,
                  const ErgodicPath& parentPath, CandList* exact, CandList* partial, size_t depth);
  // 0 when a character index beyond its line cut the node short, else 1.
  int ReadCand(unsigned char* node, const ErgodicPath& path, uint16_t count, CandList* list);

  // Raises the chosen phrase's use count (u16) in its file, up to kMaxUseCount.
  // Serves the cell dictionaries' candidates too: their entries are alike.
  void SelectData(CCandNode* candidate);
  void SetQueryMaxSize(int size) { m_nQueryMaxSize = size; }

 private:
  PinYinTreeFile m_tree;
  std::string m_sFilePath;
  int32_t m_nQueryMaxSize = 0;
};
