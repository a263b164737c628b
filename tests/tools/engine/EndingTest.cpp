// The engine console asked to end by a signal (SIGTERM, Ctrl+C's SIGINT, a
// closed terminal's SIGHUP, `timeout -s ALRM`'s SIGALRM), or finding its
// reader gone (SIGPIPE), while another process holds the user database and
// the console keeps its picks: it ends as at the end of its input, so the
// picks are written when the holder lets go within the last wait, and told
// lost when it does not, even when its reader stopped reading; then it ends
// by the signal. Signals it was started to ignore change nothing, and an
// output that cannot be written is said and ends the run.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <csignal>
#include <cstring>
#include <thread>

#include "tests/engine/facade/EngineFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ExampleLines.h"
#include "tests/tools/ToolProcess.h"
#include "tests/tools/engine/ConsoleLines.h"
#include "tools/engine/Console.h"

namespace {

namespace fs = std::filesystem;
using consoletest::IndexOf;
using consoletest::Lines;
using namespace tooltest;

constexpr const char* kCode = "nihaozhongguo";
constexpr const char* kSentence = "你好中国";
constexpr int kPicks = 3;
// Picks given as arguments, far more than a run makes before a signal ends it.
constexpr int kManyPicks = 300;

class ConsoleEndingTest : public testing::TestWithParam<EndingCase> {
 protected:
  void SetUp() override {
    facadetest::WriteSmallDictionaries(dir_.path() / "dict");
    ASSERT_FALSE(HasFatalFailure());
    fs::create_directories(dir_.path() / "user" / "MB");
    // A first run makes the database and its tables, and finds the sentence.
    const exampletest::ShellResult run = exampletest::RunShell(Command() + " type " + kCode + " 2>/dev/null");
    ASSERT_EQ(run.status, 0) << run.output;
    m_index = IndexOf(Lines(run.output).at(0), kSentence);
    ASSERT_GE(m_index, 0) << run.output;
  }

  std::vector<std::string> Arguments() const {
    return {TAVRINI_ENGINE_EXE, "--dict", (dir_.path() / "dict").string(), "--user",
            (dir_.path() / "user").string()};
  }
  std::string Command() const {
    std::string command;
    for (const std::string& argument : Arguments()) command += "'" + argument + "' ";
    return command;
  }
  fs::path Database() const { return dir_.path() / "user" / "MB" / "UserData.db"; }
  std::string SentenceUses() const { return tooltest::PhraseUses(Database(), kSentence); }

  tavrini::test::TempDir dir_;
  int m_index = -1;
};

TEST_P(ConsoleEndingTest, EndsAsAtTheEndOfItsInput) {
  const EndingCase& c = GetParam();
  HeldDatabase holder(Database());
  ASSERT_TRUE(holder.Held());
  const std::string pick = "pick " + std::to_string(m_index);
  std::vector<std::string> arguments = Arguments();
  if (c.arguments) {
    // More picks than the run gets to once the signal comes.
    std::string commands;
    for (int k = 0; k < kManyPicks; ++k) commands += std::string("type ") + kCode + "; " + pick + "; ";
    arguments.push_back(commands);
  }
  const fs::path errors = dir_.path() / "errors";
  ToolProcess console(arguments, {}, errors);
  ASSERT_TRUE(console.Started());
  std::string line;
  int picked = 0;
  if (c.arguments) {
    // The first pick waits its second for the holder; the picks after it
    // are kept at once, and the signal comes while they are made.
    ASSERT_TRUE(console.ReadUntil("commit\t", line));
    ASSERT_TRUE(console.ReadUntil("assoc", line));
    console.AskToEnd(c.signal, "");
    picked = 1;
  } else {
    for (; picked < kPicks; ++picked) {
      ASSERT_TRUE(console.Send(std::string("type ") + kCode) && console.Send(pick));
      ASSERT_TRUE(console.ReadUntil("commit\t", line));
      ASSERT_EQ(line, std::string("commit\t") + kSentence);
      ASSERT_TRUE(console.ReadUntil("assoc", line));
    }
    // The console waits for its next line, or is stuck writing an answer.
    if (c.stalled) {
      ASSERT_TRUE(console.StallOutput("help"));
    }
    console.AskToEnd(c.signal, "type nihao");
  }
  const Ending ending = WaitLettingGo(console, holder, c.letGo);
  std::string rest;
  while (console.ReadLine(line, std::chrono::seconds(1))) rest += line + "\n";
  if (c.arguments) {
    // The run stopped between two commands, before its end.
    for (const std::string& answer : Lines(rest)) picked += answer.starts_with("commit\t") ? 1 : 0;
    EXPECT_LT(picked, kManyPicks);
    EXPECT_EQ(Lines(rest).size() % 2, 0u) << "an answer cut short:\n" << rest;
  } else if (!c.stalled) {
    EXPECT_EQ(rest, "");  // nothing more was run
  }

  ExpectEndedAsAtTheEndOfItsInput(c, ending, errors, picked, SentenceUses());
}

INSTANTIATE_TEST_SUITE_P(EachSignal, ConsoleEndingTest,
                         testing::Values(EndingCase{SIGTERM, true, false}, EndingCase{SIGTERM, false, false},
                                         EndingCase{SIGINT, true, false}, EndingCase{SIGINT, false, false},
                                         EndingCase{SIGHUP, true, false}, EndingCase{SIGHUP, false, false},
                                         EndingCase{SIGTERM, false, true}, EndingCase{SIGINT, true, true},
                                         EndingCase{SIGPIPE, true, false}, EndingCase{SIGPIPE, false, false},
                                         EndingCase{SIGTERM, true, false, true},
                                         EndingCase{SIGINT, false, false, true},
                                         // A SIGALRM from outside (timeout -s ALRM) while
                                         // the output is full.
                                         EndingCase{SIGALRM, true, false, true},
                                         EndingCase{SIGALRM, false, false, true}),
                         EndingName);

// The signal comes while a pick waits for the holder, and the pick's answer
// then finds the output full (a reader that stopped reading): it waits for
// room no longer than the output's time, and the console ends by the signal
// with the pick told lost.
TEST_F(ConsoleEndingTest, AnAnswerStuckAfterTheSignalWaitsNoLongerThanTheOutputsTime) {
  HeldDatabase holder(Database());
  ASSERT_TRUE(holder.Held());
  const fs::path errors = dir_.path() / "errors";
  ToolProcess console(Arguments(), {}, errors, {}, {.keepOutputEnd = true});
  ASSERT_TRUE(console.Started());
  std::string line;
  ASSERT_TRUE(console.Send(std::string("type ") + kCode) && console.ReadUntil("split", line));
  ASSERT_TRUE(console.FillOutput());
  // The first pick waits for the holder.
  ASSERT_TRUE(console.Send("pick " + std::to_string(m_index)));
  ASSERT_TRUE(console.InCall({SYS_nanosleep, SYS_clock_nanosleep}, ""));
  console.Signal(SIGTERM);
  EXPECT_TRUE(console.InCall({SYS_write}, "0x1")) << "the answer did not wait for room";
  const Ending ending = console.Wait();
  ExpectEndedAsAtTheEndOfItsInput({SIGTERM, false, false}, ending, errors, 1, SentenceUses());
}

// Under 2>&1 the console's standard error and output are one open file,
// shared with the test as a shell's terminal is: the signal that ends the
// console changes none of its flags, and the line that tells the picks
// lost waits for room until a reader that stopped reads again.
TEST_F(ConsoleEndingTest, UnderTwoToOneTheSharedOutputKeepsItsFlagsAndTheLostLineArrives) {
  HeldDatabase holder(Database());
  ASSERT_TRUE(holder.Held());
  ToolProcess console(Arguments(), {}, dir_.path() / "errors", {},
                      {.errorsIntoOutput = true, .keepOutputEnd = true});
  ASSERT_TRUE(console.Started());
  const int flags = console.OutputFlags();
  ASSERT_GE(flags, 0);
  std::string line;
  ASSERT_TRUE(console.Send(std::string("type ") + kCode) && console.Send("pick " + std::to_string(m_index)));
  ASSERT_TRUE(console.ReadUntil("assoc", line));
  ASSERT_TRUE(console.StallOutput("help"));
  // Not a byte of room is left for a line of standard error either.
  ASSERT_TRUE(console.FillOutput());
  console.Signal(SIGTERM);
  // The last wait, until the console writes into the full output again.
  bool blocked = false;
  int seen = flags;
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       !blocked && std::chrono::steady_clock::now() < deadline;) {
    if (const int now = console.OutputFlags(); now != flags) seen = now;
    blocked = console.InCall({SYS_write}, "0x2", std::chrono::milliseconds(0));
  }
  EXPECT_EQ(seen, flags) << "the output's flags changed in the last wait";
  ASSERT_TRUE(blocked) << "no line waited for room";
  std::string said;
  while (said.find(" lost") == std::string::npos && console.ReadLine(line)) said = line;
  EXPECT_NE(said.find("1 pick kept for it is lost"), std::string::npos) << said;
  const Ending ending = console.Wait();
  EXPECT_EQ(ending.signal, SIGTERM);
  EXPECT_EQ(console.OutputFlags(), flags);
}

// Started with signals ignored (a job a script runs in the background,
// nohup, a parent that ignores SIGPIPE or SIGALRM), the console goes on
// through them: a SIGALRM that cuts short an answer stuck on a full output
// has it written again, and every command is answered. A closed output then
// ends it, said in one line, with status 1: no answer would be seen.
TEST_F(ConsoleEndingTest, SignalsStartedIgnoredStayIgnored) {
  const fs::path errors = dir_.path() / "errors";
  ToolProcess console(Arguments(), {}, errors, {SIGINT, SIGHUP, SIGPIPE, SIGALRM});
  ASSERT_TRUE(console.Started());
  // Once it answers, it has set up its signals.
  std::string line;
  ASSERT_TRUE(console.Send(std::string("type ") + kCode) && console.ReadUntil("cands", line));
  console.Signal(SIGINT);
  console.Signal(SIGHUP);
  int helps = 0;
  ASSERT_TRUE(console.StallOutput("help", &helps));
  for (int k = 0; k < 3; ++k) {
    console.Signal(SIGALRM);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(console.InCall({SYS_write}, "0x1")) << "the cut answer was not written again";
  }
  ASSERT_TRUE(console.Send(std::string("type ") + kCode));
  const std::string help = Lines(tavrini::console::Console::Help()).at(0);
  int answered = 0;
  while (console.ReadLine(line) && !line.starts_with("cands")) answered += line == help ? 1 : 0;
  EXPECT_EQ(answered, helps);
  EXPECT_TRUE(line.starts_with("cands")) << "an answer was lost";

  console.AskToEnd(SIGPIPE, std::string("type ") + kCode);
  const Ending ending = console.Wait();
  EXPECT_EQ(ending.signal, 0) << strsignal(ending.signal);
  EXPECT_EQ(ending.exitStatus, 1);
  EXPECT_NE(tavrini::test::ReadFile(errors).find("tavrini-engine: standard output: Broken pipe\n"),
            std::string::npos)
      << tavrini::test::ReadFile(errors);
}

// An output that cannot be written (a full disk) is said in one line, and
// the console takes no more commands: it ends as at the end of its input,
// with status 1, whether its commands are arguments or lines of its input.
TEST_F(ConsoleEndingTest, AnOutputThatCannotBeWrittenIsSaidAndEndsTheRun) {
  for (const std::string& line : {Command() + " type nihao ';' type zhongguo",
                                  "printf 'type nihao\\ntype zhongguo\\n' | " + Command()}) {
    SCOPED_TRACE(line);
    const exampletest::ShellResult run = exampletest::RunShell(line + " 2>&1 >/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "tavrini-engine: standard output: No space left on device\n");
  }
}

}  // namespace
