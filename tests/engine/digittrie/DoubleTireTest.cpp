// The digit trie object: keypad codes, the row tables and the trie built from them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/digittrie/DoubleTire.h"

namespace {

// The telephone keypad, written out independently of the engine's map.
std::string KeypadCode(const std::string& letters) {
  // One keypad digit per letter a to z, indexed by c - 'a'. Any other byte becomes '?', so a row
  // with a non-letter in its pinyin would fail the comparison in the table test.
  static const std::string kDigits = "22233344455566677778889999";
  std::string code;
  for (char c : letters) {
    code.push_back(c >= 'a' && c <= 'z' ? kDigits[c - 'a'] : '?');
  }
  return code;
}

struct NodeValue {
  std::string pinyin;
  int kind;
  bool operator==(const NodeValue&) const = default;
};

std::ostream& operator<<(std::ostream& os, const NodeValue& v) {
  return os << v.pinyin << "(" << v.kind << ")";
}

// Copies the node's first m_nValueCount values. A null node gives an empty list, so a lookup that
// finds nothing compares equal to {}.
std::vector<NodeValue> ValuesOf(const DoubleTireNode* node) {
  std::vector<NodeValue> values;
  if (node == nullptr) {
    return values;
  }
  for (int i = 0; i < node->m_nValueCount; ++i) {
    values.push_back({node->m_pValue[i]->m_strPinYin, node->m_pValue[i]->m_nType});
  }
  return values;
}

struct TrieShape {
  int nodes = 0;
  int valuedNodes = 0;
  int mostValues = 0;
  int depth = 0;
};

// Recurses over non-null children only. depth counts edges from the root, so the root's children
// are at depth 1, and the root itself never adds to nodes.
void Measure(const DoubleTireNode& node, int depth, TrieShape& shape) {
  for (const auto& child : node.m_pChild) {
    if (child == nullptr) {
      continue;
    }
    ++shape.nodes;
    shape.valuedNodes += child->m_nValueCount > 0 ? 1 : 0;
    shape.mostValues = std::max<int>(shape.mostValues, child->m_nValueCount);
    shape.depth = std::max(shape.depth, depth + 1);
    // A set parent link marks exactly the nodes that hold values.
    EXPECT_EQ(child->m_pParent != nullptr, child->m_nValueCount > 0);
    if (child->m_pParent != nullptr) {
      EXPECT_EQ(child->m_pParent, &node);
    }
    Measure(*child, depth + 1, shape);
  }
}

TrieShape Measure(const DoubleTire& trie) {
  TrieShape shape;
  Measure(*trie.GetRoot(), 0, shape);
  return shape;
}

// The all-off SetPYFuzzyConfig call is what builds nodes; Init alone builds none. Every BuiltTire
// test therefore starts from the 249-node normal trie.
class BuiltTire : public ::testing::Test {
 protected:
  void SetUp() override {
    trie.Init();
    trie.SetPYFuzzyConfig(false, false, false, false, false, false);
  }
  DoubleTire trie;
};

// Short names for the three value kinds used in the expected NodeValue lists.
constexpr int P = kTireValuePartial;
constexpr int C = kTireValueComplete;
constexpr int F = kTireValueFuzzy;

// Trace "zhuang'xi": z9 h4 u8 a2 n6 g4, the apostrophe becomes '_', then x9 i4, giving 948264_94.
// With drop set, the apostrophe vanishes instead.
TEST(DoubleTireCode, PinyinToDigits) {
  DoubleTire trie;
  trie.Init();
  struct Case {
    std::string pinyin;
    bool drop;
    std::string code;
  };
  const Case cases[] = {
      {"zhuang'xi", false, "948264_94"},
      {"zhuang'xi", true, "94826494"},
      {"", false, ""},
      {"", true, ""},
      {"'", false, "_"},
      {"'", true, ""},
      {"lv", false, "58"},
      {"a", true, "2"},
      {"abcdefghijklmnopqrstuvwxyz", true, KeypadCode("abcdefghijklmnopqrstuvwxyz")},
      // Bytes outside a-z keep their place as the byte 0.
      {"A1 b", false,
       std::string("\0\0\0"
                   "2",
                   4)},
      {"x'Y", true, std::string("9\0", 2)},
  };
  // In "x'Y" with drop set, only the apostrophe is removed; Y still keeps its place as the byte 0.
  for (const Case& c : cases) {
    EXPECT_EQ(trie.Get9GCodeByPinYin(c.pinyin, c.drop), c.code) << c.pinyin << " drop=" << c.drop;
  }
}

TEST(DoubleTireCode, DigitOfLetter) {
  DoubleTire trie;
  EXPECT_EQ(trie.Get9GNumByChar('a'), 0) << "the keypad map is empty before Init";
  trie.Init();
  // Only lowercase letters have digits; uppercase, the apostrophe, digits and NUL all give 0.
  const std::pair<char, char> cases[] = {{'a', '2'}, {'s', '7'}, {'v', '8'}, {'z', '9'},
                                         {'A', 0},   {'\'', 0},  {'2', 0},   {'\0', 0}};
  for (const auto& [letter, digit] : cases) {
    EXPECT_EQ(trie.Get9GNumByChar(letter), digit) << letter;
  }
}

TEST(DoubleTireObject, ConstructedObjectIsEmpty) {
  DoubleTire trie;
  EXPECT_TRUE(trie.Get9GMap().empty());
  EXPECT_TRUE(trie.Get9GSplitMap().empty());
  for (auto table :
       {DoubleTire::Table::kNormal, DoubleTire::Table::kRL, DoubleTire::Table::kFH, DoubleTire::Table::kCHC,
        DoubleTire::Table::kSHS, DoubleTire::Table::kZHZ, DoubleTire::Table::kUanUang}) {
    EXPECT_TRUE(trie.GetTable(table).empty());
  }
  EXPECT_EQ(trie.GetRoot()->m_nValueCount, 0);
  EXPECT_EQ(Measure(trie).nodes, 0);
  // Lookups on an unbuilt trie find nothing but the root.
  EXPECT_EQ(trie.GetDoubleTrie("2"), trie.GetRoot());
}

TEST(DoubleTireObject, InitFillsTablesButBuildsNoNode) {
  DoubleTire trie;
  trie.Init();
  EXPECT_EQ(trie.Get9GMap().size(), 26u);
  // All seven tables are filled by Init, yet Measure below still finds no node.
  const std::pair<DoubleTire::Table, size_t> sizes[] = {
      {DoubleTire::Table::kNormal, 491}, {DoubleTire::Table::kFH, 12}, {DoubleTire::Table::kRL, 11},
      {DoubleTire::Table::kCHC, 2},      {DoubleTire::Table::kSHS, 2}, {DoubleTire::Table::kZHZ, 2},
      {DoubleTire::Table::kUanUang, 3}};
  for (const auto& [table, size] : sizes) {
    EXPECT_EQ(trie.GetTable(table).size(), size) << static_cast<int>(table);
  }
  EXPECT_EQ(Measure(trie).nodes, 0);
}

TEST(DoubleTireTables, EveryRowCarriesTheKeypadCodeOfItsPinyin) {
  DoubleTire trie;
  trie.Init();
  for (auto table :
       {DoubleTire::Table::kNormal, DoubleTire::Table::kRL, DoubleTire::Table::kFH, DoubleTire::Table::kCHC,
        DoubleTire::Table::kSHS, DoubleTire::Table::kZHZ, DoubleTire::Table::kUanUang}) {
    // Each row's stored digits must equal the independent keypad spelling of its pinyin.
    for (const DoubleTireRow& row : trie.GetTable(table)) {
      EXPECT_EQ(row.m_strDigits, KeypadCode(row.m_strPinYin)) << row.m_strPinYin;
    }
  }
}

TEST(DoubleTireTables, SyllableTableBlocks) {
  DoubleTire trie;
  trie.Init();
  const auto& rows = trie.GetTable(DoubleTire::Table::kNormal);
  ASSERT_EQ(rows.size(), 491u);
  std::set<std::string> seen;
  int complete = 0;
  for (const DoubleTireRow& row : rows) {
    // set::insert reports false on a repeat, so each pinyin appears once and is at most six
    // letters long.
    EXPECT_TRUE(seen.insert(row.m_strPinYin).second) << row.m_strPinYin << " twice";
    EXPECT_LE(row.m_strPinYin.size(), 6u);
    complete += row.m_bComplete ? 1 : 0;
  }
  // "a", then 20 lone initials, 410 syllables, 60 beginnings of syllables of
  // which only "con" reads as a whole syllable.
  EXPECT_EQ(complete, 412);
  const std::pair<size_t, std::string> anchors[] = {{0, "a"},     {1, "b"},    {20, "z"},    {21, "ai"},
                                                    {430, "zuo"}, {431, "ch"}, {437, "con"}, {490, "zua"}};
  for (const auto& [index, pinyin] : anchors) {
    EXPECT_EQ(rows[index].m_strPinYin, pinyin) << index;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows 0 and 21 to 430 are whole syllables, plus "con" at 437. That is 1 + 410 + 1 = 412. The
    // lone initials (1 to 20) and the other beginnings (431 to 490) are not.
    const bool expected = i == 0 || (i >= 21 && i <= 430) || rows[i].m_strPinYin == "con";
    EXPECT_EQ(rows[i].m_bComplete, expected) << rows[i].m_strPinYin;
  }
}

TEST_F(BuiltTire, ShapeOfTheNormalTrie) {
  const TrieShape shape = Measure(trie);
  // Every node holds a value, so the normal trie has no empty step on any path. Depth 6 matches
  // the six-letter row limit.
  EXPECT_EQ(shape.nodes, 249);
  EXPECT_EQ(shape.valuedNodes, 249);
  EXPECT_EQ(shape.mostValues, 6);
  EXPECT_EQ(shape.depth, 6);
}

TEST_F(BuiltTire, NodeValuesFollowTableOrder) {
  struct Case {
    std::string digits;
    std::vector<NodeValue> values;
  };
  const Case cases[] = {
      {"2", {{"a", C}, {"b", P}, {"c", P}}},
      {"3", {{"d", P}, {"f", P}, {"e", C}}},
      {"4", {{"g", P}, {"h", P}}},
      {"5", {{"j", P}, {"k", P}, {"l", P}}},
      {"6", {{"m", P}, {"n", P}, {"o", C}}},
      {"7", {{"p", P}, {"q", P}, {"r", P}, {"s", P}}},
      {"8", {{"t", P}}},
      {"9", {{"w", P}, {"x", P}, {"y", P}, {"z", P}}},
      {"26", {{"an", C}, {"ao", C}, {"bo", C}, {"co", P}}},
      {"246", {{"bin", C}, {"cho", P}}},
      {"74", {{"pi", C}, {"qi", C}, {"ri", C}, {"si", C}, {"sh", P}}},
      {"24", {{"ai", C}, {"bi", C}, {"ci", C}, {"ch", P}}},
      {"42", {{"ha", C}, {"ga", C}}},
      {"426", {{"hao", C}, {"gao", C}, {"gan", C}, {"han", C}}},
      {"7426", {{"pian", C}, {"piao", C}, {"qian", C}, {"qiao", C}, {"shan", C}, {"shao", C}}},
      {"726", {{"pan", C}, {"pao", C}, {"ran", C}, {"rao", C}, {"san", C}, {"sao", C}}},
      {"948264", {{"zhuang", C}}},
      {"74264", {{"qiang", C}, {"shang", C}}},
      // Lookups stop at the longest prefix whose nodes hold values.
      {"2222", {{"ba", C}, {"ca", C}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValuesOf(trie.GetDoubleTrie(c.digits)), c.values) << c.digits;
  }
  // An empty digit string gives null, unlike "2" on an unbuilt trie, which gives the root.
  EXPECT_EQ(trie.GetDoubleTrie(""), nullptr);
}

TEST_F(BuiltTire, FuzzySwitchesAddTheirRowsAfterTheNormalOnes) {
  struct Case {
    const char* name;
    bool fh, rl, chc, shs, zhz, uanUang;
    std::string digits;
    std::vector<NodeValue> values;
  };
  const Case cases[] = {
      {"f/h", true, false, false, false, false, false, "3664", {{"dong", C}, {"fong", F}}},
      {"f/h", true, false, false, false, false, false, "33", {{"de", C}, {"fe", F}}},
      // The second flag is r/l although the switches are stored r/l first.
      {"r/l",
       false,
       true,
       false,
       false,
       false,
       false,
       "7426",
       {{"pian", C},
        {"piao", C},
        {"qian", C},
        {"qiao", C},
        {"shan", C},
        {"shao", C},
        {"rian", F},
        {"riao", F}}},
      {"r/l", false, true, false, false, false, false, "3664", {{"dong", C}}},
      {"c/ch", false, false, true, false, false, false, "2824", {{"cuai", F}}},
      {"s/sh", false, false, false, true, false, false, "7824", {{"suai", F}}},
      {"z/zh + uan/uang", false, false, false, false, true, true, "98264", {{"zuang", F}, {"zuang", F}}},
  };
  for (const Case& c : cases) {
    // Each call replaces the previous switches and rebuilds, so cases do not build on each other.
    // Enabled rows follow the normal ones at a node and carry kind F.
    trie.SetPYFuzzyConfig(c.fh, c.rl, c.chc, c.shs, c.zhz, c.uanUang);
    EXPECT_EQ(ValuesOf(trie.GetDoubleTrie(c.digits)), c.values) << c.name << " " << c.digits;
  }
}

TEST_F(BuiltTire, EverySwitchOn) {
  trie.SetPYFuzzyConfig(true, true, true, true, true, true);
  const TrieShape shape = Measure(trie);
  // All switches on add 11 nodes to the 249, and 7426 can then hold 8 values (6 normal plus rian
  // and riao).
  EXPECT_EQ(shape.nodes, 260);
  EXPECT_EQ(shape.mostValues, 8);
  // 44 lies on the way to "hia" and "hiao" but holds nothing, so the lookup of
  // 4426 stops at 4.
  EXPECT_EQ(ValuesOf(trie.GetDoubleTrie("4426")), (std::vector<NodeValue>{{"g", P}, {"h", P}}));
}

TEST_F(BuiltTire, RebuildStartsFromAnEmptyRoot) {
  trie.SetPYFuzzyConfig(true, false, false, false, false, false);
  trie.SetPYFuzzyConfig(true, false, false, false, false, false);
  // Setting the same switch twice gives dong and fong once each, not twice, so each call starts
  // from an empty root.
  EXPECT_EQ(ValuesOf(trie.GetDoubleTrie("3664")), (std::vector<NodeValue>{{"dong", C}, {"fong", F}}));
  EXPECT_EQ(Measure(trie).nodes, 254) << "the f/h rows add 3824, 38264, 44, 442 and 4426";

  trie.SetPYFuzzyConfig(false, false, false, false, false, false);
  EXPECT_EQ(ValuesOf(trie.GetDoubleTrie("3664")), (std::vector<NodeValue>{{"dong", C}}));
  EXPECT_EQ(ValuesOf(trie.GetDoubleTrie("33")), (std::vector<NodeValue>{{"de", C}}));
  EXPECT_EQ(Measure(trie).nodes, 249);
  EXPECT_EQ(trie.GetTable(DoubleTire::Table::kFH).size(), 12u) << "a rebuild leaves the tables alone";
}

// Digits outside '2'-'9' have no child slot: they must never index one.
TEST_F(BuiltTire, DigitsWithoutSlotsAreRejected) {
  // A lookup stops at the first digit with no slot: "2:" returns node 2 and "81" returns node 8. A
  // leading bad digit gives no values.
  const std::pair<std::string, std::vector<NodeValue>> lookups[] = {
      {"1", {}}, {"0", {}}, {"*", {}}, {":", {}}, {"2:", {{"a", C}, {"b", P}, {"c", P}}}, {"81", {{"t", P}}},
  };
  for (const auto& [digits, values] : lookups) {
    EXPECT_EQ(ValuesOf(trie.GetDoubleTrie(digits)), values) << digits;
  }

  const std::vector<DoubleTireRow> odd = {
      {"x", true, "1"}, {"y", true, "20"}, {"z", true, ":"}, {"w", true, std::string("2\xff", 2)}};
  // Each odd row has a digit outside '2' to '9'. Even "20" adds nothing, not even to node 2, which
  // keeps its three values.
  trie.InitNormalTire(odd, true);
  EXPECT_EQ(Measure(trie).nodes, 249) << "rows that cannot be typed are skipped";
  EXPECT_EQ(ValuesOf(trie.GetDoubleTrie("2")).size(), 3u);
}

TEST_F(BuiltTire, NodeKeepsAtMostTenValues) {
  std::vector<DoubleTireRow> many;
  for (int i = 0; i < 12; ++i) {
    many.push_back({"x" + std::to_string(i), true, "22"});
  }
  // Node 22 already holds ba and ca, so only x0 to x7 fit into the ten slots. These rows, added
  // with false, come out as kind F.
  trie.InitNormalTire(many, false);
  const std::vector<NodeValue> values = ValuesOf(trie.GetDoubleTrie("22"));
  ASSERT_EQ(values.size(), 10u);
  EXPECT_EQ(values[0], (NodeValue{"ba", C}));
  EXPECT_EQ(values[9], (NodeValue{"x7", F})) << "values past the last slot are dropped";
}

}  // namespace
