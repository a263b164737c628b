// Auto-made Wubi phrases: history, filing under codes, storing a picked word.
#include <gtest/gtest.h>

#include "engine/lexicons/AutoMakeManager.h"
#include "tests/engine/lexicons/QueryTestSupport.h"

namespace {

// Files every made word of `length` bytes under the code "k".
CAutoMakeManager::CodeSource CodeKFor(size_t length) {
  // Any other length gets no code, so with CodeKFor(2) only the two-byte runs of the history can
  // come back from QueryCand("k"); longer runs are still formed but get no code.
  return [length](const std::string& word) {
    return word.size() == length ? std::vector<std::string>{"k"} : std::vector<std::string>{};
  };
}

class AutoMakeTest : public querytest::QueryTest {
 protected:
  std::vector<std::string> StoredUserPhrases() {
    // Rows gives each row as its columns joined by '|', as the expectation "k|34|1" shows.
    return Rows("select Code, Word, Freq from WuBiUserPhraseV1");
  }
  CAutoMakeManager maker_;
};

TEST_F(AutoMakeTest, OffOrNotStoringChangesNothing) {
  // Mode 0 is off. Mode 1 files made words, but the check after the loop shows it writes nothing
  // to the user table, even when DoCand reports 1.
  for (const int32_t mode : {0, 1}) {
    CAutoMakeManager maker;
    maker.SetMode(mode);
    maker.SetCodeSource(CodeKFor(2));
    std::vector<std::string> output{"untouched"};
    for (const char* commit : {"1", "2", "345"}) maker.SetWord(commit);
    EXPECT_EQ(maker.GetHistory(), "") << mode;  // off: never filled; on: emptied by the longer commit
    // In mode 1, "12" was made from the commits "1" and "2" and stays filed after the history is
    // emptied. QueryCand replaces the output rather than appending to it.
    EXPECT_EQ(maker.QueryCand("k", output), mode == 0 ? 0 : 1) << mode;
    EXPECT_EQ(output, mode == 0 ? std::vector<std::string>{"untouched"} : std::vector<std::string>{"12"});
    EXPECT_EQ(maker.DoCand("12"), 1);
    EXPECT_EQ(maker.DoCand("k", "12"), 1);
  }
  EXPECT_TRUE(StoredUserPhrases().empty());
}

TEST_F(AutoMakeTest, HistoryKeepsFiveBytesAndFormsEveryRun) {
  std::vector<std::string> asked;
  maker_.SetMode(CAutoMakeManager::kModeStore);
  maker_.SetCodeSource([&asked](const std::string& word) {
    asked.push_back(word);
    return std::vector<std::string>{};
  });
  for (const char* commit : {"a", "b", "c", "d", "e"}) maker_.SetWord(commit);
  // Cleared so only the runs formed by the sixth commit are recorded.
  asked.clear();
  maker_.SetWord("f");
  EXPECT_EQ(maker_.GetHistory(), "bcdef");
  // Each contiguous run of at least two bytes of "bcdef" is asked once, grouped by first byte and
  // shortest first: 4 + 3 + 2 + 1 = 10 runs.
  EXPECT_EQ(asked,
            (std::vector<std::string>{"bc", "bcd", "bcde", "bcdef", "cd", "cde", "cdef", "de", "def", "ef"}));
}

TEST_F(AutoMakeTest, FullListMakesRoomAtIndex49) {
  maker_.SetMode(1);
  maker_.SetCodeSource(CodeKFor(2));
  // Distinct bytes: every commit after the first files one new two-byte word.
  std::vector<std::string> filed;
  // The 52 bytes '!' to 'T' give 51 two-byte words, which the assertion below requires to be
  // exactly kMaxWordsPerCode. Until the list is full, the words are kept in the order they were
  // made.
  for (char c = '!'; c < '!' + 52; ++c) {
    if (c > '!') filed.push_back(std::string{static_cast<char>(c - 1), c});
    maker_.SetWord(std::string(1, c).c_str());
  }
  std::vector<std::string> words;
  ASSERT_EQ(maker_.QueryCand("k", words), 1);
  ASSERT_EQ(words, filed);
  ASSERT_EQ(words.size(), CAutoMakeManager::kMaxWordsPerCode);

  const char next = '!' + 52;
  maker_.SetWord(std::string(1, next).c_str());
  std::vector<std::string> expected = filed;
  // On a full list the word at index 49 is dropped and the new word goes to the front, so the
  // length stays 51.
  expected.erase(expected.begin() + 49);
  expected.insert(expected.begin(), std::string{static_cast<char>(next - 1), next});
  maker_.QueryCand("k", words);
  EXPECT_EQ(words, expected);
}

TEST_F(AutoMakeTest, DeleteWordCutsHistoryAndMap) {
  maker_.SetMode(1);
  maker_.SetCodeSource(
      [](const std::string& word) { return std::vector<std::string>{word == "12" ? "only" : "many"}; });
  // Words made: "12" under "only"; "123", "23", "1234", "234" and "34" under "many".
  for (const char* commit : {"1", "2", "3", "4"}) maker_.SetWord(commit);
  std::vector<std::string> words;
  ASSERT_EQ(maker_.QueryCand("only", words), 1);

  maker_.DeleteWord("12");
  EXPECT_EQ(maker_.GetHistory(), "34");
  EXPECT_EQ(maker_.QueryCand("only", words), 0);
  EXPECT_TRUE(words.empty());

  maker_.DeleteWord("23");
  maker_.DeleteWord("9");  // too short: ignored
  EXPECT_EQ(maker_.GetHistory(), "34");
  maker_.QueryCand("many", words);
  // "23" is gone from the list, and the others keep the order they were made in.
  EXPECT_EQ(words, (std::vector<std::string>{"123", "1234", "234", "34"}));
}

TEST_F(AutoMakeTest, StoringSkipsShortPhrasesAndRefusedWords) {
  maker_.SetMode(CAutoMakeManager::kModeStore);
  Sql("insert into DuanYuUserPhraseV1 values(NULL, 'k', '12', 0);");
  struct Case {
    const char* code;
    const char* word;
    int result;
  } cases[] = {
      {"k", "12", 1},  // a short phrase holds it: nothing stored
      {"k", "34", 1},  // new: stored with Freq 1
      {"k", "ab", 0},  // words with a-z are refused
  };
  for (const Case& c : cases) EXPECT_EQ(maker_.DoCand(c.code, c.word), c.result) << c.word;
  EXPECT_EQ(StoredUserPhrases(), std::vector<std::string>{"k|34|1"});
}

TEST_F(AutoMakeTest, PickingAMadeWordStoresAndForgetsIt) {
  maker_.SetMode(CAutoMakeManager::kModeStore);
  maker_.SetCodeSource(CodeKFor(2));
  for (const char* commit : {"5", "6", "7"}) maker_.SetWord(commit);
  maker_.SetWord("56");  // the pick of the made word
  EXPECT_EQ(StoredUserPhrases(), std::vector<std::string>{"k|56|1"});
  std::vector<std::string> words;
  maker_.QueryCand("k", words);
  EXPECT_EQ(words, std::vector<std::string>{"67"});
  EXPECT_EQ(maker_.GetHistory(), "");
}

}  // namespace
