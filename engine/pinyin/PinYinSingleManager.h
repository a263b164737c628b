// The single-character dictionary "py.s.idx": the characters of a typed
// syllable with their frequencies, read in place from the mapped tree, and
// their use counts raised inside the file when chosen.
//
// Entry (16 bytes): u16 character index into the syllable's line of
// "py.s.dat", u16 unused, u32 base frequency, u32 use count, u16 position
// key, u16 unused.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/CandNode.h"
#include "engine/pinyin/BasePinYinManager.h"

constexpr uint32_t kSingleDictVersion = 20001;
constexpr char kSingleDictName[] = "py.s.idx";

class CPinYinSingleManager : public CBasePinYinManager {
 public:
  CPinYinSingleManager() = default;
  ~CPinYinSingleManager() override;
  CPinYinSingleManager(const CPinYinSingleManager&) = delete;
  CPinYinSingleManager& operator=(const CPinYinSingleManager&) = delete;

  // Maps folder + "py.s.idx"; 0 when it is missing, unmappable or not a
  // single-character dictionary (wrong marker or version, or a tree that runs
  // past its end), after the repair hook could not replace it.
  int Init(const char* folder);
  // True while the mapped file is the one at its path.
  bool MapsInstalledFiles() const { return m_tree.IsInstalled(); }
  // The serial of the mapped file (CMappedFile::Serial): it changes when the
  // file is mapped again.
  uint32_t MappingSerial() const { return m_tree.file.Serial(); }

  // Characters of the split's first syllable into `same` (one syllable) or
  // `match` (more), then the split callback.
  void QueryWord(SplitPinYinVector& split, CandList* same, CandList* match);
  void QuerySplitWord(SplitPinYinVector& split, CandList* same, CandList* match);
  // Characters of one syllable, through its completions when it has any.
  void FillWord(const char* text, const SplitPinYinVector& input, CandList* list);

  int GetWord(const SplitPinYinVector& input, CandList* list);
  // What GetWord of each input in turn gives, from one walk of the tree.
  void GetWords(const std::vector<SplitPinYinVector>& inputs, CandList* list);
  int ReadCand(unsigned char* node, const ErgodicPath& path, uint16_t count, CandList* list);

  // Raises the chosen character's use count in the file, up to kMaxUseCount,
  // under a CCountRaise; a character read from a file replaced since is
  // found again in the installed one. The pick commits whether or not it does.
  void SelectData(CCandNode* candidate);
  void SetQueryMaxSize(int size) { m_nQueryMaxSize = size; }
  int32_t GetQueryMaxSize() const { return m_nQueryMaxSize; }
  // Takes back the nodes of a list this manager filled and empties it: the
  // nine-key pad builds and drops hundreds of characters per keystroke, and
  // reusing their nodes spares an allocation and a free for each.
  void Recycle(CandList* list);

 private:
  // One node and its subtree; `path` is the parent's path, restored on return.
  void Walk(const CMappedView& body, const PinYinTreeExtent& extent, const SplitPinYinVector& input,
            ErgodicPath& path, CandList* list, size_t depth);
  // The joint walk: found[i] collects the characters of inputs[i].
  void WalkAll(const CMappedView& body, const PinYinTreeExtent& extent,
               const std::vector<SplitPinYinVector>& inputs, InputMask alive, ErgodicPath& path,
               std::vector<CandList>& found, size_t depth);

  // A node as a fresh one would be, from the spares when there are any.
  std::unique_ptr<CCandNode> NewCand();

  // Bounds what a single huge query leaves held after it.
  static constexpr size_t kMaxSpareNodes = 4096;

  PinYinTreeFile m_tree;
  CandList m_spare;
  int32_t m_nQueryMaxSize = 0;
};
