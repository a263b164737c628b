// The syllable tree shared by the pinyin dictionary files ("py.s.idx",
// "py.u.v1.idx", ".gcel"): the path element of a walk, the comparison of typed
// syllables with a path, and the bounds-checked reading of node records.
//
// Tree format (little-endian, unaligned): the root is a u8 child count C and C
// u32 child sizes, then the children back to back. A node is u8 flags (bit 0:
// final node), u8 index (initial index, or final index on a final node), u16
// entry count E, the E entries (format of the dictionary), u8 child count C,
// C u32 child sizes, then the children. A child's size covers its whole
// subtree. Every record is checked to lie inside its parent's record, so a
// damaged file yields fewer candidates, never a read outside the mapping.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/BaseTable.h"
#include "engine/base/CandNode.h"
#include "engine/base/SolSingleton.h"
#include "engine/pinyin/PinYinManager.h"

// Little-endian fields of entries whose bounds the walk has already checked.
inline uint16_t LoadTreeU16(const unsigned char* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}
inline uint32_t LoadTreeU32(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
         (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}
inline void StoreTreeU16(unsigned char* at, uint16_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}
inline void StoreTreeU32(unsigned char* at, uint32_t value) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<unsigned char>(value >> (8 * k));
}

class CPinYinWordList;

// Use counts inside the dictionaries stop rising here.
constexpr uint32_t kMaxUseCount = 65521;

// One syllable of a tree path; partial while only its initial node is entered.
struct CErgodicPinYin {
  uint8_t m_bPart = 1;
  uint32_t m_nSMIndex = 0;
  uint32_t m_nYMIndex = 100;
};

using ErgodicPath = std::vector<CErgodicPinYin>;

// Lets a lone typed z, s or c stand for zh, sh, ch in the dictionaries. On.
extern uint8_t g_bUseFirstLetterJianPin;

// One node record of a tree body, its header read and its extent known.
struct PinYinTreeNode {
  size_t offset = 0;  // of the record in the body
  size_t end = 0;     // one past the record, from the stored size
  uint8_t flags = 0;
  uint8_t index = 0;
  uint16_t entryCount = 0;

  bool IsFinal() const { return (flags & 1) != 0; }
  size_t EntriesOffset() const { return offset + 4; }
};

// A mapped tree file: the mapping and the window on its tree body.
struct PinYinTreeFile {
  std::string path;  // of the file, to see whether it is still the one mapped
  CMappedFile file;
  unsigned char* body = nullptr;  // writable, for the use counts
  size_t bodySize = 0;

  CMappedView View() const { return CMappedView(body, body ? bodySize : 0); }
  void Reset() {
    file.Reset();
    body = nullptr;
    bodySize = 0;
  }
  // True while the mapped file is the one at its path.
  bool IsInstalled() const { return file.IsFileAt(path); }
  // The record of `candidate` in this mapping, `size` bytes long: only a
  // candidate read from this very mapping has one; null for any other.
  unsigned char* RecordOf(const CCandNode& candidate, size_t size) const {
    auto* record = static_cast<unsigned char*>(candidate.m_pData);
    return candidate.m_nMapSerial != 0 && candidate.m_nMapSerial == file.Serial() &&
                   View().Contains(record, size)
               ? record
               : nullptr;
  }
};

// A child record: where it starts and where it ends.
using PinYinTreeExtent = std::pair<size_t, size_t>;

class CBasePinYinManager : public CBaseTable {
 public:
  // 1 when a typed initial that differs from the tree's may stand for it.
  int CheckIsLegalSM(int typedSM, int treeSM, int typedYM) const;
  // The walk may go on below the node that ends `path`.
  bool IsMatchingComp(const SplitPinYinVector& input, const ErgodicPath& path) const;
  // The path spells the whole input, syllable for syllable.
  bool IsFullyMatchingComp(const SplitPinYinVector& input, const ErgodicPath& path) const;
  // The input has four or more syllables and the path begins with all of them.
  bool IsLongMatchingComp(const SplitPinYinVector& input, const ErgodicPath& path) const;

 protected:
  // Deeper records than this are taken for damage: well-formed trees are a
  // few dozen levels deep, and the walk recurses once per level.
  static constexpr size_t kMaxTreeDepth = 128;
  // Size of an entry of "py.s.idx"; a phrase entry is 13 + 2n bytes.
  static constexpr size_t kSingleEntrySize = 16;
  static constexpr size_t kPhraseEntryHead = 13;

  // The children of the child table at `at`, every one inside [at, limit);
  // reading stops at the first child that does not fit.
  static void ReadChildren(const CMappedView& body, size_t at, size_t limit,
                           std::vector<PinYinTreeExtent>& children);
  // The same children, handed to `visit` one by one as they are read.
  template <typename Visit>
  static void ForEachChild(const CMappedView& body, size_t at, size_t limit, Visit&& visit);
  // The node header at `extent`; false when it does not fit.
  static bool ReadNode(const CMappedView& body, const PinYinTreeExtent& extent, PinYinTreeNode& node);
  // End of the node's single-character entries, or false when they overrun the node.
  static bool SingleEntriesEnd(const PinYinTreeNode& node, size_t& entriesEnd);
  // End of the node's phrase entries, or false when they overrun the node.
  static bool PhraseEntriesEnd(const CMappedView& body, const PinYinTreeNode& node, size_t& entriesEnd);
  // This node's path from its parent's; false for a final node without an
  // initial above it, or a path deeper than kMaxTreeDepth.
  static bool ExtendPath(const ErgodicPath& parent, const PinYinTreeNode& node, ErgodicPath& path);
  // ExtendPath done in place on the parent's path, so that a walk keeps one
  // path instead of a copy per node; LeavePath undoes it on the way back up.
  struct PathUndo {
    bool pushed = false;
    CErgodicPinYin saved;
  };
  static bool EnterPath(ErgodicPath& path, const PinYinTreeNode& node, PathUndo& undo);
  static void LeavePath(ErgodicPath& path, const PathUndo& undo);
  // IsMatchingComp of a path just entered from a parent path that matched:
  // only the element that changed needs comparing.
  bool StillMatching(const SplitPinYinVector& input, const ErgodicPath& path) const;
  // A walk for several inputs at once visits each node once for all of them:
  // bit i stands for inputs[i]. Inputs past the mask's width are walked alone.
  using InputMask = uint64_t;
  static constexpr size_t kMaxJointInputs = 64;
  // The inputs of `alive` whose walk may go on below the node that ends `path`
  // (the path just entered from a parent path that matched them), and shorter
  // than the path not (when `bounded`).
  InputMask StillMatchingAll(const std::vector<SplitPinYinVector>& inputs, InputMask alive,
                             const ErgodicPath& path, bool bounded) const;
  // The two-byte index pair of a path element, and the index code of a path.
  static std::string IndexPair(const CErgodicPinYin& element);
  static std::string IndexCode(const ErgodicPath& path);

  // Outcome of spelling a phrase entry (13 + 2n bytes: u8 n, u16 position key,
  // u16 use count, u32 base frequency, u32 composite frequency, n u16
  // character indexes, the i-th into the line of the path's i-th syllable).
  enum class PhraseText { kWord, kNothing, kIndexOutOfRange };
  // Spells the entry into `word` and `pinyin`. A syllable without a line
  // leaves its character out; so does a character index beyond its line, unless
  // `stopAtBadIndex`, which answers kIndexOutOfRange instead. An entry with
  // more characters than its path has syllables, or whose texts would pass
  // 254 bytes, is malformed and yields nothing.
  static PhraseText SpellPhrase(const unsigned char* entry, const ErgodicPath& path, bool stopAtBadIndex,
                                std::string& word, std::string& pinyin);
  // The character line of each path element (null when it has none), looked
  // up once per node instead of once per character of every entry.
  using PathLines = std::vector<const CPinYinWordList*>;
  static void LinesOf(const ErgodicPath& path, PathLines& lines);
  static PhraseText SpellPhrase(const unsigned char* entry, const PathLines& lines, bool stopAtBadIndex,
                                std::string& word, std::string& pinyin);
  // What the checks of the engine's start find wrong with a tree body ("" for
  // nothing): every child of the root, and its entries, lie inside the file.
  static std::string SingleTreeProblem(const CMappedView& body);
  static std::string PhraseTreeProblem(const CMappedView& body);
  // Maps `fileName` of `folder` into `tree` and checks it as the engine's
  // start does; false, with `tree` unmapped, when it cannot be used.
  bool MapTree(const std::string& folder, const char* fileName, uint32_t version, bool phrases,
               PinYinTreeFile& tree);
  // The node whose path spells `indexCode` (two bytes per syllable, a final
  // of 100 for an initial alone), and that path; false when there is none.
  static bool FindPathNode(const CMappedView& body, const std::string& indexCode, bool phrases,
                           PinYinTreeNode& node, ErgodicPath& path);
  // Where a pick raises `candidate`'s count in `tree`: its own record when it
  // was read from the current mapping; when it was read from a file
  // replaced since, the entry of the same syllables and text in the current
  // one, or null when the installed files lack it.
  static unsigned char* CurrentEntry(const PinYinTreeFile& tree, const CCandNode& candidate, bool phrases);
  // Raises the use count of the phrase entry at `entry` in `tree` (u16 at
  // byte 3) by one, up to kMaxUseCount.
  static void RaisePhraseUse(PinYinTreeFile& tree, unsigned char* entry);

  // Fills a phrase candidate (type 2) from an entry of `tree` and its path.
  static void FillPhraseCandidate(CCandNode* candidate, const PinYinTreeFile& tree, unsigned char* entry,
                                  const ErgodicPath& path, const std::string& word,
                                  const std::string& pinyin);
  // The same with the path's IndexCode already made.
  static void FillPhraseCandidate(CCandNode* candidate, const PinYinTreeFile& tree, unsigned char* entry,
                                  const std::string& indexCode, const std::string& word,
                                  const std::string& pinyin);

 private:
  bool Agrees(const CSplitPinYin& typed, const CErgodicPinYin& element, bool acceptPartial) const;
  // The child table at `at` and the nodes of `levels` levels below it.
  static std::string TreeProblem(const CMappedView& body, size_t at, size_t limit, bool phrases, int levels);
};

template <typename Visit>
void CBasePinYinManager::ForEachChild(const CMappedView& body, size_t at, size_t limit, Visit&& visit) {
  limit = std::min(limit, body.size());
  uint8_t count = 0;
  if (at >= limit || !body.ReadU8(at, count)) return;
  size_t start = at + 1 + 4 * static_cast<size_t>(count);
  if (start > limit) return;
  for (size_t k = 0; k < count; ++k) {
    uint32_t size = 0;
    body.ReadU32(at + 1 + 4 * k, size);
    // A child holds at least its own header, and never reaches past its parent.
    if (size < 4 || size > limit - start) return;
    visit(PinYinTreeExtent(start, start + size));
    start += size;
  }
}

// The walks call these for every node they visit; defined here so that the
// walks in other files can inline them.
inline int CBasePinYinManager::CheckIsLegalSM(int typedSM, int treeSM, int typedYM) const {
  if (g_bUseFirstLetterJianPin && typedYM == 100) {
    if (typedSM == 34 && (treeSM == 34 || treeSM == 35)) return 1;
    if (typedSM == 28 && (treeSM == 28 || treeSM == 29)) return 1;
    if (typedSM == 7 && (treeSM == 7 || treeSM == 8)) return 1;
  }
  return SolSingleton<CPinYinManager>::Singleton()->CheckIsLegalFuzzy(typedSM, treeSM) ? 1 : 0;
}

inline bool CBasePinYinManager::Agrees(const CSplitPinYin& typed, const CErgodicPinYin& element,
                                       bool acceptPartial) const {
  if (typed.m_nSMIndex != element.m_nSMIndex &&
      !CheckIsLegalSM(static_cast<int>(typed.m_nSMIndex), static_cast<int>(element.m_nSMIndex),
                      static_cast<int>(typed.m_nYMIndex))) {
    return false;
  }
  if (typed.m_nYMIndex == 100 || typed.m_nYMIndex == element.m_nYMIndex) return true;
  if (acceptPartial && element.m_bPart == 1 && element.m_nYMIndex == 100) return true;
  return SolSingleton<CPinYinManager>::Singleton()->CheckIsLegalFuzzy(static_cast<int>(typed.m_nYMIndex),
                                                                      static_cast<int>(element.m_nYMIndex));
}

inline bool CBasePinYinManager::ReadNode(const CMappedView& body, const PinYinTreeExtent& extent,
                                         PinYinTreeNode& node) {
  if (extent.second > body.size() || extent.first > extent.second || extent.second - extent.first < 4)
    return false;
  node.offset = extent.first;
  node.end = extent.second;
  return body.ReadU8(extent.first, node.flags) && body.ReadU8(extent.first + 1, node.index) &&
         body.ReadU16(extent.first + 2, node.entryCount);
}

inline bool CBasePinYinManager::EnterPath(ErgodicPath& path, const PinYinTreeNode& node, PathUndo& undo) {
  if (node.IsFinal()) {
    if (path.empty()) return false;
    undo.pushed = false;
    undo.saved = path.back();
    path.back().m_bPart = 0;
    path.back().m_nYMIndex = node.index;
    return true;
  }
  if (path.size() >= kMaxTreeDepth) return false;
  undo.pushed = true;
  path.push_back(CErgodicPinYin{1, node.index, 100});
  return true;
}

inline void CBasePinYinManager::LeavePath(ErgodicPath& path, const PathUndo& undo) {
  if (undo.pushed) {
    path.pop_back();
  } else {
    path.back() = undo.saved;
  }
}

inline bool CBasePinYinManager::StillMatching(const SplitPinYinVector& input, const ErgodicPath& path) const {
  const size_t n = input.size();
  const size_t m = path.size();
  if (m == 0) return true;
  // Past the input only the length rule decides; the compared elements are the parent's.
  if (m > n) return n >= 4;
  return Agrees(input[m - 1], path[m - 1], true);
}
