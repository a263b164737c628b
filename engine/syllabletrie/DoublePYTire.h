// The letter trie of the 26-key pinyin keyboard. It holds every syllable (and
// every beginning of one) that the letter keyboard accepts, plus correction
// keys for common typing slips and, while their switch is on, fuzzy spellings.
// It cuts typed letter codes into ranked "_"-joined splits (QueryNum) and maps
// one segment of a split to the syllable it stands for (GetCorrectPY).
//
// The tables are filled once by Init; the trie itself is built by
// SetPYFuzzyConfig and rebuilt whole on every later call. Single-threaded.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One node of the letter trie. Children are indexed by the letter's distance
// from 'a'; the trie knows the lower-case letters a to z only.
struct DoublePYTireNode {
  // 1 when an entry of the syllable list or a correction key ends here.
  uint8_t m_bEnd = 0;
  // 1 on every node of a syllable-list path and on the end node of a correction
  // key; 0 on nodes that exist only inside a correction key.
  uint8_t m_bRealPrefix = 1;
  DoublePYTireNode* m_pParent = nullptr;  // not owning; null on the root
  // Letters from the root down to here on a syllable path; the syllable it
  // stands for on the end node of a correction key; empty otherwise.
  std::string m_strText;
  std::array<std::unique_ptr<DoublePYTireNode>, 26> m_pChild;

  // The child for byte `c`, or null when `c` is not a lower-case letter.
  DoublePYTireNode* Child(char c) const { return c >= 'a' && c <= 'z' ? m_pChild[c - 'a'].get() : nullptr; }
};

class DoublePYTire {
 public:
  // Key: the mistyped or fuzzy form; value: the syllable it stands for.
  using CorrectMap = std::map<std::string, std::string>;

  // The twelve correction maps, in the order they are held.
  enum CorrectTable {
    kCorrectGN,
    kCorrectMG,
    kCorrectIOU,
    kCorrectUEI,
    kCorrectUEN,
    kCorrectUV,
    kCorrectRL,
    kCorrectFH,
    kCorrectCHC,
    kCorrectSHS,
    kCorrectZHZ,
    kCorrectUanUang,
    kCorrectTableCount
  };

  DoublePYTire();
  ~DoublePYTire();
  DoublePYTire(const DoublePYTire&) = delete;
  DoublePYTire& operator=(const DoublePYTire&) = delete;

  // Fills the syllable list and the twelve correction maps; builds no trie.
  void Init();
  // Arguments in the order f/h, r/l, c/ch, s/sh, z/zh, uan/uang. Stores the
  // switches and rebuilds the trie.
  void SetPYFuzzyConfig(bool bFH, bool bRL, bool bCHC, bool bSHS, bool bZHZ, bool bUanUang);
  // Rebuilds the trie from the syllable list, the six typo maps and the fuzzy
  // maps whose switch is on.
  void ResetTire();
  // Inserts entries of the syllable list (text of a node = its letters).
  void InitTire(const std::vector<std::string>& entries);
  // Inserts correction keys (text of a key's end node = the key's value).
  void InitTire(const CorrectMap& corrections);

  // The syllable that one segment stands for: itself for a syllable-list entry,
  // the value of a correction key, else the text of the deepest node reached
  // (the argument itself when that text is empty).
  std::string GetCorrectPY(const std::string& py) const;

  // Cuts a typed code (lower-case letters and apostrophes) into ranked splits.
  // On success `result` is replaced by up to three splits when one pass covers
  // the code, else by the single split built one first segment per pass. An
  // empty code, a code of apostrophes only, or any other character leaves
  // `result` untouched.
  void QueryNum(std::string text, std::vector<std::string>& result) const;
  // One pass: the ranked splits (at most three) of at most three segments of
  // `text`. False when the text holds a character the segmentation rejects.
  bool QuerySplit(std::string& text, std::vector<std::string>& splits, bool bPassed) const;
  // Appends every split of `text` into at most `budget` segments along the trie.
  bool RuleOneSplitThree(std::string& text, std::vector<std::string>& splits, int budget) const;

  // Ranking rules of a pass, each in place.
  static void RuleOne(std::vector<std::string>& splits);
  static void RuleTwo(std::vector<std::string>& splits, bool bFewestOnly);
  static void RuleThree(std::vector<std::string>& splits);
  // True when the text holds one of "ian", "uan", "iao", "uai", "iou", "ue", "ie".
  static bool IsContainSplit(const std::string& split);
  // True when the split has a one-letter inner segment (other than "e" when
  // `bAllowE`), or a one-letter last segment (other than a, e, o when
  // `bAllowTrailing`).
  static bool IsContainSingle(const std::string& split, bool bAllowTrailing, bool bAllowE);

  // Table builders; each appends its rows to its own table.
  void InitCorrectGN();
  void InitCorrectIOU();
  void InitCorrectMG();
  void InitCorrectUEI();
  void InitCorrectUEN();
  void InitCorrectUV();
  void InitPYVector();
  void InitCorrectFH();
  void InitCorrectRL();
  void InitCorrectCHC();
  void InitCorrectSHS();
  void InitCorrectZHZ();
  void InitCorrectUanUang();

  // Read access for the query layer's diagnostics and for tests.
  const DoublePYTireNode* GetRoot() const { return m_pRoot.get(); }
  const std::vector<std::string>& GetPYVector() const { return m_vPYList; }
  const CorrectMap& GetCorrectMap(CorrectTable table) const { return m_mapCorrect[table]; }

 private:
  void InsertCorrectRows(CorrectTable table, const char* const (*rows)[2], size_t count);
  // The enumeration on a view of the text, so that nested calls copy nothing.
  bool SplitView(std::string_view text, std::vector<std::string>& splits, int budget) const;
  bool CutAfter(std::string_view text, size_t pos, std::vector<std::string>& splits, int budget) const;
  bool QuerySplitView(std::string_view text, std::vector<std::string>& splits, bool bPassed) const;
  // QuerySplitView through the pass memo.
  bool QueryPass(std::string_view text, std::vector<std::string>& splits, bool bPassed) const;
  // Drops the remembered passes; the trie they were read from changed.
  void ForgetPasses();

  std::unique_ptr<DoublePYTireNode> m_pRoot;
  std::vector<std::string> m_vPYList;
  std::array<CorrectMap, kCorrectTableCount> m_mapCorrect;
  // Passes over long apostrophe-separated texts (nine-key readings): each
  // keystroke extends the readings of the one before, whose passes over the
  // same beginning are asked for again. Two generations bound the memory.
  struct PassMemo {
    bool ok = false;
    std::vector<std::string> splits;
  };
  mutable std::unordered_map<std::string, PassMemo> m_passes;
  mutable std::unordered_map<std::string, PassMemo> m_olderPasses;
  bool m_bFuzzyRL = false;
  bool m_bFuzzyFH = false;
  bool m_bFuzzyCHC = false;
  bool m_bFuzzySHS = false;
  bool m_bFuzzyZHZ = false;
  bool m_bFuzzyUanUang = false;
};
