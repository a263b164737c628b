// The association dictionary "lx.dat": a trie of phrases over UCS-2
// characters, some of whose nodes carry a weight. Given the UCS-2LE bytes of
// a committed text, it returns the full text of every weighted phrase below
// that text's node, heaviest first.
//
// Layout, little-endian, offsets counted from the file's first byte:
//   16: reserved (4), 20: first-level count N1 (i32), 24: N1 entries of 5 bytes
//       (low byte of a first character, i32 offset of its second-level table)
//   second-level table: count N2 (i32), N2 entries of 5 bytes (high byte,
//       i32 offset of that first character's node)
//   node: character (u16), flags (u8: 1 children, 2 next sibling, 4 weight),
//       [weight (u16)], reserved (2), [child skip S (u8): the first child
//       begins S bytes after this byte], [next sibling offset (i32)]
// Every field is read through a bounds-checked view, and every walk is
// limited to as many steps as the file could hold nodes, so a damaged file
// (offsets outside the mapping, loops) yields nothing instead of a crash.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/BaseTable.h"

// UCS-2LE text as bytes, two per character, no terminator.
using LXBytes = std::vector<unsigned char>;
using LXWeightedText = std::pair<uint16_t, LXBytes>;

class CLianXiangDataManager : public CBaseTable {
 public:
  // Keys longer than this many bytes (10 characters) are not answered.
  static constexpr size_t kMaxKeyBytes = 20;

  CLianXiangDataManager();
  ~CLianXiangDataManager() override;

  // Maps folder + "lx.dat" (`folder` ends in a path separator); 1 when mapped.
  int Init(const char* folder);
  bool IsLoaded() const { return m_bLoaded; }
  // True while the mapped file is the one at its path. No candidate points
  // into this mapping, so a new Init may simply replace it.
  bool MapsInstalledFiles() const;

  // Appends to `out` the full texts of the continuations of `key`, heaviest
  // first; 1 when the key's node was found and the key is at most
  // kMaxKeyBytes long, else 0.
  int QueryLX(const LXBytes* key, std::vector<LXBytes>& out);
  // Address of the key's node inside the mapping, or null.
  const unsigned char* FindPos(const LXBytes& key);
  // Address of the node where `rest` ends, searching from the node at
  // `nodeOffset`; `matched` (the characters before it) does not affect the result.
  const unsigned char* FindLXPos(const LXBytes& matched, const LXBytes& rest, size_t nodeOffset);
  // Appends the weighted phrases below `node` (whose preceding text is
  // `text`) to `result`; 0 when `node` is null or not a node of the mapping.
  // The key's own node (recognised by `text` being shorter than the last key
  // looked up) contributes no phrase of its own and none of its siblings.
  int FindLX(const LXBytes& text, const unsigned char* node, std::vector<LXWeightedText>& result);

  static bool my_comp(const LXWeightedText& a, const LXWeightedText& b) { return a.first > b.first; }
  static bool IsEqualVector(const LXBytes& a, const LXBytes& b) { return a == b; }

 private:
  // The problem the checks find in the body ("" for none).
  static std::string TablesProblem(const CMappedView& body);

  struct Node {
    uint16_t character = 0;
    bool hasWeight = false;
    uint16_t weight = 0;
    size_t firstChild = 0;   // 0: none
    size_t nextSibling = 0;  // 0: none
  };
  bool ReadNode(size_t offset, Node& node) const;
  // Upper bound of the steps a walk may take: no sound file holds more nodes.
  size_t StepBudget() const { return m_file.View().size() / 5 + 1; }

  CMappedFile m_file;
  std::string m_szPath;
  bool m_bLoaded = false;
  const unsigned char* m_pLastPos = nullptr;
  std::unique_ptr<LXBytes> m_pLastKey;
};
