// The engine console's commands on small dictionaries, in process and as the
// real program.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "engine/base/SolSingleton.h"
#include "engine/facade/DBTableQuery.h"
#include "tests/engine/facade/EngineFixture.h"
#include "tests/keyboard/model/ModelFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ExampleLines.h"
#include "tests/tools/engine/ConsoleLines.h"
#include "tools/engine/Console.h"

namespace {

namespace fs = std::filesystem;
using tavrini::console::Console;
using tavrini::console::Options;

using consoletest::Fields;
using consoletest::IndexOf;
using consoletest::Lines;
using exampletest::ExampleLines;
using exampletest::RunExampleLine;
using exampletest::RunShell;
using exampletest::ShellResult;

// Each test gets a fresh temporary folder holding the small dictionaries in dict/ and an empty
// user/MB/ for what the console learns.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    facadetest::WriteSmallDictionaries(dir_.path() / "dict");
    // A fatal failure inside the helper ends only the helper; this check ends SetUp, and so the
    // test body is skipped rather than run without dictionaries.
    ASSERT_FALSE(HasFatalFailure());
    fs::create_directories(dir_.path() / "user" / "MB");
  }
  // Releases the table query that SolSingleton keeps, so the next test, with its own folders, does
  // not start on this test's instance.
  void TearDown() override { SolSingleton<CDBTableQuery>::Release(); }

  Options MakeOptions(const std::string& method = "py26") const {
    Options options;
    // Both folders are passed with a trailing "/".
    options.dictFolder = (dir_.path() / "dict").string() + "/";
    options.userFolder = (dir_.path() / "user").string() + "/";
    options.method = method;
    return options;
  }

  // Runs `commands` on a console of its own (started and released around them).
  std::vector<std::string> Run(const std::vector<std::string>& commands, const Options& options) const {
    // A console of its own for each Run, destroyed on return: what one Run learns reaches the next
    // only through the user folder, as LearningLastsIntoTheNextRun relies on.
    Console console(options);
    std::ostringstream out;
    // All commands answer into one stream, so the line indexes in the tests count across commands;
    // "type nihao" then "pick 0" gives cands, split, commit and assoc.
    for (const std::string& command : commands) console.Execute(command, out);
    return Lines(out.str());
  }
  std::vector<std::string> Run(const std::vector<std::string>& commands) const {
    return Run(commands, MakeOptions());
  }

  tavrini::test::TempDir dir_;
};

TEST_F(ConsoleTest, TypeAndPickCommitWithAssociationWords) {
  const std::vector<std::string> lines = Run({"type nihao", "pick 0"});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(IndexOf(lines[0], "你好"), 0);
  EXPECT_EQ(lines[1], "split\tni'hao");
  EXPECT_EQ(lines[2], "commit\t你好");
  EXPECT_EQ(Fields(lines[3]).front(), "assoc");
  EXPECT_NE(IndexOf(lines[3], "吗"), -1);
}

TEST_F(ConsoleTest, PartialPickContinuesWithTheRestOfTheCode) {
  // The position of 中国 is looked up rather than assumed, since the pick below needs its index.
  std::vector<std::string> lines = Run({"type zhongguoren"});
  const int zhongguo = IndexOf(lines[0], "中国");
  ASSERT_GE(zhongguo, 0);
  lines = Run({"type zhongguoren", "pick " + std::to_string(zhongguo)});
  // The pick answers partial, then the candidates and split for the letters left ("ren"), after
  // the two lines of the type.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "partial\t中国");
  EXPECT_EQ(IndexOf(lines[3], "人"), 0);
  EXPECT_EQ(lines[4], "split\tren");
  // A third command picks 人 and commits the whole phrase, as the sixth line.
  lines = Run({"type zhongguoren", "pick " + std::to_string(zhongguo), "pick 0"});
  EXPECT_EQ(lines[5], "commit\t中国人");
}

TEST_F(ConsoleTest, EachPadAnswersInItsOwnShape) {
  // On py9 a type answers three lines: candidates, the split the digits 64426 were read as, and
  // the list of readings.
  std::vector<std::string> lines = Run({"method py9", "type 64426"});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(IndexOf(lines[0], "你好"), 0);
  EXPECT_EQ(lines[1], "split\tni'hao");
  EXPECT_EQ(Fields(lines[2]).front(), "readings");
  EXPECT_NE(IndexOf(lines[2], "ni"), -1);

  lines = Run({"method wb26", "type wq"});
  // wb26 answers one line only, with no split, and each candidate after the first carries its
  // remaining code ("vb", "iy").
  EXPECT_EQ(lines, (std::vector<std::string>{"cands\t你\t你好vb\t你们iy"}));

  Options options = MakeOptions();
  // maxShown cuts the list to its first candidate, and traditional turns it into 中國.
  options.maxShown = 1;
  options.traditional = true;
  lines = Run({"type zhongguo"}, options);
  EXPECT_EQ(lines.front(), "cands\t中國");
}

TEST_F(ConsoleTest, WubiPickCommitsTheWordWithoutItsCodeHint) {
  const std::vector<std::string> lines = Run({"method wb26", "type wq", "pick 1"});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "cands\t你\t你好vb\t你们iy");
  EXPECT_EQ(lines[1], "commit\t你好");
  EXPECT_EQ(lines[2], "assoc\t吗\t啊");
}

TEST_F(ConsoleTest, RowAndBackTakeStepsOnTheNineKeyPad) {
  // Each command answers three lines: the type (0-2), "row ni" (3-5), the first back (6-8) and the
  // second back (9-11).
  const std::vector<std::string> lines = Run({"method py9", "type 64426", "row ni", "back", "back"});
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[4], "split\tni'hao");  // the chosen reading narrows the query
  EXPECT_EQ(IndexOf(lines[3], "你好"), 0);
  EXPECT_EQ(IndexOf(lines[5], "hao"), 0);  // the list now reads the digits left
  // Backspace over the reading gives back what typing showed.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.begin() + 9),
            std::vector<std::string>(lines.begin(), lines.begin() + 3));
  // The second back drops the last digit, leaving 6442.
  EXPECT_EQ(lines[10], "split\tni'ha");  // then the last digit goes
}

TEST_F(ConsoleTest, BackUndoesAPartialPickAndEndsInIdle) {
  std::vector<std::string> lines = Run({"type zhongguoren"});
  const int zhongguo = IndexOf(lines[0], "中国");
  ASSERT_GE(zhongguo, 0);
  // Nine lines: the type gives 2, the pick 3 (partial, candidates, split), each back 2; the first
  // back restores the typed state and the second drops the last letter.
  lines = Run({"type zhongguoren", "pick " + std::to_string(zhongguo), "back", "back"});
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[2], "partial\t中国");
  EXPECT_EQ(lines[5], lines[0]);  // the pick is taken back whole
  EXPECT_EQ(lines[6], lines[1]);
  EXPECT_EQ(lines[8], "split\tzhong'guo're");

  // "method" answers nothing; back and row with nothing typed answer idle, and so does a back that
  // removes the only digit; a pick then has nothing to pick from.
  lines = Run({"method py9", "back", "row ni", "type 6", "back", "back", "pick 0"});
  EXPECT_EQ(lines, (std::vector<std::string>{"idle", "idle", lines[2], lines[3], lines[4], "idle", "idle",
                                             "error\tno candidates to pick from"}));
}

TEST_F(ConsoleTest, RowNeedsAReadingOfTheList) {
  const std::vector<std::string> lines =
      Run({"row ni", "method py9", "type 64426", "row nihao", "row", "back now", "row ni"});
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "error\trow needs py9");
  EXPECT_EQ(lines[4], "error\tno reading \"nihao\" in the list");
  EXPECT_EQ(lines[5], "error\trow needs a reading");
  EXPECT_EQ(lines[6], "error\tback takes no argument");
  EXPECT_EQ(lines[8], "split\tni'hao");
}

TEST_F(ConsoleTest, BadCommandsReportAnErrorAndTheConsoleGoesOn) {
  // Each of these answers exactly one error line.
  const std::vector<std::string> bad = {
      "frobnicate",  "pick 0", "type",        "type NiHao",
      "type ni hao", "method", "method py10", "traditional maybe",
  };
  std::vector<std::string> commands = bad;
  commands.push_back("type nihao");
  commands.push_back("pick 99");
  commands.push_back("pick -1");
  commands.push_back("pick 1x");
  commands.push_back("method py9");
  commands.push_back("type 1234");
  commands.push_back("type nihao");
  commands.push_back("  ");
  commands.push_back("# a comment");
  const std::vector<std::string> lines = Run(commands);
  size_t errors = 0;
  for (const std::string& line : lines) errors += line.starts_with("error\t") ? 1 : 0;
  // Five errors beyond the bad list: the three picks out of range or malformed, "type 1234" (1 is
  // not a key on py9) and letters on py9; blank and "#" lines answer nothing.
  EXPECT_EQ(errors, bad.size() + 5);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "split\tni'hao"), lines.end());
}

TEST_F(ConsoleTest, LearningLastsIntoTheNextRun) {
  // 时 starts second for "shi"; once picked in one run, it comes first in the next.
  std::vector<std::string> lines = Run({"type shi"});
  ASSERT_EQ(IndexOf(lines[0], "时"), 1);
  Run({"type shi", "pick 1"});
  lines = Run({"type shi"});
  EXPECT_EQ(IndexOf(lines[0], "时"), 0);
}

// The program itself: its standard output holds answers only.
ShellResult RunProgram(const std::string& arguments, const std::string& input = "") {
  // printf turns each "\n" in `input` into a line end, and discarding standard error leaves only
  // the answers in `output`.
  return RunShell("printf '" + input + "' | " TAVRINI_ENGINE_EXE " " + arguments + " 2>/dev/null");
}

// Each line's first tab field must be one of the console's answer tags.
bool OnlyAnswerLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::string tag = Fields(line).front();
    if (tag != "cands" && tag != "split" && tag != "readings" && tag != "commit" && tag != "assoc" &&
        tag != "partial" && tag != "idle" && tag != "error") {
      return false;
    }
  }
  return true;
}

TEST_F(ConsoleTest, ProgramTakesCommandsFromArgumentsOrStandardInput) {
  const std::string folders =
      "--dict '" + (dir_.path() / "dict").string() + "' --user '" + (dir_.path() / "user").string() + "'";
  // The arguments form one command line; ";" parts commands, whether an
  // argument of its own or inside one.
  ShellResult run = RunProgram(folders + " --method py9 type 64426 ';' pick 0");
  // Five lines: three for the py9 type, then commit and assoc for the pick.
  std::vector<std::string> lines = Lines(run.output);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(OnlyAnswerLines(lines));
  EXPECT_EQ(lines[3], "commit\t你好");
  EXPECT_EQ(RunProgram(folders + " --method py9 'type 64426; pick 0'").output, run.output);
  EXPECT_EQ(Lines(RunProgram(folders + " type nihao").output).front().rfind("cands\t你好", 0), 0u);
  // "\;" is a ";" inside a command, "\\" a backslash.
  run = RunProgram(folders + " --method py9 type 64 ';' row 'n\\;i\\\\'");
  EXPECT_EQ(Lines(run.output).back(), "error\tno reading \"n;i\\\" in the list");

  // Read from standard input, an error does not end the run.
  run = RunProgram(folders, "type nihao\\nbogus\\ntype nihao\\n");
  // Five lines: candidates and split, one error for "bogus", then the same two lines again.
  lines = Lines(run.output);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(IndexOf(lines[0], "你好"), 0);
  EXPECT_TRUE(lines[2].starts_with("error\t"));
  EXPECT_EQ(lines[3], lines[0]);

  // An unknown method or option exits with status 2 and writes nothing to standard output; --help
  // writes its usage there and exits 0.
  run = RunProgram("--method qwerty");
  EXPECT_TRUE(run.output.empty());
  EXPECT_EQ(run.status, 2);
  run = RunProgram("--frobnicate");
  EXPECT_TRUE(run.output.empty());
  EXPECT_EQ(run.status, 2);
  run = RunProgram("--help");
  EXPECT_TRUE(run.output.starts_with("usage: tavrini-engine ")) << run.output;
  EXPECT_EQ(run.status, 0);

  lines = Lines(RunProgram(folders +
                           " --method py9 type 64426 ';' row ni ';' back ';' back ';' back ';' back ';' "
                           "back ';' back ';' back")
                    .output);
  // Twenty-three lines: the type (0-2), "row ni" (3-5), then seven backs. Each back that leaves
  // digits answers three lines: 6442, 644, 64 and 6 (split "n" at 19). The last two backs answer
  // idle.
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_TRUE(OnlyAnswerLines(lines));
  EXPECT_EQ(lines[4], "split\tni'hao");
  EXPECT_EQ(lines[7], "split\tni'hao");
  EXPECT_EQ(lines[19], "split\tn");
  EXPECT_EQ(lines[21], "idle");
  EXPECT_EQ(lines[22], "idle");
}

TEST_F(ConsoleTest, ProgramReadsPastALineTooLongToKeepAndGoesOn) {
  const std::string folders =
      "--dict '" + (dir_.path() / "dict").string() + "' --user '" + (dir_.path() / "user").string() + "'";
  // Input with no line end for megabytes (a binary file, /dev/zero) is read
  // past rather than held: it answers one error, in the middle and at the end.
  const ShellResult run = RunShell(
      "{ head -c 5000000 /dev/zero | tr '\\0' a; printf '\\ntype nihao\\n'; head -c 4500000 /dev/zero; } "
      "| " TAVRINI_ENGINE_EXE " " +
      folders + " 2>/dev/null");
  // 5,000,000 letters, then a good line, then 4,500,000 NUL bytes with no line end; both runs
  // exceed 4194304 bytes, so the answers are an error, candidates and split, and the same error.
  const std::vector<std::string> lines = Lines(run.output);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "error\ta line longer than 4194304 bytes is left out");
  EXPECT_EQ(IndexOf(lines[1], "你好"), 0);
  EXPECT_EQ(lines[3], lines[0]);
}

TEST_F(ConsoleTest, ProgramStopsWithExitStatusOneAtTheFirstFailedCommand) {
  const std::string folders =
      "--dict '" + (dir_.path() / "dict").string() + "' --user '" + (dir_.path() / "user").string() + "'";
  // Given as arguments, the commands stop at the first error; `answered` counts the lines before
  // it ("type nihao" gives two).
  const struct {
    const char* commands;
    size_t answered;  // lines before the error line
  } cases[] = {
      {"type NiHao ';' type nihao", 0},
      {"type nihao ';' pick 99 ';' pick 0", 2},
      {"type nihao ';' frobnicate", 2},
      {"method py10 ';' type nihao", 0},
  };
  for (const auto& c : cases) {
    const ShellResult run = RunProgram(folders + " " + c.commands);
    const std::vector<std::string> lines = Lines(run.output);
    EXPECT_EQ(run.status, 1) << c.commands;
    // Exactly one line past the answers: nothing after the error ran.
    ASSERT_EQ(lines.size(), c.answered + 1) << c.commands << "\n" << run.output;
    EXPECT_TRUE(lines.back().starts_with("error\t")) << c.commands;
  }
}

// A bundle folder whose assets.zip holds the small dictionaries (English
// too: the installer wants every dictionary the engine reads), packed by the
// dictionary compiler as the build's bundle holds the full ones.
fs::path WriteBundle(const fs::path& folder, const fs::path& dict) {
  const fs::path bundle = folder / "bundle";
  // English is added to the dict folder, and the whole folder is packed into bundle/assets.zip.
  modeltest::WriteSmallEnglish(dict);
  modeltest::PackAssets(dict, bundle / "assets.zip");
  return bundle;
}

std::string Environment(const fs::path& home, const fs::path& bundle) {
  // TAVRINI_HOME picks the folder the archive is extracted into (as AssetsTest shows), and
  // TAVRINI_BUNDLE where the archive is read from.
  return "TAVRINI_HOME='" + home.string() + "' TAVRINI_BUNDLE='" + bundle.string() + "'";
}

TEST_F(ConsoleTest, ProgramExtractsTheBundledArchiveOnFirstStart) {
  const fs::path bundle = WriteBundle(dir_.path(), dir_.path() / "dict");
  const fs::path home = dir_.path() / "home";
  const ShellResult run = RunExampleLine("tavrini-engine 'type nihao' 2>/dev/null", TAVRINI_ENGINE_EXE,
                                         dir_.path(), Environment(home, bundle));
  EXPECT_TRUE(run.output.starts_with("cands\t你好")) << run.output;
  // The first start extracted the dictionaries and made the user database.
  EXPECT_TRUE(fs::exists(home / "assets" / "dict" / "py.u.v1.idx"));
  EXPECT_TRUE(fs::exists(home / "assets" / "user" / "MB" / "UserData.db"));
}

TEST_F(ConsoleTest, ProgramSetsAsideAFileInPlaceOfTheUserFolderAndGoesOn) {
  const fs::path bundle = WriteBundle(dir_.path(), dir_.path() / "dict");
  const fs::path home = dir_.path() / "home";
  fs::create_directories(home / "assets");
  // A plain file sits where the user folder belongs: the run still answers with status 0, writes
  // one line to standard error and makes the database in a new folder.
  tavrini::test::WriteFile(home / "assets" / "user", "mine");
  const fs::path errors = dir_.path() / "errors";
  const ShellResult run = RunExampleLine("tavrini-engine 'type nihao' 2>'" + errors.string() + "'",
                                         TAVRINI_ENGINE_EXE, dir_.path(), Environment(home, bundle));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.output.starts_with("cands\t你好")) << run.output;
  EXPECT_EQ(Lines(tavrini::test::ReadFile(errors)).size(), 1u) << tavrini::test::ReadFile(errors);
  EXPECT_TRUE(fs::exists(home / "assets" / "user" / "MB" / "UserData.db"));
}

TEST_F(ConsoleTest, CodeLongerThanTheKeyboardTakesIsRefused) {
  // 41 keys are taken and 42 refused, on py9 too; "type nihao" on py9 then fails for its letters,
  // not for its length.
  const std::string letters(41, 'a');
  std::vector<std::string> lines = Run({"type " + letters, "type " + letters + "a", "method py9",
                                        "type " + std::string(42, '6'), "type nihao"});
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(Fields(lines[0]).front(), "cands");
  EXPECT_EQ(lines[2], "error\ttype takes at most 41 keys");
  EXPECT_EQ(lines[3], "error\ttype takes at most 41 keys");
  EXPECT_EQ(lines[4], "error\ttype needs digits 2-9 on py9");

  // A line of a megabyte gets its answer at once, and the console goes on.
  const fs::path input = dir_.path() / "input.txt";
  // A line of a mebibyte is under the 4194304-byte cap, so it is read whole and refused for its
  // length; the next line still answers.
  tavrini::test::WriteFile(input, "type " + std::string(1 << 20, 'a') + "\ntype nihao\n");
  const std::string command = TAVRINI_ENGINE_EXE " --dict '" + (dir_.path() / "dict").string() +
                              "' --user '" + (dir_.path() / "user").string() + "' < '" + input.string() +
                              "' 2>/dev/null";
  // The output is read to its end; pclose gives the shell's status, and 0 means the program exited
  // 0.
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::array<char, 4096> buffer{};
  std::string output;
  for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    output.append(buffer.data(), n);
  EXPECT_EQ(pclose(pipe), 0);
  lines = Lines(output);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "error\ttype takes at most 41 keys");
  EXPECT_EQ(IndexOf(lines[1], "你好"), 0);
}

// A reader runs the README's console lines as they are written.
TEST_F(ConsoleTest, EveryConsoleLineOfTheReadmeRuns) {
  const fs::path bundle = WriteBundle(dir_.path(), dir_.path() / "dict");
  // Each README line naming tavrini-engine runs against a home of its own, so every one is a first
  // start from the bundle.
  const std::vector<std::string> lines = ExampleLines(TAVRINI_README, "tavrini-engine");
  EXPECT_GE(lines.size(), 3u);
  int count = 0;
  for (const std::string& line : lines) {
    const fs::path home = dir_.path() / ("home" + std::to_string(++count));
    const ShellResult run = RunExampleLine(line, TAVRINI_ENGINE_EXE, dir_.path(), Environment(home, bundle));
    EXPECT_EQ(run.status, 0) << line << "\n" << run.output;
    EXPECT_TRUE(run.output.starts_with("cands\t")) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("error\t"), std::string::npos) << line << "\n" << run.output;
  }
}

// A console whose start runs out of memory ends with one line and status 1,
// never with "terminate called": under a limit on its address space just
// above what loading its libraries takes, where there is no memory even for
// the exception. That limit differs with the build, so it is found first.
TEST(ConsoleStartTest, AStartShortOfMemoryEndsWithOneLine) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizer's own reserved address space would make the limits below meaningless.
  GTEST_SKIP() << "the address sanitizer reserves address space of its own";
#endif
  const tavrini::test::TempDir dir;
  const std::string folder = dir.path().string();
  // ulimit -v takes KiB and bounds the shell and the program it starts; 2>&1 brings the program's
  // messages into `output`.
  const auto run = [&](long kib) {
    return RunShell("ulimit -v " + std::to_string(kib) + "; TAVRINI_HOME='" + folder +
                    "/home' " TAVRINI_ENGINE_EXE " --dict '" + folder + "/dict' --user '" + folder +
                    "/user' 'type ni' 2>&1");
  };
  // The loader says it could not map a library, or its thread's data, with
  // status 127, or (lower still) dies by a signal before a word of its own;
  // the lowest limit past that is found by bisection.
  const auto notLoaded = [](const ShellResult& result) {
    // A program that loaded would name itself or show "terminate"; a death by signal (shell status
    // above 128) without either means the loader failed.
    const bool said = result.output.find("tavrini") != std::string::npos ||
                      result.output.find("terminate") != std::string::npos;
    return result.status == 127 || (result.status > 128 && !said);
  };
  // 4L << 20 KiB (4 GiB) must load, and 1024 KiB must not; these two bounds start the search.
  long enough = 4L << 20;
  ASSERT_EQ(run(enough).status, 0) << run(enough).output;
  long tooLittle = 1024;
  ASSERT_TRUE(notLoaded(run(tooLittle))) << run(tooLittle).output;
  // The bounds keep their roles: tooLittle never loads and enough always does. It ends when they
  // are 1 KiB apart, about 22 runs from these bounds.
  while (enough - tooLittle > 1) {
    const long middle = (enough + tooLittle) / 2;
    (notLoaded(run(middle)) ? tooLittle : enough) = middle;
  }
  const long loaded = enough;
  int shortStarts = 0;
  // From the lowest limit that loads, up to 1 MiB above it in 4 KiB steps: 256 runs.
  for (long kib = loaded; kib < loaded + 1024; kib += 4) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kib));
    const ShellResult result = run(kib);
    // Below 128 means the program ended by its own exit, not by a signal.
    EXPECT_TRUE(result.status >= 0 && result.status < 128) << result.status << " " << result.output;
    EXPECT_EQ(result.output.find("terminate called"), std::string::npos) << result.output;
    // Runs that started are passed over; a start that failed must print exactly one line with the
    // text for ENOMEM, and exit with status 1.
    if (result.output.find("tavrini-engine: cannot start: ") == std::string::npos) continue;
    ++shortStarts;
    EXPECT_EQ(result.output, "tavrini-engine: cannot start: " + std::string(std::strerror(ENOMEM)) + "\n");
    EXPECT_EQ(result.status, 1);
  }
  // At least one of these limits must reach the short-of-memory start, or the loop tested nothing.
  EXPECT_GT(shortStarts, 0) << "no limit met the start";
}

}  // namespace
