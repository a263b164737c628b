// Loading of the character table "py.s.dat" and its three lookups.
#include <sstream>

#include "LexiconFixture.h"

namespace {

using CharTable = LexiconTest;

std::string Line(const CPinYinWordList* list) {
  std::string text;
  if (list == nullptr) return "<none>";
  for (const auto& word : list->GetSingleWordInfoVector()) text += word.GetWord();
  return text;
}

TEST_F(CharTable, LinesKeyedByPinyinAndIndexPair) {
  EXPECT_EQ(Line(Words()->GetPinYinWordListOfIndex(Pair(35, 122))), "中种重");
  EXPECT_EQ(Line(Words()->GetPinYinWordListOfIndex(Pair(1, 101))), "啊阿");
  // The first line of a repeated pinyin answers it.
  EXPECT_EQ(Line(Words()->GetPinYinWordListOfIndex(Pair(6, 101))), "八吧把爸");
  // A line without CR LF at the end of the file is lost; so is a line of bad UTF-8.
  EXPECT_EQ(Words()->GetPinYinWordListOfIndex(Pair(9, 106)), nullptr);
  EXPECT_EQ(Words()->GetPinYinWordListOfIndex(Pair(21, 101)), nullptr);
  EXPECT_EQ(Words()->GetPinYinWordListOfIndex(Pair(6, 102)), nullptr);
}

TEST_F(CharTable, DefaultCharacters) {
  struct Case {
    int initial, final;
    const char* word;
  };
  const Case cases[] = {{6, 101, "八"}, {6, 100, "八"}, {35, 100, "之"}, {34, 100, "字"},
                        {36, 100, "i"}, {36, 101, "i"}, {37, 101, "u"},  {38, 101, "v"}};
  for (const Case& c : cases) {
    const CSingleWordInfo* word = Words()->GetSingleWordInfoOfIndex(Pair(c.initial, c.final));
    ASSERT_NE(word, nullptr) << c.initial << "," << c.final;
    EXPECT_STREQ(word->GetWord(), c.word);
  }
  // "ci" has no line, so the initial "c" alone has no default character.
  EXPECT_EQ(Words()->GetSingleWordInfoOfIndex(Pair(7, 100)), nullptr);
}

TEST_F(CharTable, IndexByWordUsesEarliestLine) {
  EXPECT_EQ(Words()->GetIndexByWord("中国"), Pair(35, 122) + Pair(16, 135));
  EXPECT_EQ(Words()->GetIndexByWord("行"), Pair(32, 117));  // xing stands before hang
  // A character only on the repeated ba line still reaches the character map.
  EXPECT_EQ(Words()->GetIndexByWord("霸"), Pair(6, 101));
  EXPECT_EQ(Words()->GetIndexByWord("中错"), "");
  EXPECT_EQ(Words()->GetIndexByWord(""), "");
  // The letters i, u, v get lists of their own but no place in the character map.
  EXPECT_EQ(Words()->GetIndexByWord("i"), "");
}

TEST_F(CharTable, ExistingLettersLineIsKept) {
  StopLexicon();
  StartLexicon("i\t一\r\n");
  EXPECT_STREQ(Words()->GetSingleWordInfoOfIndex(Pair(36, 101))->GetWord(), "一");
  EXPECT_STREQ(Words()->GetSingleWordInfoOfIndex(Pair(36, 100))->GetWord(), "一");
}

TEST_F(CharTable, MissingEmptyOrLfOnlyFile) {
  StopLexicon();
  // LF line ends make one long line whose pinyin is no syllable.
  StartLexicon("ba\t八\nzi\t字\n");
  EXPECT_EQ(Words()->GetPinYinWordListOfIndex(Pair(6, 101)), nullptr);
  EXPECT_NE(Words()->GetPinYinWordListOfIndex(Pair(36, 101)), nullptr);

  StopLexicon();
  StartLexicon("");
  EXPECT_EQ(Words()->GetPinYinWordListOfIndex(Pair(36, 101)), nullptr);

  StopLexicon();
  SolSingleton<CPinYinManager>::Singleton()->Init();
  // A missing table is the installer's to tell, naming the archive that lacks it.
  const std::string missing = dir_.file("none/py.s.dat");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Words()->Init(missing.c_str()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Words()->GetSingleWordInfoOfIndex(Pair(36, 101)), nullptr);
  EXPECT_EQ(Words()->GetIndexByWord("中"), "");
}

}  // namespace
