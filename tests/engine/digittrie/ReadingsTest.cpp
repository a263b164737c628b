// Pinyin readings of typed digits, and splits remembered during a composition.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/digittrie/DoubleTire.h"

namespace {

using Readings = std::vector<std::string>;

class ReadingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trie.Init();
    trie.SetPYFuzzyConfig(false, false, false, false, false, false);
    trie.SetDiagnosticStream(&diagnostics);
  }

  Readings Query(const std::string& digits) {
    diagnostics.str("");
    Readings out;
    trie.QueryNum(digits, out, true);
    return out;
  }

  // The visit counts printed by the last query, one per expansion.
  std::vector<int> VisitCounts() const {
    std::vector<int> counts;
    std::istringstream lines(diagnostics.str());
    const std::string label = " 循环次数： ";
    for (std::string line; std::getline(lines, line);) {
      EXPECT_EQ(line.compare(0, label.size(), label), 0) << line;
      counts.push_back(std::stoi(line.substr(label.size())));
    }
    return counts;
  }

  DoubleTire trie;
  std::ostringstream diagnostics;
};

TEST_F(ReadingsTest, DigitReadings) {
  struct Case {
    std::string digits;
    Readings readings;
    int visits;
  };
  const Case cases[] = {
      // A single digit offers every value of its node, partial ones included.
      {"2", {"a", "b", "c"}, 3},
      {"3", {"d", "f", "e"}, 3},
      {"8", {"t"}, 1},
      // Four readings from 9426 alone: the cut 94_26 is not read.
      {"9426", {"xian", "xiao", "zhan", "zhao"}, 4},
      {"94664", {"zhong", "xiong", "xin'ni", "xin'mi", "yin'ni", "yin'mi"}, 10},
      {"64426", {"ni'hao", "ni'gao", "ni'gan", "ni'han", "mi'hao", "mi'gao", "mi'gan", "mi'han"}, 10},
      // d'a and f'a go: da and fa spell the same letters in one syllable.
      {"32", {"da", "fa", "d'b", "d'c", "f'b", "f'c", "e'a", "e'b", "e'c"}, 14},
      // con reads as a whole syllable, so 266 scores like 2_66 and both are read.
      {"266", {"con", "a'mo", "a'no"}, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Query(c.digits), c.readings) << c.digits;
    EXPECT_EQ(VisitCounts(), std::vector<int>{c.visits}) << c.digits;
  }
}

TEST_F(ReadingsTest, ManySyllablesGiveOneReading) {
  const Readings readings = Query("234567892345");
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_EQ(trie.Get9GCodeByPinYin(readings[0], false), "234_56_78_92_34_5");
}

TEST_F(ReadingsTest, SecondReadingOfAFourDigitBeginning) {
  const std::pair<std::string, std::string> cases[] = {
      {"9466", "ximo"},  // xion is partial: xi from 94, mo from 66
      {"4826", ""},      // guan is a whole syllable
      {"2", ""},
      {"", ""},
  };
  for (const auto& [segment, reading] : cases) {
    EXPECT_EQ(trie.GetNormalSplit(segment), reading) << segment;
  }
}

TEST_F(ReadingsTest, SplitsThatCannotBeReadAreSkipped) {
  // 4426 stops at the node of 4: no reading of its own, while 9426 still reads.
  Readings out{"xi'an"};
  trie.GetPyVector({"4426", "9426"}, out, true);
  // The caller's reading is sorted and thinned with the rest.
  EXPECT_EQ(out, (Readings{"xian", "xiao", "zhan", "zhao"}));

  out.clear();
  trie.GetPyVector({"4426"}, out, true);
  EXPECT_TRUE(out.empty());
}

TEST_F(ReadingsTest, RememberedSplitFixesItsSyllables) {
  const std::string digits = "64426946644864826";
  const Readings all = Query(digits);
  ASSERT_EQ(all.size(), 45u);
  for (const std::string& reading : all) {
    EXPECT_EQ(trie.Get9GCodeByPinYin(reading, false), "64_426_94664_486_4826") << reading;
  }
  EXPECT_EQ(all.front(), "ni'hao'zhong'guo'guan");
  EXPECT_EQ(VisitCounts(), std::vector<int>{116});

  trie.Save9GSpilt("ni'hao'zhong'guo");
  EXPECT_EQ(trie.Get9GSplitMap().at("64_426_94664_486_"), "ni'hao'zhong'guo");
  EXPECT_EQ(Query(digits), (Readings{"ni'hao'zhong'guo'guan", "ni'hao'zhong'guo'huan"}));
  EXPECT_EQ(VisitCounts().size(), 1u) << "only the rest 4826 is expanded";

  trie.Clear();
  EXPECT_TRUE(trie.Get9GSplitMap().empty());
  EXPECT_EQ(Query(digits), all);
}

TEST_F(ReadingsTest, FirstRememberedPinyinOfADigitCodeStays) {
  trie.Save9GSpilt("zhong'guo");
  trie.Save9GSpilt("xiong'guo");
  ASSERT_EQ(trie.Get9GSplitMap().size(), 1u);
  EXPECT_EQ(trie.Get9GSplitMap().at("94664_486_"), "zhong'guo");
  // A remembered split applies only when digits follow it.
  EXPECT_EQ(Query("94664486").front(), "zhong'guo");
  EXPECT_EQ(Query("944664486").front().rfind("zhong'guo'", 0), std::string::npos);
  const Readings continued = Query("946644864826");
  EXPECT_EQ(continued, (Readings{"zhong'guo'guan", "zhong'guo'huan"}));
}

// Remembered splits that are prefixes of one another would make every nested
// read spawn further reads; the work stays bounded and the answer well formed.
TEST_F(ReadingsTest, NestedRememberedSplitsStayBounded) {
  std::string pinyin = "ba";
  for (int i = 0; i < 12; ++i) {
    trie.Save9GSpilt(pinyin);
    pinyin += "'ba";
  }
  const std::string digits(40, '2');
  const Readings readings = Query(digits);
  EXPECT_LE(VisitCounts().size(), 40u);
  for (const std::string& reading : readings) {
    EXPECT_EQ(trie.Get9GCodeByPinYin(reading, true), digits) << reading;
  }
}

TEST(ReadingsDiagnostics, GoToStandardOutputUnlessSilenced) {
  DoubleTire trie;
  trie.Init();
  trie.SetPYFuzzyConfig(false, false, false, false, false, false);
  testing::internal::CaptureStdout();
  Readings out;
  trie.QueryNum("8", out, true);
  trie.SetDiagnosticStream(nullptr);
  trie.QueryNum("8", out, true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " 循环次数： 1\n");
}

}  // namespace
