// The engine's check of UTF-8 text from outside it.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Utf8.h"

namespace {

// The cases cover overlong forms at each width, the surrogate range, code points above U+10FFFF
// and lead bytes that never start a character. A truncated sequence and a lead byte followed by
// ASCII are also refused.
TEST(Utf8Test, AcceptsWellFormedTextOnly) {
  const struct {
    const char* what;
    std::string text;
    bool valid;
  } cases[] = {
      {"empty", "", true},
      {"ASCII with controls", "a\tb\x7f", true},
      {"two, three and four bytes", "\xc3\xa9\xe4\xbd\xa0\xf0\x9f\x98\x80", true},
      {"highest character", "\xf4\x8f\xbf\xbf", true},
      {"stray continuation byte", "a\x80", false},
      {"truncated at the end", "\xe4\xbd", false},
      {"lead byte before ASCII", "\xe4z\xa0", false},
      {"overlong two bytes", "\xc0\xaf", false},
      {"overlong three bytes", "\xe0\x80\xaf", false},
      {"overlong four bytes", "\xf0\x80\x80\xaf", false},
      {"surrogate", "\xed\xa0\x80", false},
      {"past U+10FFFF", "\xf4\x90\x80\x80", false},
      {"lead byte F5", "\xf5\x80\x80\x80", false},
      {"byte FF", "\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.what;
}

// DecodeUtf8 returns the byte width of the character at the offset (1, 2, 3 and 4 here) and writes
// its code point. The loop advances by that width, so at ends at 10, the text's length, where 0 is
// returned.
TEST(Utf8Test, DecodesOneCharacterAtATime) {
  const std::string text = "a\xc3\xa9\xe4\xbd\xa0\xf0\x9f\x98\x80";
  const char32_t expected[] = {U'a', U'\u00e9', U'\u4f60', U'\U0001F600'};
  size_t at = 0;
  for (char32_t wanted : expected) {
    char32_t character = 0;
    const size_t width = DecodeUtf8(text, at, character);
    ASSERT_GT(width, 0u);
    EXPECT_EQ(character, wanted);
    at += width;
  }
  char32_t character = 0;
  EXPECT_EQ(DecodeUtf8(text, at, character), 0u);  // past the end
}

}  // namespace
