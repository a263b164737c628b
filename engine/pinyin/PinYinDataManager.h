// The phrase dictionary "py.u.v1.idx": phrases that spell a typed split
// wholly (exact) or spell a beginning of it (partial), read in place from the
// mapped tree, and their use counts raised inside the file when chosen.
#pragma once

#include <string>
#include <vector>

#include "engine/base/CandNode.h"
#include "engine/pinyin/BasePinYinManager.h"

constexpr uint32_t kPhraseDictVersion = 20002;
constexpr char kPhraseDictName[] = "py.u.v1.idx";
// A partial list stops taking further nodes once it holds this many candidates.
constexpr size_t kMaxPartialCandidates = 2000;

class CPinYinDataManager : public CBasePinYinManager {
 public:
  CPinYinDataManager() = default;
  ~CPinYinDataManager() override = default;

  // Maps folder + "py.u.v1.idx"; 0 when it is missing, unmappable or not a
  // phrase dictionary (wrong marker or version, or a tree that runs past its
  // end), after the repair hook could not replace it.
  int Init(const char* folder);
  // True while the mapped file is the one at its path.
  bool MapsInstalledFiles() const { return m_tree.IsInstalled(); }
  // The serial of the mapped file (CMappedFile::Serial): it changes when the
  // file is mapped again.
  uint32_t MappingSerial() const { return m_tree.file.Serial(); }

  // Either list may be null; entries meant for a null list are not read.
  // With `partialWords` set, the partial list keeps only what a list of that
  // many distinct words, filled in the order of MatchPinYinCandNodeOrder, can
  // reach (see TakeUnreachable): the rest is dropped as it is read, not
  // after thousands of candidates were made. Which nodes are read does not
  // change: every partial match read counts toward kMaxPartialCandidates.
  int GetWord(const SplitPinYinVector& input, CandList* exact, CandList* partial, size_t partialWords = 0);
  // What GetWord of each input in turn gives, the partial list taking those
  // of the first input only, from one walk of the tree.
  void GetWords(const std::vector<SplitPinYinVector>& inputs, CandList* exact, CandList* partial,
                size_t partialWords = 0);
  // 0 when a character index beyond its line cut the node short, else 1.
  int ReadCand(unsigned char* node, const ErgodicPath& path, uint16_t count, CandList* list);

  // Raises the chosen phrase's use count (u16) in its file, up to kMaxUseCount,
  // under a CCountRaise; a phrase read from a file replaced since is found
  // again in the installed one. Serves the cell dictionaries' candidates too,
  // raised in their own files. The pick commits whether or not it does.
  void SelectData(CCandNode* candidate);
  void SetQueryMaxSize(int size) { m_nQueryMaxSize = size; }
  int32_t GetQueryMaxSize() const { return m_nQueryMaxSize; }

 private:
  // Where a walk's candidates go as they are read: the partial matches, cut
  // as they come when `words` is set, or (for ReadCand) every entry.
  struct EntrySink {
    CandList* list = nullptr;
    size_t words = 0;  // 0: every one is kept
    size_t read = 0;   // read so far, kept or not, with what the list held before
    // The last candidate the latest cut kept in the order of the list; what
    // does not sort before it can never be reached.
    const CCandNode* boundary = nullptr;
    bool Open() const { return list != nullptr && read < kMaxPartialCandidates; }
  };
  // Reads a node's entries into the sink; ReadCand is this with a sink that keeps all.
  int ReadInto(unsigned char* node, const ErgodicPath& path, uint16_t count, EntrySink& sink);

  // One node and its subtree; `path` is the parent's path, restored on return.
  void Walk(const CMappedView& body, const PinYinTreeExtent& extent, const SplitPinYinVector& input,
            ErgodicPath& path, CandList* exact, EntrySink& partial, size_t depth);
  // The joint walk: exact[i] collects the answers of inputs[i].
  void WalkAll(const CMappedView& body, const PinYinTreeExtent& extent,
               const std::vector<SplitPinYinVector>& inputs, InputMask alive, ErgodicPath& path,
               std::vector<CandList>& exact, EntrySink& partial, size_t depth);

  PinYinTreeFile m_tree;
  // Scratch of ReadCand, kept to spare the allocations of every node read.
  PathLines m_lines;
  std::string m_word;
  std::string m_pinyin;
  CCandNode m_probe;  // a partial match's order fields, before it is made
  int32_t m_nQueryMaxSize = 0;
};
