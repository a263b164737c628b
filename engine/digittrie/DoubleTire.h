// The nine-key digit trie. Digit strings typed on the nine-key pad ('2' to '9')
// are matched against pinyin syllables along a trie keyed by digits: a node
// exists for every prefix of the keypad code of a known syllable and carries
// the syllables whose whole code ends there. On top of the trie this object
// cuts a digit string into segments, ranks the cuts, expands them into pinyin
// readings ("xin'ni'guo"), remembers the splits the user chose during one
// composition, and turns pinyin back into keypad digits.
//
// The syllable table and the six fuzzy tables are built in code by Init; the
// trie itself exists only after SetPYFuzzyConfig. Single-threaded: the engine
// calls it on one thread and it takes no lock.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// One row of a syllable table: a pinyin (lower-case letters), whether it is a
// whole syllable or only the beginning of one, and its keypad code.
struct DoubleTireRow {
  std::string m_strPinYin;
  bool m_bComplete = false;
  std::string m_strDigits;
};

// Kinds of a trie value.
enum : uint8_t {
  kTireValuePartial = 0,
  kTireValueComplete = 1,
  kTireValueFuzzy = 2,
};

// One pinyin stored at a trie node.
struct DoubleTireValue {
  uint8_t m_nType = kTireValuePartial;
  std::string m_strPinYin;
};

// One node of the trie; it owns its values and its children.
struct DoubleTireNode {
  static constexpr int kValueSlots = 10;
  static constexpr int kChildSlots = 8;

  uint8_t m_bHasValue = 0;
  uint8_t m_nValueCount = 0;
  // The node one digit up; set only once this node holds a value, so a set
  // link marks a valued node. Not owned.
  DoubleTireNode* m_pParent = nullptr;
  // Slots 0 .. m_nValueCount - 1 in the order the values were added.
  std::array<std::unique_ptr<DoubleTireValue>, kValueSlots> m_pValue;
  // Slot i is the child for the digit '2' + i.
  std::array<std::unique_ptr<DoubleTireNode>, kChildSlots> m_pChild;

  // The child for a digit character; null when there is none, and for any
  // character outside '2'-'9', which has no slot.
  DoubleTireNode* Child(char digit) const;
  // The first value, or null on a node without values.
  const DoubleTireValue* FirstValue() const;
  // Drops every value and every child, keeping the parent link.
  void Clear();
};

class DoubleTire {
 public:
  // The seven row tables, for read access.
  enum class Table { kNormal, kRL, kFH, kCHC, kSHS, kZHZ, kUanUang };

  DoubleTire();
  ~DoubleTire();
  DoubleTire(const DoubleTire&) = delete;
  DoubleTire& operator=(const DoubleTire&) = delete;

  // Fills the keypad map, the syllable table and the fuzzy tables; builds no node.
  void Init();
  void Init9GMap();
  void InitCorrectFH();
  void InitCorrectRL();
  void InitCorrectCHC();
  void InitCorrectSHS();
  void InitCorrectZHZ();
  void InitCorrectUanUang();

  // Flags in the order f/h, r/l, c/ch, s/sh, z/zh, uan/uang; always rebuilds the trie.
  void SetPYFuzzyConfig(bool fuzzyFH, bool fuzzyRL, bool fuzzyCHC, bool fuzzySHS, bool fuzzyZHZ,
                        bool fuzzyUanUang);
  // Rebuilds the trie from the syllable table and the switched-on fuzzy tables.
  void ResetTire();
  // Inserts every row of `table`; values take the row's kind when `isNormal`,
  // else the fuzzy kind. Rows with a byte outside '2'-'9' in their digits are
  // skipped, and so is a value beyond the ten slots of a node.
  void InitNormalTire(const std::vector<DoubleTireRow>& table, bool isNormal);
  // Node of the longest prefix of `digits` along which every node holds values:
  // the node of the whole string when it has values, the root when even the
  // first digit has none, null for an empty string.
  const DoubleTireNode* GetDoubleTrie(const std::string& digits) const;

  // Appends to `out` the ranked pinyin readings of `digits`, syllables joined
  // by "'". Anything but a non-empty string of '2'-'9' yields nothing.
  void QueryNum(std::string digits, std::vector<std::string>& out, bool keepAll);
  // The candidate cuts of `rest`, filtered by the ranking rules. Returns 1.
  int QuerySplit(const std::string& rest, std::vector<std::string>& splits, bool committed) const;
  // Every cut of `s` into at most `depth` segments along trie paths. Returns 1.
  int RuleOneSplitThree(const std::string& s, std::vector<std::string>& out, int depth) const;
  void RuleOne(std::vector<std::string>& splits) const;
  void RuleTwo(std::vector<std::string>& splits, bool strict) const;
  void RuleThree(std::vector<std::string>& splits, bool keepAll) const;
  void RuleFour(std::vector<std::string>& splits) const;
  // Population standard deviation of the segment lengths of a split.
  double CountSqrt(std::string split) const;
  // Higher for fewer segments and for segments that are whole syllables.
  int32_t CalculateComplete(std::string split) const;

  // Expands `splits` into readings appended to `out`, then orders and thins `out`.
  void GetPyVector(const std::vector<std::string>& splits, std::vector<std::string>& out, bool useRemembered);
  // For a four-letter partial segment, the two two-letter syllables its digits
  // also spell, run together; empty when there is none.
  std::string GetNormalSplit(std::string segment) const;
  // Remembers a chosen split (syllables joined by "'"); a digit code already
  // remembered keeps its first pinyin.
  void Save9GSpilt(std::string pinyin);
  // Forgets every remembered split.
  void Clear();
  // The digit character of the key that carries `letter`; 0 for anything but a-z.
  char Get9GNumByChar(char letter) const;
  // Keypad digits of every byte of `pinyin`; "'" becomes "_", or nothing when
  // `drop` is set; a byte outside a-z gives the byte 0.
  std::string Get9GCodeByPinYin(const std::string& pinyin, bool drop) const;

  // Where the per-expansion diagnostic line goes (standard output by default);
  // null silences it.
  void SetDiagnosticStream(std::ostream* stream) { m_pDiagnostic = stream; }

  // Read access for the owner and for checks.
  const DoubleTireNode* GetRoot() const { return m_pRoot.get(); }
  const std::vector<DoubleTireRow>& GetTable(Table table) const;
  const std::map<char, char>& Get9GMap() const { return *m_p9GMap; }
  const std::map<std::string, std::string>& Get9GSplitMap() const { return *m_p9GSplitMap; }

 private:
  bool m_bFuzzyRL = false;
  bool m_bFuzzyFH = false;
  bool m_bFuzzyCHC = false;
  bool m_bFuzzySHS = false;
  bool m_bFuzzyZHZ = false;
  bool m_bFuzzyUanUang = false;
  std::unique_ptr<DoubleTireNode> m_pRoot;
  std::unique_ptr<std::map<char, char>> m_p9GMap;
  std::unique_ptr<std::vector<DoubleTireRow>> m_pNormalTable;
  std::unique_ptr<std::vector<DoubleTireRow>> m_pCorrectRL;
  std::unique_ptr<std::vector<DoubleTireRow>> m_pCorrectFH;
  std::unique_ptr<std::vector<DoubleTireRow>> m_pCorrectCHC;
  std::unique_ptr<std::vector<DoubleTireRow>> m_pCorrectSHS;
  std::unique_ptr<std::vector<DoubleTireRow>> m_pCorrectZHZ;
  std::unique_ptr<std::vector<DoubleTireRow>> m_pCorrectUanUang;
  std::unique_ptr<std::map<std::string, std::string>> m_p9GSplitMap;
  std::ostream* m_pDiagnostic;
  // Nesting of QueryNum (a remembered split reads its rest with a nested call)
  // and the nested reads made so far by the outermost call.
  int m_nQueryDepth = 0;
  int m_nRememberedReads = 0;
};
