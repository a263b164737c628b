// Cutting typed letter codes into ranked splits: the known results, rejection
// of foreign characters, odd apostrophe runs, and the guarantees that every
// query ends with well-formed splits.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/syllabletrie/DoublePYTire.h"

namespace {

using Splits = std::vector<std::string>;

class LetterSegmentationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trie_.Init();
    trie_.SetPYFuzzyConfig(false, false, false, false, false, false);
  }
  Splits Query(const std::string& code) const {
    Splits result;
    trie_.QueryNum(code, result);
    return result;
  }
  DoublePYTire trie_;
};

// A split that the pinyin layer can use: non-empty segments of lower-case letters.
bool WellFormed(const std::string& split) {
  if (split.empty() || split.front() == '_' || split.back() == '_') return false;
  if (split.find("__") != std::string::npos) return false;
  for (char c : split) {
    if (c != '_' && (c < 'a' || c > 'z')) return false;
  }
  return true;
}

std::string WithoutChar(std::string text, char c) {
  std::erase(text, c);
  return text;
}

TEST_F(LetterSegmentationTest, KnownCodes) {
  const std::pair<std::string, Splits> cases[] = {
      {"a", {"a"}},
      {"o", {"o"}},
      {"e", {"e"}},
      {"er", {"er"}},
      {"ou", {"ou"}},
      {"zh", {"zh"}},
      {"xian", {"xian", "xi_an"}},
      {"xi'an", {"xi_an"}},
      {"jvan", {"jvan", "jv_an"}},
      {"duei", {"duei", "du_ei"}},
      {"nihao", {"ni_hao"}},
      {"fangan", {"fan_gan", "fang_an"}},
      {"tiananmen", {"tia_nan_men", "tian_an_men"}},
      {"zhuangui", {"zhuan_gui", "zhu_an_gui"}},
      {"guanga", {"guan_ga", "guang_a", "gu_ang_a"}},
      {"ai", {"ai"}},
      {"ani", {"a_ni"}},
      {"an", {"an"}},
      {"ang", {"ang"}},
      {"ao", {"ao", "a_o"}},
      {"'ao", {"ao"}},
      {"bien", {"bi_en"}},
      {"bianb", {"bian_b"}},
      {"bagn", {"bagn"}},
      {"chuag", {"chua_g"}},
      {"due", {"du_e"}},
      {"zhuagn'a", {"zhuagn_a"}},
      {"iii", {"i_i_i"}},
      {"ng", {"n_g"}},
      {"abcdefg", {"a_b_c_de_f_g"}},
      {"woainizhongguo", {"wo_ai_ni_zhong_guo"}},
      {"'woainizhongguo", {"wo_ai_ni_zhong_guo"}},
      {"zhongguorenmin", {"zhong_guo_ren_min"}},
      {"wo'men'de", {"wo_men_de"}},
      {"wo'", {"wo"}},
      {"''a", {"a"}},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(Query(code), expected) << code;
}

TEST_F(LetterSegmentationTest, OnePassRanksAtMostThreeSplits) {
  std::string text = "xian";
  Splits splits;
  EXPECT_TRUE(trie_.QuerySplit(text, splits, false));
  EXPECT_EQ(splits, (Splits{"xian", "xi_an"}));

  // In a later pass only the fewest segments stay.
  text = "nihao";
  splits.clear();
  EXPECT_TRUE(trie_.QuerySplit(text, splits, true));
  EXPECT_EQ(splits, (Splits{"ni_hao"}));

  text = "ni1";
  splits.clear();
  EXPECT_FALSE(trie_.QuerySplit(text, splits, false));
}

TEST_F(LetterSegmentationTest, ForeignCharactersLeaveTheResultUntouched) {
  const std::string codes[] = {"A", "Xi", "ni3", "wo men", "zhong\xe4\xb8\xad", "\xff", "a_b", "xian\t"};
  for (const std::string& code : codes) {
    Splits result{"kept"};
    trie_.QueryNum(code, result);
    EXPECT_EQ(result, Splits{"kept"}) << code;
  }
  Splits result{"kept"};
  trie_.QueryNum("", result);
  EXPECT_EQ(result, Splits{"kept"});
}

TEST_F(LetterSegmentationTest, ApostropheRunsEndTheQuery) {
  for (const std::string code : {"'", "''", "'''''"}) {
    Splits result{"kept"};
    trie_.QueryNum(code, result);
    EXPECT_EQ(result, Splits{"kept"}) << code;
  }
  const std::pair<std::string, Splits> cases[] = {
      {"wo''", {"wo"}},
      {"a''", {"a"}},
      {"wo'''", {"wo"}},
      {"iu''", {"i_u"}},
      {"woainizhongguo''", {"wo_ai_ni_zhong_guo"}},
      {"xi''an", {"xi_an"}},
      {"wo'men''de", {"wo_men_de"}},
      {"''wo''", {"wo"}},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(Query(code), expected) << code;

  // Long runs must not nest one call per apostrophe.
  const std::string run(200000, '\'');
  EXPECT_EQ(Query(run + "xian"), (Splits{"xian", "xi_an"}));
  EXPECT_EQ(Query("wo" + run + "men" + run), Splits{"wo_men"});
}

// Random codes over letters that start, end and break syllables, with
// apostrophes mixed in: every query ends, and its first split spells the code.
TEST_F(LetterSegmentationTest, EveryCodeYieldsWellFormedCoveringSplits) {
  const std::string alphabet = "aeiouvgnhzcsxjqlr'";
  std::mt19937 random(20240611);
  for (int fuzzy = 0; fuzzy < 2; ++fuzzy) {
    trie_.SetPYFuzzyConfig(fuzzy, fuzzy, fuzzy, fuzzy, fuzzy, fuzzy);
    for (int round = 0; round < 3000; ++round) {
      std::string code(1 + random() % 24, ' ');
      for (char& c : code) c = alphabet[random() % alphabet.size()];
      const Splits result = Query(code);
      if (WithoutChar(code, '\'').empty()) {
        EXPECT_TRUE(result.empty()) << code;
        continue;
      }
      ASSERT_FALSE(result.empty()) << code;
      EXPECT_LE(result.size(), 3u) << code;
      for (const std::string& split : result) {
        EXPECT_TRUE(WellFormed(split)) << code << " -> " << split;
        EXPECT_EQ(WithoutChar(split, '_'), WithoutChar(code, '\'')) << code << " -> " << split;
      }
    }
  }
}

// With the f/h switch on, "hi" leads only into the keys "hia" and "hiao", so a
// pass over "hi" finds no split at all; its letters then stand alone.
TEST_F(LetterSegmentationTest, PassWithoutSplitStillMovesOn) {
  trie_.SetPYFuzzyConfig(true, false, false, false, false, false);
  EXPECT_EQ(Query("hi"), Splits{"h_i"});
  EXPECT_EQ(Query("hia"), Splits{"hia"});
  EXPECT_EQ(Query("nihi"), Splits{"ni_h_i"});
}

TEST_F(LetterSegmentationTest, LongCodesStillCoverEveryLetter) {
  std::string code;
  for (int i = 0; i < 400; ++i) code += "zhongguo";
  const Splits result = Query(code);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(WithoutChar(result[0], '_'), code);
  EXPECT_EQ(result[0].substr(0, 15), "zhong_guo_zhong");
}

// Apostrophe-separated readings as the nine-key pad makes them, pieces that
// cut two ways (xian, fangan) or stop a walk (zh, n, g, v) among them.
std::string RandomReading(std::mt19937& random) {
  static const char* const pieces[] = {"xian", "fangan", "zh", "zhong", "guo", "a", "e",  "n",   "ng",   "er",
                                       "jv",   "duei",   "ou", "hui",   "g",   "v", "li", "ang", "tian", "h"};
  std::string reading;
  const int count = 3 + static_cast<int>(random() % 8);
  for (int i = 0; i < count; ++i) {
    if (i > 0) reading += '\'';
    reading += pieces[random() % std::size(pieces)];
  }
  return reading;
}

// A pass is decided by the text up to its third apostrophe; the splits of
// passes over long readings are remembered on that ground, so a remembered
// pass must give what a fresh one gives, whatever follows, under every switch.
TEST_F(LetterSegmentationTest, RememberedPassesGiveTheSplitsOfAFreshPass) {
  std::mt19937 random(20240917);
  for (int fuzzy = 0; fuzzy < 2; ++fuzzy) {
    trie_.SetPYFuzzyConfig(fuzzy, fuzzy, fuzzy, fuzzy, fuzzy, fuzzy);
    for (int round = 0; round < 200; ++round) {
      const std::string reading = RandomReading(random);
      size_t third = std::string::npos;
      for (int seen = 0, at = 0; at < static_cast<int>(reading.size()) && seen < 3; ++at) {
        if (reading[at] == '\'' && ++seen == 3) third = static_cast<size_t>(at);
      }
      if (third != std::string::npos && third + 1 < reading.size()) {
        for (bool passed : {false, true}) {
          std::string whole = reading;
          std::string head = reading.substr(0, third + 1);
          Splits fromWhole, fromHead;
          EXPECT_EQ(trie_.QuerySplit(whole, fromWhole, passed), trie_.QuerySplit(head, fromHead, passed));
          EXPECT_EQ(fromWhole, fromHead) << reading << (passed ? " passed" : "");
        }
      }
      // Typed key by key, as the readings of successive keystrokes grow: the
      // whole reading then finds its early passes remembered, and must read
      // as it does on a trie that remembers nothing.
      for (size_t keys = 1; keys < reading.size(); ++keys) Query(reading.substr(0, keys));
      DoublePYTire fresh;
      fresh.Init();
      fresh.SetPYFuzzyConfig(fuzzy, fuzzy, fuzzy, fuzzy, fuzzy, fuzzy);
      Splits expected;
      fresh.QueryNum(reading, expected);
      EXPECT_EQ(Query(reading), expected) << reading;
    }
  }
}

TEST(LetterSegmentationRules, IsContainSingle) {
  struct Case {
    const char* split;
    bool trailing, allowE, expected;
  };
  const Case cases[] = {
      {"", false, false, false},       {"x", false, false, false},       {"xia_n", true, false, true},
      {"xia_n", false, false, true},   {"gu_ang_a", true, false, false}, {"gu_ang_a", false, false, true},
      {"a_b_c", true, false, true},    {"du_e_n", true, true, true},     {"ni_e_hao", true, true, false},
      {"ni_e_hao", true, false, true}, {"a_ni", true, false, false},     {"xi_an", true, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DoublePYTire::IsContainSingle(c.split, c.trailing, c.allowE), c.expected) << c.split;
  }
  EXPECT_TRUE(DoublePYTire::IsContainSplit("xue"));
  EXPECT_FALSE(DoublePYTire::IsContainSplit("xu_e"));
}

}  // namespace
