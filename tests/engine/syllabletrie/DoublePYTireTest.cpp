// The letter trie's tables, its shape with and without fuzzy switches, and the
// correction of single segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "engine/syllabletrie/DoublePYTire.h"

namespace {

// Totals over every node below the root. Each flag starts true, and the walk clears it at the
// first node that breaks it.
struct TrieShape {
  int nodes = 0;  // below the root
  int ends = 0;
  int innerOnly = 0;  // real-prefix flag 0
  bool innerOnlyNodesAreTextlessNonEnds = true;
  bool textlessNodesAreInnerOnly = true;
  bool parentsLinked = true;
};

// A recursive walk over all child slots, skipping null ones. It counts nodes, end nodes and nodes
// with m_bRealPrefix false, which must have no text and not be ends. Every textless node must be
// of that kind, and every child's m_pParent must be the node it was reached from.
TrieShape Measure(const DoublePYTire& trie) {
  TrieShape shape;
  std::function<void(const DoublePYTireNode*)> walk = [&](const DoublePYTireNode* node) {
    for (const auto& child : node->m_pChild) {
      if (!child) continue;
      ++shape.nodes;
      if (child->m_bEnd) ++shape.ends;
      if (!child->m_bRealPrefix) {
        ++shape.innerOnly;
        if (!child->m_strText.empty() || child->m_bEnd) shape.innerOnlyNodesAreTextlessNonEnds = false;
      }
      if (child->m_strText.empty() && child->m_bRealPrefix) shape.textlessNodesAreInnerOnly = false;
      if (child->m_pParent != node) shape.parentsLinked = false;
      walk(child.get());
    }
  };
  walk(trie.GetRoot());
  return shape;
}

// Every node as "path:end,real,text", in walk order, to compare two builds.
std::string Dump(const DoublePYTire& trie) {
  // Children are visited in letter order, so two equal dumps mean the same nodes with the same
  // flags and text in the same order. For example, a node at path "zh" with end 0, real 1 and no
  // text dumps as "zh:01".
  std::string out;
  std::function<void(const DoublePYTireNode*, std::string)> walk = [&](const DoublePYTireNode* node,
                                                                       std::string path) {
    for (int i = 0; i < 26; ++i) {
      const auto& child = node->m_pChild[i];
      if (!child) continue;
      const std::string childPath = path + static_cast<char>('a' + i);
      out += childPath + ":" + std::to_string(child->m_bEnd) + std::to_string(child->m_bRealPrefix) +
             child->m_strText + "\n";
      walk(child.get(), childPath);
    }
  };
  walk(trie.GetRoot(), "");
  return out;
}

// SetUp must call SetPYFuzzyConfig: after Init alone the trie holds only its root, as
// HoldsOnlyTheRootUntilConfigured shows.
class DoublePYTireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trie_.Init();
    trie_.SetPYFuzzyConfig(false, false, false, false, false, false);
  }
  DoublePYTire trie_;
};

// 481 entries but 480 distinct, because "yo" appears at 427 and at 429. A second InitPYVector
// doubles the list to 962.
TEST(DoublePYTireTables, SyllableListKeepsOrderAndItsRepeatedEntry) {
  DoublePYTire trie;
  trie.InitPYVector();
  const auto& list = trie.GetPYVector();
  ASSERT_EQ(list.size(), 481u);
  EXPECT_EQ(list[0], "a");
  EXPECT_EQ(list[427], "yo");
  EXPECT_EQ(list[428], "yong");
  EXPECT_EQ(list[429], "yo");
  EXPECT_EQ(list[480], "zuo");
  const std::set<std::string> distinct(list.begin(), list.end());
  EXPECT_EQ(distinct.size(), 480u);
  for (const char* absent : {"i", "u", "v", "b", "zh", "ng"}) EXPECT_FALSE(distinct.count(absent)) << absent;
  for (const char* present : {"a", "e", "o", "er", "jv", "fe", "nve", "yon"}) {
    EXPECT_TRUE(distinct.count(present)) << present;
  }
  // Building twice appends, it does not replace.
  trie.InitPYVector();
  EXPECT_EQ(trie.GetPYVector().size(), 962u);
}

// Every correction value must be a syllable from the list, and only the nine listed keys are
// syllables themselves.
TEST(DoublePYTireTables, CorrectionMapsHoldTheirRowsAndPointAtSyllables) {
  DoublePYTire trie;
  trie.Init();
  const std::set<std::string> syllables(trie.GetPYVector().begin(), trie.GetPYVector().end());
  const struct {
    DoublePYTire::CorrectTable table;
    size_t rows;
  } sizes[] = {
      {DoublePYTire::kCorrectGN, 78},  {DoublePYTire::kCorrectMG, 78},  {DoublePYTire::kCorrectIOU, 7},
      {DoublePYTire::kCorrectUEI, 12}, {DoublePYTire::kCorrectUEN, 17}, {DoublePYTire::kCorrectUV, 16},
      {DoublePYTire::kCorrectRL, 11},  {DoublePYTire::kCorrectFH, 12},  {DoublePYTire::kCorrectCHC, 2},
      {DoublePYTire::kCorrectSHS, 2},  {DoublePYTire::kCorrectZHZ, 2},  {DoublePYTire::kCorrectUanUang, 3},
  };
  std::set<std::string> keysInSyllableList;
  for (const auto& [table, rows] : sizes) {
    const auto& map = trie.GetCorrectMap(table);
    EXPECT_EQ(map.size(), rows) << table;
    for (const auto& [key, value] : map) {
      EXPECT_TRUE(syllables.count(value)) << key << " -> " << value;
      if (syllables.count(key)) keysInSyllableList.insert(key);
    }
  }
  EXPECT_EQ(keysInSyllableList,
            (std::set<std::string>{"fe", "jv", "jve", "qv", "qve", "xv", "xve", "yv", "yve"}));

  // The -gn and -mg rows stand for the same syllables; "ang" and "eng" have none.
  std::set<std::string> gnValues, mgValues;
  // For -gn and -mg keys, the last two letters are swapped for "ng": "bamg" gives "ba" + "ng" =
  // "bang".
  for (const auto& [key, value] : trie.GetCorrectMap(DoublePYTire::kCorrectGN)) {
    EXPECT_EQ(key.substr(0, key.size() - 2) + "ng", value);
    gnValues.insert(value);
  }
  for (const auto& [key, value] : trie.GetCorrectMap(DoublePYTire::kCorrectMG)) {
    EXPECT_EQ(key.substr(0, key.size() - 2) + "ng", value);
    mgValues.insert(value);
  }
  EXPECT_EQ(gnValues, mgValues);
  EXPECT_FALSE(gnValues.count("ang") || gnValues.count("eng"));

  // Keys shared by two fuzzy maps carry the same value in both.
  const auto& uanUang = trie.GetCorrectMap(DoublePYTire::kCorrectUanUang);
  EXPECT_EQ(uanUang.at("zuang"), trie.GetCorrectMap(DoublePYTire::kCorrectZHZ).at("zuang"));
  EXPECT_EQ(uanUang.at("suang"), trie.GetCorrectMap(DoublePYTire::kCorrectSHS).at("suang"));
  EXPECT_EQ(uanUang.at("cuang"), trie.GetCorrectMap(DoublePYTire::kCorrectCHC).at("cuang"));
  EXPECT_EQ(trie.GetCorrectMap(DoublePYTire::kCorrectFH).at("fon"), "hon");
  EXPECT_EQ(trie.GetCorrectMap(DoublePYTire::kCorrectFH).at("hia"), "fia");
}

// With only the root, GetCorrectPY returns its input unchanged, and QueryNum makes every letter
// its own segment: "abcd" becomes "a_b_c_d".
TEST(DoublePYTireTrie, HoldsOnlyTheRootUntilConfigured) {
  DoublePYTire trie;
  trie.Init();
  EXPECT_EQ(Measure(trie).nodes, 0);
  EXPECT_EQ(trie.GetCorrectPY("chuagn"), "chuagn");
  std::vector<std::string> result;
  trie.QueryNum("abcd", result);
  EXPECT_EQ(result, std::vector<std::string>{"a_b_c_d"});
}

// The root has 23 children: no keys start with i, u or v.
TEST_F(DoublePYTireTest, ShapeWithEverySwitchOff) {
  const TrieShape shape = Measure(trie_);
  EXPECT_EQ(shape.nodes, 882);
  EXPECT_EQ(shape.ends, 680);
  EXPECT_EQ(shape.innerOnly, 176);
  EXPECT_TRUE(shape.innerOnlyNodesAreTextlessNonEnds);
  EXPECT_TRUE(shape.textlessNodesAreInnerOnly);
  EXPECT_TRUE(shape.parentsLinked);
  std::string rootLetters;
  for (int i = 0; i < 26; ++i) {
    if (trie_.GetRoot()->m_pChild[i]) rootLetters += static_cast<char>('a' + i);
  }
  EXPECT_EQ(rootLetters, "abcdefghjklmnopqrstwxyz");
}

// With all switches on there are 29 more nodes and 28 more ends. Setting the same switches again
// gives the same dump, and switching them off gives back the plain dump exactly. So each call
// yields the trie for its switches alone, with nothing left over from the previous setting.
TEST_F(DoublePYTireTest, ShapeWithEverySwitchOnAndRebuilds) {
  const std::string plain = Dump(trie_);
  trie_.SetPYFuzzyConfig(true, true, true, true, true, true);
  const TrieShape shape = Measure(trie_);
  EXPECT_EQ(shape.nodes, 911);
  EXPECT_EQ(shape.ends, 708);
  EXPECT_TRUE(shape.innerOnlyNodesAreTextlessNonEnds);
  EXPECT_TRUE(shape.parentsLinked);

  const std::string fuzzy = Dump(trie_);
  trie_.SetPYFuzzyConfig(true, true, true, true, true, true);
  EXPECT_EQ(Dump(trie_), fuzzy);
  trie_.SetPYFuzzyConfig(false, false, false, false, false, false);
  EXPECT_EQ(Dump(trie_), plain);
}

// These cases follow one rule. The walk follows letters until a child is missing, and the result
// is the text of the node where it stops; any unread tail is dropped. If that node has no text,
// the whole segment is kept. So "ag" stops at "a" and gives "a", "i" stops at the root and stays
// "i", and "cuang" stops at "cuan".
TEST_F(DoublePYTireTest, CorrectsSegmentsWithEverySwitchOff) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"chuagn", "chuang"},
      {"bamg", "bang"},
      {"jiou", "jiu"},
      {"duei", "dui"},
      {"duen", "dun"},
      {"jvan", "juan"},
      {"jv", "ju"},
      {"qve", "que"},
      {"zh", "zh"},
      {"xian", "xian"},
      {"lve", "lv"},
      {"ng", "n"},
      {"ag", "a"},
      {"i", "i"},
      {"iou", "iou"},
      {"cuang", "cuan"},
      {"fe", "fe"},
      {"yv", "yu"},
      {"zhuamg", "zhuang"},
      // A walk that ends inside a correction key has no syllable: the segment stays.
      {"due", "due"},
      {"chuag", "chuag"},
      // Bytes outside a to z stop the walk like a missing child.
      {"zh1", "zh"},
      {"Zh", "Zh"},
      {"a\xff", "a"},
  };
  for (const auto& [py, corrected] : cases) EXPECT_EQ(trie_.GetCorrectPY(py), corrected) << py;
}

// Each case turns on only the switches it lists, and a switch brings only its own map. With f/h
// on, "fe" becomes "he", while with r/l on it stays "fe". "cuang" under f/h alone gives "cuan",
// the same as with every switch off.
TEST_F(DoublePYTireTest, FuzzySwitchesAddTheirMapsOnly) {
  struct Case {
    bool fh, rl, chc, shs, zhz, uanUang;
    const char* py;
    const char* corrected;
  };
  const Case cases[] = {
      {false, false, true, false, false, false, "cuang", "chuang"},
      {false, false, false, false, false, true, "cuang", "chuang"},
      {false, false, false, false, false, true, "zuang", "zhuang"},
      {false, false, false, true, false, false, "suai", "shuai"},
      {false, false, false, false, true, false, "zuai", "zhuai"},
      {true, false, false, false, false, false, "fe", "he"},
      {true, false, false, false, false, false, "fuang", "huang"},
      {true, false, false, false, false, false, "hiao", "fiao"},
      {true, false, false, false, false, false, "cuang", "cuan"},
      {false, true, false, false, false, false, "rin", "lin"},
      {false, true, false, false, false, false, "lui", "rui"},
      {false, true, false, false, false, false, "fe", "fe"},
  };
  for (const Case& c : cases) {
    trie_.SetPYFuzzyConfig(c.fh, c.rl, c.chc, c.shs, c.zhz, c.uanUang);
    EXPECT_EQ(trie_.GetCorrectPY(c.py), c.corrected) << c.py;
  }
  // With every switch off, "rin" stops at the "ri" node, since "rin" is only a key in the r/l map.
  trie_.SetPYFuzzyConfig(false, false, false, false, false, false);
  EXPECT_EQ(trie_.GetCorrectPY("cuang"), "cuan");
  EXPECT_EQ(trie_.GetCorrectPY("rin"), "ri");
}

}  // namespace
