// Cutting digit strings into segments and choosing among the cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/digittrie/DoubleTire.h"

namespace {

using Splits = std::vector<std::string>;

class Segmentation : public ::testing::Test {
 protected:
  void SetUp() override {
    trie.Init();
    trie.SetPYFuzzyConfig(false, false, false, false, false, false);
    trie.SetDiagnosticStream(&diagnostics);
  }

  // Syllable lengths of every reading, which show the cut that was chosen.
  std::vector<std::vector<size_t>> CutsOf(const std::string& digits) {
    std::vector<std::string> readings;
    trie.QueryNum(digits, readings, true);
    std::vector<std::vector<size_t>> cuts;
    for (const std::string& reading : readings) {
      std::vector<size_t> lengths;
      std::stringstream in(reading);
      for (std::string syllable; std::getline(in, syllable, '\'');) {
        lengths.push_back(syllable.size());
      }
      if (std::find(cuts.begin(), cuts.end(), lengths) == cuts.end()) {
        cuts.push_back(lengths);
      }
    }
    return cuts;
  }

  DoubleTire trie;
  std::ostringstream diagnostics;
};

TEST_F(Segmentation, EnumeratesCutsAlongTriePaths) {
  Splits splits;
  trie.RuleOneSplitThree("94664", splits, 3);
  std::sort(splits.begin(), splits.end());
  splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
  // The last cut covers four digits only: 664 is no path of the trie.
  EXPECT_EQ(splits, (Splits{"94664", "9466_4", "946_64", "946_6_4", "94_66_4", "94_6_64", "9_4664", "9_466_4",
                            "9_46_64", "9_4_66"}));
}

TEST(SegmentationUnbuilt, WithoutATrieTheStringStaysWhole) {
  DoubleTire trie;
  trie.Init();
  Splits splits;
  trie.RuleOneSplitThree("94664", splits, 3);
  EXPECT_EQ(splits, Splits{"94664"});
}

TEST_F(Segmentation, QuerySplitKeepsTheBestCuts) {
  struct Case {
    std::string digits;
    bool committed;
    Splits splits;
  };
  const Case cases[] = {
      {"94664", false, {"94664", "9466_4", "946_64"}},
      {"94664", true, {"94664"}},
      {"64426", false, {"64_426"}},
      {"2664", false, {"2664", "266_4", "26_64"}},
  };
  for (const Case& c : cases) {
    Splits splits;
    EXPECT_EQ(trie.QuerySplit(c.digits, splits, c.committed), 1);
    EXPECT_EQ(splits, c.splits) << c.digits << " committed=" << c.committed;
  }
}

TEST_F(Segmentation, Scores) {
  const std::pair<std::string, double> spreads[] = {
      {"946_64_486", std::sqrt(2.0 / 9.0)}, {"26_64", 0.0}, {"2664", 0.0}, {"94664_486", 1.0}};
  for (const auto& [split, spread] : spreads) {
    EXPECT_NEAR(trie.CountSqrt(split), spread, 1e-12) << split;
  }
  const std::pair<std::string, int> completeness[] = {{"94664_486", 4}, {"266_4", 3}, {"946_64_486", 4}};
  for (const auto& [split, score] : completeness) {
    EXPECT_EQ(trie.CalculateComplete(split), score) << split;
  }
}

TEST_F(Segmentation, RuleThreePrefersEvenCuts) {
  Splits splits{"946_64_486", "94664_486"};
  trie.RuleThree(splits, false);
  EXPECT_EQ(splits, Splits{"946_64_486"});

  // With every cut kept, only the less complete one goes.
  splits = {"946_64", "9466_4", "94664"};
  trie.RuleThree(splits, true);
  EXPECT_EQ(splits, (Splits{"94664", "946_64"}));
}

TEST_F(Segmentation, CommitsSegmentsFromTheLeft) {
  struct Case {
    std::string digits;
    std::vector<std::vector<size_t>> cuts;
  };
  const Case cases[] = {
      // No path has two digits of key 9: 9 is committed, then 999 reads as 9_9_9.
      {"9999", {{1, 1, 1, 1}}},
      // 234, 56 and 78 are committed in turn, then 92345 is covered as 92_34_5.
      {"234567892345", {{3, 2, 2, 2, 2, 1}}},
      // The first pass covers the string with two cuts of different shapes.
      {"94664486", {{5, 3}, {3, 2, 3}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutsOf(c.digits), c.cuts) << c.digits;
  }
}

// Only '2'-'9' have trie slots; anything else yields no reading and leaves the
// caller's list alone.
TEST_F(Segmentation, InputOutsideTheKeysYieldsNothing) {
  const std::string inputs[] = {"",
                                "1",
                                "0",
                                "2a",
                                "29x",
                                "*#",
                                "2 3",
                                "22:",
                                std::string("2\0"
                                            "3",
                                            3),
                                std::string("\xff\x80", 2)};
  for (const std::string& input : inputs) {
    std::vector<std::string> out{"kept"};
    trie.QueryNum(input, out, true);
    EXPECT_EQ(out, std::vector<std::string>{"kept"}) << "input of " << input.size() << " bytes";
  }
  EXPECT_TRUE(diagnostics.str().empty());

  Splits splits;
  trie.RuleOneSplitThree(
      "2:9\xff"
      "1",
      splits, 3);
  EXPECT_FALSE(splits.empty());
}

// However long or repetitive the input, every reading spells exactly the typed
// digits, and without fuzzy rows there is always one. (With the f/h rows the
// path 44 holds no syllable, and a run of 4s may have no reading at all.)
TEST_F(Segmentation, LongInputsAreReadInFull) {
  std::vector<std::string> inputs;
  for (char key = '2'; key <= '9'; ++key) {
    inputs.push_back(std::string(40, key));
  }
  const std::string typed = "64426946644864826948264742673466";
  for (size_t length = 1; length <= typed.size(); ++length) {
    inputs.push_back(typed.substr(0, length));
  }
  inputs.push_back("2345678923456789234567892345678923456789");
  for (bool fuzzy : {false, true}) {
    trie.SetPYFuzzyConfig(fuzzy, fuzzy, fuzzy, fuzzy, fuzzy, fuzzy);
    for (const std::string& digits : inputs) {
      std::vector<std::string> readings;
      trie.QueryNum(digits, readings, true);
      if (!fuzzy) {
        ASSERT_FALSE(readings.empty()) << digits;
      }
      for (const std::string& reading : readings) {
        EXPECT_EQ(trie.Get9GCodeByPinYin(reading, true), digits) << reading;
      }
    }
  }
}

}  // namespace
