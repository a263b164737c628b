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

class FullDictConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path full = tavrini::test::FullDictDir();
    if (full.empty()) GTEST_SKIP() << "the full dictionaries are not built";
    // Picks write use counts into the mapped files: work on a copy.
    fs::copy(full, dir_.path() / "dict");
    fs::create_directories(dir_.path() / "user" / "MB");
  }
  void TearDown() override { SolSingleton<CDBTableQuery>::Release(); }

  std::vector<std::string> Run(const std::vector<std::string>& commands, const std::string& method = "py26",
                               bool traditional = false) {
    Options options;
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
  const std::vector<std::string> lines = Run({"type nihao", "pick 0"});
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(IndexOf(lines[0], "你好"), 0);
  EXPECT_EQ(lines[1], "split\tni'hao");
  EXPECT_EQ(lines[2], "commit\t你好");
  EXPECT_GT(Fields(lines[3]).size(), 1u) << lines[3];
}

TEST_F(FullDictConsoleTest, NineKeyDigitsBringNihaoAmongTheFirstThree) {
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

TEST_F(FullDictConsoleTest, TraditionalCharacters) {
  const std::vector<std::string> lines = Run({"type nihao", "type zhongguo"}, "py26", true);
  EXPECT_EQ(IndexOf(lines[0], "你好"), 0);
  EXPECT_EQ(IndexOf(lines[2], "中國"), 0);
  EXPECT_EQ(IndexOf(lines[2], "中国"), -1);
}

TEST_F(FullDictConsoleTest, FifthCandidatePickedAFewTimesRisesAfterARestart) {
  const std::vector<std::string> before = Run({"type shi"});
  const std::string fifth = Fields(before[0]).at(5);
  Run({"type shi", "pick 4"});
  Run({"type shi", "pick " + std::to_string(IndexOf(Run({"type shi"})[0], fifth))});
  Run({"type shi", "pick " + std::to_string(IndexOf(Run({"type shi"})[0], fifth))});
  const std::vector<std::string> after = Run({"type shi"});
  EXPECT_LT(IndexOf(after[0], fifth), 4) << after[0];
}

}  // namespace
