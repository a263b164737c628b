// The string cuts count user-perceived characters and clamp offsets that fall
// outside the text.
#include <gtest/gtest.h>

#include "keyboard/model/StringExtensions.h"

namespace {

using tavrini::keyboard::substringFromIndex;
using tavrini::keyboard::substringToIndex;

TEST(StringExtensionsTest, CutsCountCharactersAndClampOffsets) {
  const struct {
    std::string text;
    long offset;
    std::string from;
    std::string to;
  } cases[] = {
      {"ni'hao", 0, "ni'hao", ""},   {"ni'hao", 6, "", "ni'hao"},     {"", 0, "", ""},
      {"清空", 1, "空", "清"},       {"e\u0301a", 1, "a", "e\u0301"},  // the mark stays with its letter
      {"你好'ma", 3, "ma", "你好'"}, {"ni'hao", 9, "", "ni'hao"},      // beyond the end
      {"ni'hao", -2, "ni'hao", ""},  {"清空", 7, "", "清空"},         {"", -1, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(substringFromIndex(c.text, c.offset), c.from) << c.text << " " << c.offset;
    EXPECT_EQ(substringToIndex(c.text, c.offset), c.to) << c.text << " " << c.offset;
  }
}

}  // namespace
