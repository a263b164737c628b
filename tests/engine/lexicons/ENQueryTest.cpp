// The English query over a small English dictionary and the English user table.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/lexicons/ENQuery.h"
#include "os/WaitBudget.h"
#include "tests/engine/lexicons/QueryTestSupport.h"
#include "tests/support/Processes.h"

using dictbytes::Entry;
using dictbytes::Node;
using querytest::E;
using querytest::Words;

namespace {

namespace fs = std::filesystem;

// go gone good he hell hello help helps (helps is hidden: usage 65535)
std::vector<Node> SmallEnglish() {
  Node g{'g',
         {},
         {Node{'o',
               {E(u"去", 40)},
               {Node{'n', {}, {Node{'e', {E(u"走了", 10)}, {}}}},
                Node{'o', {}, {Node{'d', {E(u"好", 60)}, {}}}}}}}};
  Node hell{'l', {E(u"地狱", 20)}, {Node{'o', {E(u"你好", 50)}, {}}}};
  Node help{'p', {E(u"帮助", 30)}, {Node{'s', {E(u"帮", 1, 65535)}, {}}}};
  Node h{'h', {}, {Node{'e', {E(u"他", 100)}, {Node{'l', {}, {hell, help}}}}}};
  return {g, h};
}

std::vector<int32_t> Types(const CandList* list) {
  std::vector<int32_t> types;
  for (const CCandNode* node : *list) types.push_back(node->m_nType);
  return types;
}

class ENQueryTest : public querytest::QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    LoadEnglish(SmallEnglish());
  }
  void AddUserWords() {
    Sql("insert into EnglishUserV1 values(NULL, '43', 'he', 1);"
        "insert into EnglishUserV1 values(NULL, '4357', 'help', 2);");
  }
  // Usage count of an English dictionary word as the file holds it now.
  int32_t DictUsage(const std::string& word) {
    CandList exact;
    SolSingleton<CYingYuDataManager>::Singleton()->QueryData(word.c_str(), &exact, nullptr);
    const int32_t usage = exact.empty() ? -1 : exact.front()->m_nFreq;
    ClearVectorObject2(&exact);
    return usage;
  }

  ENQuery query_;
};

TEST_F(ENQueryTest, LettersAndDigitsFromTheDictionary) {
  struct Case {
    const char* code;
    std::vector<std::string> words;
  } cases[] = {
      // No exact word: the code itself first, then the longer words by length and total.
      {"hel", {"hel", "help", "hell", "hello"}},
      {"he", {"he", "help", "hell", "hello"}},
      {"xyz", {"xyz"}},
      // Digits match every letter of their key.
      {"4355", {"hell", "hello"}},
      {"435", {"435", "help", "hell", "hello"}},  // the typed code is echoed as typed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(query_.QueryData(c.code), 1);
    EXPECT_EQ(Words(query_.GetVectorCandNode()), c.words) << c.code;
  }
  query_.QueryData("hel");
  EXPECT_EQ(query_.GetVectorCandNode()->front()->m_nType, MB_EN_QUERY);
  EXPECT_EQ(query_.GetVectorCandNode()->front()->m_sCode, "hel");
  EXPECT_EQ(query_.GetCandSplit(), "hel");
}

TEST_F(ENQueryTest, UserWordsComeFirstAndStandOnce) {
  AddUserWords();
  struct Case {
    const char* code;
    std::vector<std::string> words;
    std::vector<int32_t> types;
  } cases[] = {
      {"he", {"help", "he", "hell", "hello"}, {MB_EN_USER, MB_EN_USER, MB_EN_DICT, MB_EN_DICT}},
      {"hel", {"help", "hell", "hello"}, {MB_EN_USER, MB_EN_DICT, MB_EN_DICT}},
      {"HEL", {"help"}, {MB_EN_USER}},  // the user table ignores case, the dictionary does not
  };
  for (const Case& c : cases) {
    query_.QueryData(c.code);
    EXPECT_EQ(Words(query_.GetVectorCandNode()), c.words) << c.code;
    EXPECT_EQ(Types(query_.GetVectorCandNode()), c.types) << c.code;
  }
}

TEST_F(ENQueryTest, CapBoundsTheWholeResult) {
  for (const auto& [cap, count] : {std::pair{3, 3u}, std::pair{0, 0u}, std::pair{100, 4u}}) {
    query_.SetMaxCandSize(cap);
    query_.QueryData("he");
    EXPECT_EQ(query_.GetVectorCandNode()->size(), count) << cap;
  }
  query_.SetMaxCandSize(0);
  query_.QueryData("he");
  EXPECT_EQ(query_.GetCandSplit(), "");
}

TEST_F(ENQueryTest, NineKeyPadAddsLettersOfTheFirstDigit) {
  struct Case {
    const char* chosen;
    const char* digits;
    std::vector<std::string> words;
    std::vector<std::string> firstParse;
  } cases[] = {
      // The echo g stands first, so the letter g is not repeated.
      {"",
       "4",
       {"g", "he", "go", "good", "help", "hell", "gone", "hello", "G", "h", "H", "i", "I"},
       {"g", "G", "h", "H", "i", "I"}},
      // Letters chosen: the dictionary is asked for h, e, 5.
      {"h'e",
       "5",
       {"hej", "help", "hell", "hello", "j", "J", "k", "K", "l", "L"},
       {"j", "J", "k", "K", "l", "L"}},
      // A digit without a key: no letters, and the first parse keeps its contents.
      {"", "1", {""}, {"j", "J", "k", "K", "l", "L"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(query_.QuerySelect9GData(c.chosen, c.digits), 1);
    EXPECT_EQ(Words(query_.GetVectorCandNode()), c.words) << c.chosen << "+" << c.digits;
    EXPECT_EQ(*query_.GetFirst9GPyParse(), c.firstParse) << c.chosen << "+" << c.digits;
  }

  // User words are found by their digits, but only while no letter is chosen.
  AddUserWords();
  query_.QuerySelect9GData("", "435");
  EXPECT_EQ(Words(query_.GetVectorCandNode()),
            (std::vector<std::string>{"help", "hell", "hello", "g", "G", "h", "H", "i", "I"}));
  EXPECT_EQ(query_.GetVectorCandNode()->front()->m_nType, MB_EN_USER);
  query_.QuerySelect9GData("h'e", "5");
  EXPECT_EQ(Types(query_.GetVectorCandNode()).at(1), MB_EN_DICT);  // help, from the dictionary
}

TEST_F(ENQueryTest, PickLearnsOrStoresTheWord) {
  AddUserWords();
  query_.QueryData("he");
  EXPECT_EQ(query_.SelectCand("hell"), 1);  // dictionary word: its count in the file
  EXPECT_EQ(query_.SelectCand("he"), 1);    // user word: its Freq
  EXPECT_EQ(query_.SelectCand("hi"), 1);    // not in the result: stored as a new word
  EXPECT_EQ(query_.SelectCand("Hi"), 1);    // refused by the user table
  query_.QueryData("xyz");
  EXPECT_EQ(query_.SelectCand("xyz"), 1);  // the echo: stored
  EXPECT_EQ(DictUsage("hell"), 1);
  EXPECT_EQ(DictUsage("hello"), 0);
  EXPECT_EQ(Rows("select Code, Word, Freq from EnglishUserV1 order by ID"),
            (std::vector<std::string>{"43|he|2", "4357|help|2", "44|hi|0", "999|xyz|0"}));
}

// The count a list shows for the user word `word` of `code` (letters, or
// digits on the nine-key pad); -1 when it is not listed.
int32_t ShownUserCount(ENQuery& query, const char* code, const std::string& word) {
  if (std::isdigit(static_cast<unsigned char>(code[0]))) {
    query.QuerySelect9GData("", code);
  } else {
    query.QueryData(code);
  }
  for (const CCandNode* node : *query.GetVectorCandNode()) {
    if (node->m_sWord == word && node->m_nType == MB_EN_USER) return node->m_nFreq;
  }
  return -1;
}

TEST_F(ENQueryTest, ProcessesLearningOneNewWordAtOnceKeepOneRowThatCountsEveryPick) {
  constexpr int kProcesses = 8;
  // Each process opens the database of its own.
  TearDown();
  fs::create_directories(dir_.path() / "listed");
  const auto Listed = [&] {
    return std::distance(fs::directory_iterator(dir_.path() / "listed"), fs::directory_iterator());
  };
  const std::vector<std::string> errors = tavrini::test::RunProcesses(
      kProcesses,
      [&](int index) {
        // Every pick waits its turn here, however loaded the machine is.
        const tavrini::os::WaitBudget patient(std::chrono::seconds(60));
        QueryTest::SetUp();
        ENQuery query;
        query.QueryData("tavrini");
        // Every process lists the word as new before any picks it.
        tavrini::test::WriteFile(dir_.path() / "listed" / std::to_string(index), "");
        for (int waited = 0; waited < 6000 && Listed() < kProcesses; ++waited)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        query.SelectCand("tavrini");
        query.DeleteVectorCandNode();
        QueryTest::TearDown();
      },
      dir_.path() / "processes");
  for (const std::string& error : errors) EXPECT_EQ(error, "");
  SetUp();
  // The first pick stored the word with 0, each other one counted once.
  EXPECT_EQ(Rows("select Code, Word, Freq from EnglishUserV1"),
            std::vector<std::string>{"8287464|tavrini|7"});
  EXPECT_EQ(ShownUserCount(query_, "tav", "tavrini"), kProcesses - 1);
  query_.SelectCand("tavrini");
  EXPECT_EQ(ShownUserCount(query_, "tav", "tavrini"), kProcesses);
}

// A database written before a word was kept in one row may hold several rows
// of it: the list shows the word once, with what the same picks would have
// counted in one row, and a pick counts in the row it shows.
TEST_F(ENQueryTest, RowsOfOneWordAreShownOnceWithTheirPicksAddedUp) {
  Sql("insert into EnglishUserV1 values(NULL, '44', 'hi', 0);"
      "insert into EnglishUserV1 values(NULL, '44', 'hi', 2);"
      "insert into EnglishUserV1 values(NULL, '44', 'hi', NULL);"
      "insert into EnglishUserV1 values(NULL, '4357', 'help', 65534);"
      "insert into EnglishUserV1 values(NULL, '4357', 'help', 65534);");
  // Three rows stored by three picks, two picks more on the second row.
  EXPECT_EQ(ShownUserCount(query_, "hi", "hi"), 4);
  EXPECT_EQ(ShownUserCount(query_, "44", "hi"), 4);
  query_.QueryData("hi");
  query_.SelectCand("hi");
  EXPECT_EQ(ShownUserCount(query_, "hi", "hi"), 5);
  EXPECT_EQ(Rows("select Freq from EnglishUserV1 where Word = 'hi' order by ID"),
            (std::vector<std::string>{"1", "2", "NULL"}));
  EXPECT_EQ(ShownUserCount(query_, "hel", "help"), kMaxStoredFreq);
  query_.QueryData("xyz");
  query_.SelectCand("hi");  // a pick of a stored word that the list does not show
  EXPECT_EQ(Rows("select count(*), min(Freq) from EnglishUserV1 where Word = 'hi'"),
            std::vector<std::string>{"3|2"});
}

TEST_F(ENQueryTest, ClearingLeavesNoViewOnFreedCandidates) {
  query_.QueryData("he");
  query_.ClearVectorCandNode();
  EXPECT_TRUE(query_.GetVectorCandNode()->empty());
  EXPECT_EQ(query_.GetCandSplit(), "");
  query_.SelectCand("hell");  // no longer in the result: offered to the user table
  EXPECT_EQ(DictUsage("hell"), 0);
  EXPECT_EQ(Rows("select Word from EnglishUserV1"), std::vector<std::string>{"hell"});
}

}  // namespace
