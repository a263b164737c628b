/*
 * Tests the CommonUtil helpers: quote doubling and removal, byte-class checks, file existence and
 * size, character-set conversion, UTF-8 splitting and simplified-to-traditional conversion. The
 * conversions keep their open handles in static members of CommonUtil, so state carries from one
 * call to the next. ClosePointer sets those members back to null and a later conversion opens them
 * again. The tests check that order inside a single test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/CommonUtil.h"
#include "tests/support/TestSupport.h"

namespace {

using tavrini::test::TempDir;

// QuotesOneToTwo doubles each quote in place and returns whether it found any. DeleteQuotes drops
// every quote, so "'x''y'" becomes "xy".
TEST(CommonUtil, QuotesOneToTwoDoublesEveryQuote) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"xi'an", "xi''an", true}, {"''", "''''", true}, {"'a'", "''a''", true},
      {"xian", "xian", false},   {"", "", false},
  };
  for (const auto& [input, expected, found] : cases) {
    std::string text = input;
    EXPECT_EQ(CommonUtil::QuotesOneToTwo(text), found) << input;
    EXPECT_EQ(text, expected);
  }
  std::string quoted = "'x''y'";
  CommonUtil::DeleteQuotes(quoted);
  EXPECT_EQ(quoted, "xy");
}

TEST(CommonUtil, ByteClassTests) {
  struct Case {
    const char* text;
    bool containsLower, containsDigit, allLower;
  };
  // IsAllLower holds only when every byte is a to z: the empty string passes, "a9" and the UTF-8
  // bytes of "é" fail. IsContainAToZ still finds the "ab" before them.
  const Case cases[] = {
      {"", false, false, true},      {"ABC", false, false, false},       {"ABc", true, false, false},
      {"abc", true, false, true},    {"ab1", true, true, false},         {"a9", true, true, false},
      {"中国", false, false, false}, {"ab\xC3\xA9", true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommonUtil::IsContainAToZ(c.text), c.containsLower) << c.text;
    EXPECT_EQ(CommonUtil::IsContainDigit(c.text), c.containsDigit) << c.text;
    EXPECT_EQ(CommonUtil::IsAllLower(c.text), c.allLower) << c.text;
  }
}

TEST(CommonUtil, FileTests) {
  TempDir dir;
  const std::string path = dir.file("dict.dat");
  // A missing file and a null path both give false and size 0.
  EXPECT_FALSE(CommonUtil::IsPathFileExists(path.c_str()));
  EXPECT_EQ(CommonUtil::GetFileSize(path.c_str()), 0);
  tavrini::test::WriteFile(path, std::string(1234, 'x'));
  EXPECT_TRUE(CommonUtil::IsPathFileExists(path.c_str()));
  EXPECT_EQ(CommonUtil::GetFileSize(path.c_str()), 1234);
  EXPECT_FALSE(CommonUtil::IsPathFileExists(nullptr));
  EXPECT_EQ(CommonUtil::GetFileSize(nullptr), 0);
  // After the file is made read-only, IsPathFileExists reports false, so it tests for write
  // access. Root passes that test anyway, so the step is skipped for it.
  if (geteuid() != 0) {  // root may write any file
    chmod(path.c_str(), 0444);
    EXPECT_FALSE(CommonUtil::IsPathFileExists(path.c_str()));
  }
}

TEST(CommonUtil, CodeConvertRoundTripsThroughCachedHandles) {
  const std::string word = "中a国";
  char ucs2[16] = {};
  ASSERT_EQ(CommonUtil::CodeConvert("UTF-8", "UCS-2LE", ucs2, sizeof ucs2, word.data(), word.size()), 0);
  // UCS-2LE stores each code unit low byte first: 中 is U+4E2D, written 2D 4E.
  EXPECT_EQ(std::string(ucs2, 6), std::string("\x2D\x4E\x61\x00\xFD\x56", 6));

  // For UTF-8 to UCS-2LE, GetIconv hands back the address of the cached static, so the second
  // conversion reuses the same handle.
  iconv_t* handle = CommonUtil::GetIconv("UTF-8", "UCS-2LE");
  ASSERT_EQ(handle, &CommonUtil::m_vUTF8ToUnicode);
  const iconv_t opened = *handle;
  char back[16] = {};
  ASSERT_EQ(CommonUtil::CodeConvert("UCS-2LE", "UTF-8", back, sizeof back, ucs2, 6), 0);
  EXPECT_STREQ(back, "中a国");
  EXPECT_EQ(CommonUtil::m_vUTF8ToUnicode, opened);  // not reopened

  CommonUtil::ClosePointer();
  EXPECT_EQ(CommonUtil::m_vUTF8ToUnicode, nullptr);
  EXPECT_EQ(CommonUtil::m_vUnicodeToUTF8, nullptr);
  std::string out;
  ASSERT_TRUE(CommonUtil::Utf8ToUcs2LE(word, out));
  EXPECT_EQ(out, std::string(ucs2, 6));
  std::string utf8;
  ASSERT_TRUE(CommonUtil::Ucs2LEToUtf8(out, utf8));
  EXPECT_EQ(utf8, word);
  // A pair with no cached slot gets a null pointer.
  EXPECT_EQ(CommonUtil::GetIconv("UTF-8", "GB18030"), nullptr);
}

TEST(CommonUtil, CodeConvertSpecialCases) {
  char out[8] = {};
  // With a room of 3 only "abc" is written. The next call overwrites just two bytes and adds no
  // terminator, which leaves "xyc".
  EXPECT_EQ(CommonUtil::CodeConvert("UTF-8", "UTF-8", out, 3, "abcdef", 6), 0);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(CommonUtil::CodeConvert("UTF-8", "UTF-8", out, 8, "xy", 2), 0);
  EXPECT_STREQ(out, "xyc");

  testing::internal::CaptureStdout();
  // The lowercase name "utf-8" fails to open here: -1 is returned and a line is printed to stdout.
  EXPECT_EQ(CommonUtil::CodeConvert("utf-8", "UCS-2LE", out, 8, "a", 1), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "iconvopen err\n");

  // A truncated character: what came before it is converted, and the result is still 0.
  char ucs2[8] = {};
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(CommonUtil::CodeConvert("UTF-8", "UCS-2LE", ucs2, 8, "a\xE4\xB8", 3), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "EINVAL\n");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("iconv"), std::string::npos);
  EXPECT_EQ(std::string(ucs2, 4), std::string("a\0\0\0", 4));

  std::string partial;
  // Invalid input makes the call return false, but the part converted before it stays in the
  // output.
  EXPECT_FALSE(CommonUtil::Utf8ToUcs2LE("a\xFF", partial));
  EXPECT_EQ(partial, std::string("a\0", 2));
}

TEST(CommonUtil, CutUTF8ToSingleWordByLeadBytes) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  // Stray continuation bytes and invalid lead bytes are dropped. A truncated final character is
  // kept as its remaining bytes.
  const Case cases[] = {
      {"中a国", {"中", "a", "国"}},
      {"中\x80国", {"中", "国"}},  // stray continuation byte
      {"\xF0\x9F\x98\x80z", {"\xF0\x9F\x98\x80", "z"}},
      {"a\xFE"
       "b",
       {"a", "b"}},
      {"a\xE4\xB8", {"a", "\xE4\xB8"}},  // truncated last character keeps what remains
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    CommonUtil::CutUTF8ToSingleWord(c.text, words);
    EXPECT_EQ(words, c.words) << c.text;
  }
  // Words are appended; the vector is not cleared first.
  std::vector<std::string> kept = {"x"};
  CommonUtil::CutUTF8ToSingleWord("y", kept);
  EXPECT_EQ(kept, (std::vector<std::string>{"x", "y"}));
}

TEST(CommonUtil, SimplConvertTrad) {
  EXPECT_EQ(CommonUtil::SimplConvertTrad(""), "");
  EXPECT_EQ(CommonUtil::SimplConvertTrad("hello, world 123"), "hello, world 123");
  EXPECT_EQ(CommonUtil::SimplConvertTrad("头发"), "頭髮");
  EXPECT_EQ(CommonUtil::SimplConvertTrad("发现"), "發現");

  // Longer than any fixed buffer, and growing: every row must come out whole.
  std::string longText, expected;
  // 120 × 9 input bytes grow to 120 × 12 = 1440 output bytes.
  for (int i = 0; i < 120; ++i) {
    longText += "二叉堆";
    expected += "二元堆積";
  }
  EXPECT_EQ(CommonUtil::SimplConvertTrad(longText), expected);

  // After ClosePointer, the next call reopens the simplified-to-traditional handle.
  CommonUtil::ClosePointer();
  EXPECT_EQ(CommonUtil::m_vSimplToTrad, nullptr);
  EXPECT_EQ(CommonUtil::SimplConvertTrad("发"), "發");
  EXPECT_NE(CommonUtil::m_vSimplToTrad, nullptr);
}

}  // namespace
