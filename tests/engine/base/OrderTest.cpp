/*
 * Tests Order's static helpers on split text whose segments are joined by '_' or '\''. There are
 * counters of one-character segments and separators, the sort predicates built on those counts,
 * and Split. Most checks are case tables that pair an input with its expected result. The
 * predicates are also used as std::stable_sort comparators, so they must order by a single key and
 * leave ties unordered.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/Order.h"

namespace {

// Trace "9_4_2": the segments 9, 4 and 2 are each one character, but the last is skipped, giving
// 2; "94_4_26" counts only the middle 4, giving 1.
TEST(Order, CountSingleCountsOneCharacterSegmentsButNeverTheLast) {
  const std::pair<const char*, int> cases[] = {
      {"", 0},      {"9", 0},       {"9_", 1},     {"9_44", 1}, {"94_4", 0},
      {"9_4_2", 2}, {"94_4_26", 1}, {"x_i_an", 2}, {"_", 0},    {"__", 1},
  };
  for (const auto& [split, expected] : cases) EXPECT_EQ(Order::CountSingle(split), expected) << split;
}

TEST(Order, PredicatesCompareTheirOneKey) {
  // my_greater(a, b) holds when a has fewer one-character segments than b (1 against 2 here);
  // "9_44" and "94_4_26" both count 1, so neither is greater.
  EXPECT_TRUE(Order::my_greater("94_4_26", "9_4_2"));
  EXPECT_FALSE(Order::my_greater("9_4_2", "94_4_26"));
  EXPECT_FALSE(Order::my_greater("9_44", "94_4_26"));
  EXPECT_FALSE(Order::my_greater("94_4_26", "9_44"));

  EXPECT_TRUE(Order::mySplitGreater("xian", "xi'an"));
  EXPECT_FALSE(Order::mySplitGreater("xi'an", "xian"));

  EXPECT_TRUE(Order::my_aoe("xian", "xi_an"));
  EXPECT_FALSE(Order::my_aoe("xi_an", "xian"));
  // "xi_an" and "pi_ao" both give FindAoe 1, so my_aoe treats them as a tie.
  EXPECT_FALSE(Order::my_aoe("xi_an", "pi_ao"));
}

TEST(Order, StableSortWithPredicatesKeepsTiesInInputOrder) {
  std::vector<std::string> splits = {"xi_an", "xian", "pi_ao", "mao"};
  // my_aoe puts FindAoe 0 before 1: xian and mao (0) keep their input order, then xi_an and pi_ao
  // (1) keep theirs.
  std::stable_sort(splits.begin(), splits.end(), Order::my_aoe);
  EXPECT_EQ(splits, (std::vector<std::string>{"xian", "mao", "xi_an", "pi_ao"}));

  std::vector<std::string> readings = {"xi'an'a", "xi'an", "xian", "ma'o"};
  // Fewer apostrophes sort first: xian (0), then xi'an and ma'o (1) in input order, then xi'an'a
  // (2).
  std::stable_sort(readings.begin(), readings.end(), Order::mySplitGreater);
  EXPECT_EQ(readings, (std::vector<std::string>{"xian", "xi'an", "ma'o", "xi'an'a"}));
}

TEST(Order, FindAoeLooksOnlyAtLaterSegments) {
  // 1 for xi_an, pi_ao and de_e, whose later segment starts with a, o or e; an a in the first
  // segment (a_xi) or a later segment starting with i (ma_i) gives 0.
  const std::pair<const char*, int> cases[] = {
      {"xi_an", 1}, {"pi_ao", 1}, {"de_e", 1}, {"xian", 0}, {"a_xi", 0}, {"ma_i", 0}, {"", 0}, {"_", 0},
  };
  for (const auto& [split, expected] : cases) EXPECT_EQ(Order::FindAoe(split), expected) << split;
}

TEST(Order, CountAndRemoveChar) {
  EXPECT_EQ(Order::CountChar("94_4_26", '_'), 2);
  EXPECT_EQ(Order::CountChar("", '_'), 0);
  std::string text = "x__y'";
  Order::RemoveChar(text, '_');
  EXPECT_EQ(text, "xy'");
  text = "____";
  Order::RemoveChar(text, '_');
  EXPECT_EQ(text, "");
}

TEST(Order, SplitAppendsEveryPieceAndCountsSingles) {
  struct Case {
    const char* text;
    const char* separators;
    std::vector<std::string> pieces;
    int singles;
  };
  // Unlike CountSingle, Split counts the last piece too ("a_b'c" gives 3). Empty pieces are kept
  // but not counted ("a__b" gives 2), and empty separators leave the text whole.
  const Case cases[] = {
      {"a__b", "_", {"a", "", "b"}, 2},    {"", "_", {""}, 0},
      {"a_b'c", "_'", {"a", "b", "c"}, 3}, {"zhuang", "_", {"zhuang"}, 0},
      {"_xi_", "_", {"", "xi", ""}, 0},    {"x_y", "", {"x_y"}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> pieces;
    EXPECT_EQ(Order::Split(c.text, c.separators, &pieces), c.singles) << c.text;
    EXPECT_EQ(pieces, c.pieces) << c.text;
  }

  std::vector<std::string> kept = {"old"};
  // Split appends without clearing: "old" stays first, and q and x count 2.
  EXPECT_EQ(Order::Split("q_x", "_", &kept), 2);
  EXPECT_EQ(kept, (std::vector<std::string>{"old", "q", "x"}));
}

}  // namespace
