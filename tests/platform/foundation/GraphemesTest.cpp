// Cuts at user-perceived characters: letters with combining marks, emoji with
// modifiers and joiners, flags and CJK count as one each; offsets outside the
// text are clamped.
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Graphemes.h"

namespace {

using tavrini::platform::GraphemeCount;
using tavrini::platform::GraphemeOffset;
using tavrini::platform::LastGraphemeOffset;

TEST(GraphemesTest, CountsAndOffsetsFollowCharactersNotBytes) {
  const struct {
    std::string text;
    std::size_t count;
    long cut;
    std::string before;  // the text up to the cut
  } cases[] = {
      {"", 0, 0, ""},
      {"nihao", 5, 2, "ni"},
      {"清空", 2, 1, "清"},
      {"e\u0301te\u0301", 3, 1, "e\u0301"},                 // combining acute accents
      {"👍🏽ok", 3, 1, "👍🏽"},                     // skin-tone modifier
      {"👩‍👩‍👧x", 2, 1, "👩‍👩‍👧"},  // zero-width joiners
      {"🇨🇳🇯🇵", 2, 1, "🇨🇳"},                                 // regional-indicator flags
      {"a\r\nb", 3, 2, "a\r\n"},                            // CR LF is one
      {"中文'hao", 6, 3, "中文'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GraphemeCount(c.text), c.count) << c.text;
    EXPECT_EQ(c.text.substr(0, GraphemeOffset(c.text, c.cut)), c.before) << c.text;
    EXPECT_EQ(GraphemeOffset(c.text, static_cast<long>(c.count)), c.text.size()) << c.text;
    // Read from the end, the last character is the one counting from the start gives.
    EXPECT_EQ(LastGraphemeOffset(c.text), GraphemeOffset(c.text, static_cast<long>(c.count) - 1)) << c.text;
  }
  const std::string longText = std::string(30000, 'a') + "清e\u0301";
  EXPECT_EQ(LastGraphemeOffset(longText), longText.size() - 3);
}

TEST(GraphemesTest, OffsetsOutsideTheTextAreClamped) {
  for (const std::string text : {"", "ab", "清空", "👍🏽"}) {
    EXPECT_EQ(GraphemeOffset(text, -1), 0u) << text;
    EXPECT_EQ(GraphemeOffset(text, -1000000), 0u) << text;
    EXPECT_EQ(GraphemeOffset(text, 99), text.size()) << text;
  }
  // Broken UTF-8 is cut somewhere inside it, never outside.
  const std::string broken = "a\xE4\xB8\xff\x80z";
  EXPECT_LE(GraphemeOffset(broken, 2), broken.size());
  EXPECT_EQ(GraphemeOffset(broken, 100), broken.size());
  EXPECT_GE(GraphemeCount(broken), 2u);
  EXPECT_LT(LastGraphemeOffset(broken), broken.size());
}

}  // namespace
