// The console on the full dictionaries (skipped when they have not been built).
#include <gtest/gtest.h>

#include <sstream>

#include "engine/base/SolSingleton.h"
#include "engine/facade/DBTableQuery.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/engine/ConsoleLines.h"
#include "tools/engine/Console.h"

namespace {

namespace fs = std::filesystem;
using tavrini::console::Console;
using tavrini::console::Options;

using consoletest::Fields;
using consoletest::IndexOf;

// Each test runs console commands over its own copy of the full dictionaries and an empty user
// folder, both under dir_, so the picks of one test change the use counts of no other.
class FullDictConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path full = tavrini::test::FullDictDir();
    if (full.empty()) GTEST_SKIP() << "the full dictionaries are not built";
    // Picks write use counts into the mapped files: work on a copy.
    fs::copy(full, dir_.path() / "dict");
    fs::create_directories(dir_.path() / "user" / "MB");
  }
  // The CDBTableQuery singleton outlives each Console; releasing it here keeps this test's opened
  // tables from being reused by the next test, which works on a fresh copy.
  void TearDown() override { SolSingleton<CDBTableQuery>::Release(); }

  // Each call builds a new Console, so every Run acts as one fresh start that reads what earlier
  // runs wrote to the user folder. Every command's answer goes into one stream, and the lines come
  // back in order, so the tests can find a command's answer by counting the lines the earlier
  // commands gave.
  std::vector<std::string> Run(const std::vector<std::string>& commands, const std::string& method = "py26",
                               bool traditional = false, size_t maxShown = 10) {
    Options options;
    options.maxShown = maxShown;
    // Both folders are given with a trailing slash.
    options.dictFolder = (dir_.path() / "dict").string() + "/";
    options.userFolder = (dir_.path() / "user").string() + "/";
    options.method = method;
    options.traditional = traditional;
    Console console(options);
    std::ostringstream out;
    for (const std::string& command : commands) console.Execute(command, out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  tavrini::test::TempDir dir_;
};

TEST_F(FullDictConsoleTest, NihaoCommitsWithAssociationWords) {
  // "type" answers two lines, the candidates and the split, and "pick" answers two more, the
  // commit and the association words. More than one field in lines[3] means at least one word
  // follows the line's label.
  const std::vector<std::string> lines = Run({"type nihao", "pick 0"});
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(IndexOf(lines[0], "你好"), 0);
  EXPECT_EQ(lines[1], "split\tni'hao");
  EXPECT_EQ(lines[2], "commit\t你好");
  EXPECT_GT(Fields(lines[3]).size(), 1u) << lines[3];
}

TEST_F(FullDictConsoleTest, NineKeyDigitsBringNihaoAmongTheFirstThree) {
  // On the nine-key pad, "type" answers three lines here; the third has to list "ni" among its
  // fields.
  const std::vector<std::string> lines = Run({"type 64426"}, "py9");
  ASSERT_EQ(lines.size(), 3u);
  const int place = IndexOf(lines[0], "你好");
  EXPECT_GE(place, 0);
  EXPECT_LT(place, 3);
  EXPECT_EQ(lines[1], "split\tni'hao");
  EXPECT_NE(IndexOf(lines[2], "ni"), -1);
}

TEST_F(FullDictConsoleTest, WubiCodeListsNihao) {
  const std::vector<std::string> lines = Run({"type wqvb"}, "wb26");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(IndexOf(lines[0], "你好"), -1) << lines[0];
}

TEST_F(FullDictConsoleTest, WubiFullCodesCommitTheirEverydayWords) {
  const std::vector<std::string> lines =
      Run({"type khlg", "pick 0", "type pywf", "pick 0", "type wcng", "pick 0"}, "wb26");
  std::string committed;
  for (const std::string& line : lines) {
    // substr(7) drops "commit" and its tab, so the committed texts are joined in pick order.
    if (line.starts_with("commit\t")) committed += line.substr(7);
  }
  EXPECT_EQ(committed, "中国社会公司");
}

TEST_F(FullDictConsoleTest, TraditionalCharacters) {
  const std::vector<std::string> lines = Run({"type nihao", "type zhongguo"}, "py26", true);
  EXPECT_EQ(IndexOf(lines[0], "你好"), 0);
  EXPECT_EQ(IndexOf(lines[2], "中國"), 0);
  EXPECT_EQ(IndexOf(lines[2], "中国"), -1);
}

TEST_F(FullDictConsoleTest, TraditionalOutputTakesTaiwanForms) {
  const std::pair<const char*, const char*> words[] = {
      {"chifan", "吃飯"},   {"miantiao", "麵條"}, {"limian", "裡面"},
      {"zhongren", "眾人"}, {"zhaoji", "著急"},   {"chi", "吃"},
  };
  for (const auto& [code, word] : words) {
    const std::vector<std::string> lines = Run({std::string("type ") + code, "pick 0"}, "py26", true);
    ASSERT_EQ(lines.size(), 4u) << code;
    EXPECT_EQ(IndexOf(lines[0], word), 0) << lines[0];
    EXPECT_EQ(lines[2], std::string("commit\t") + word);
    // Association words, looked up on the simplified form of the text.
    EXPECT_GT(Fields(lines[3]).size(), 1u) << code;
    // None of the older character forms may appear in any answer line, the association words
    // included.
    for (const std::string& line : lines) {
      for (const char* older : {"喫", "麪", "裏", "衆", "着"}) {
        EXPECT_EQ(line.find(older), std::string::npos) << line;
      }
    }
  }
}

TEST_F(FullDictConsoleTest, LetterPartialPickLeavesTheLettersAfterThoseItCovers) {
  const struct {
    const char* typed;
    const char* split;
    const char* word;
    const char* left;  // the split after the pick
  } cases[] = {
      {"tiangji", "ti'ang'ji", "田", "g'ji"},  // the best candidate divides the letters otherwise
      {"xi'anle", "xi'an'le", "西", "an'le"},  // the user's separator is part of the code
  };
  for (const auto& c : cases) {
    // A first run, showing up to 100 candidates, finds the place of the word. The second run then
    // starts fresh, so that place still holds when it picks.
    const std::vector<std::string> listed = Run({std::string("type ") + c.typed}, "py26", false, 100);
    ASSERT_EQ(listed.at(1), std::string("split\t") + c.split);
    const int index = IndexOf(listed[0], c.word);
    ASSERT_GE(index, 0) << c.typed;
    const std::vector<std::string> lines =
        Run({std::string("type ") + c.typed, "pick " + std::to_string(index), "back"}, "py26", false, 100);
    // The seven lines are: "type" gives cands and split (0 to 1), the partial pick gives partial,
    // cands and split (2 to 4), and "back" gives cands and split (5 to 6).
    ASSERT_EQ(lines.size(), 7u) << c.typed;
    EXPECT_EQ(lines[2], std::string("partial\t") + c.word);
    EXPECT_EQ(lines[4], std::string("split\t") + c.left);
    EXPECT_EQ(lines[6], std::string("split\t") + c.split) << "backspace gives back the code as typed";
  }
}

TEST_F(FullDictConsoleTest, NineKeyPickRunningPastTheDigitsLeavesTheRestToCompose) {
  // The place of `word` in the last list that `commands` show.
  auto place = [&](const std::vector<std::string>& commands, const std::string& word) {
    // Every call replays the commands from a fresh start. Scanning from the end finds the last
    // candidate list shown; -1 means no list had the word.
    const std::vector<std::string> lines = Run(commands, "py9", false, 100);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      if (line->starts_with("cands\t")) return IndexOf(*line, word);
    }
    return -1;
  };
  // 米, the reading hao, then 好慢 (hao'man): past the digits 6 2 it is held
  // back with a (2) left to compose; after the digit 6 alone it covers every
  // digit and commits.
  const struct {
    const char* digits;
    std::vector<std::string> answer;  // of the last pick
  } cases[] = {
      {"6442662", {"partial\t米好慢", "split\ta"}},
      {"644266", {"commit\t米好慢"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> commands = {std::string("type ") + c.digits};
    const int mi = place(commands, "米");
    ASSERT_GE(mi, 0) << c.digits;
    commands.push_back("pick " + std::to_string(mi));
    commands.push_back("row hao");
    const int haoman = place(commands, "好慢");
    ASSERT_GE(haoman, 0) << c.digits;
    commands.push_back("pick " + std::to_string(haoman));
    const std::vector<std::string> lines = Run(commands, "py9");
    // type, pick and row answer three, four and three lines.
    ASSERT_GT(lines.size(), 10u) << c.digits;
    EXPECT_EQ(lines[10], c.answer[0]) << c.digits;
    if (c.answer.size() > 1) {
      EXPECT_EQ(lines.at(12), c.answer[1]) << c.digits;
    }
  }
}

TEST_F(FullDictConsoleTest, FifthCandidatePickedAFewTimesRisesAfterARestart) {
  const std::vector<std::string> before = Run({"type shi"});
  // Field 0 is the line's label, so field 5 is the candidate at index 4, the fifth one. This index
  // 4 is what the first "pick 4" picks.
  const std::string fifth = Fields(before[0]).at(5);
  Run({"type shi", "pick 4"});
  // The fifth candidate's place is looked up again before each pick, because the earlier picks may
  // already have moved it.
  Run({"type shi", "pick " + std::to_string(IndexOf(Run({"type shi"})[0], fifth))});
  Run({"type shi", "pick " + std::to_string(IndexOf(Run({"type shi"})[0], fifth))});
  const std::vector<std::string> after = Run({"type shi"});
  // After three picks over separate runs, the word must stand ahead of index 4, among the first
  // four.
  EXPECT_LT(IndexOf(after[0], fifth), 4) << after[0];
}

}  // namespace
