// The keyboard simulator asked to end by a signal, or finding its reader
// gone (SIGPIPE), while another process holds the user database and the
// keyboard keeps its picks: it ends as at the end of its input, so the picks
// are written when the holder lets go within the last wait, and told lost
// when it does not; then it ends by the signal. And at the end of its input
// itself, after the database was replaced by a copy.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "tests/keyboard/controller/ControllerFixture.h"
#include "tests/tools/ExampleLines.h"
#include "tests/tools/ToolProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace tooltest;

// 你好中国 on the nine-key pad: its digits, then the candidate.
constexpr const char* kDigits = "6442694664486";
constexpr const char* kSentence = "你好中国";
// Picks given as arguments, more than a run makes before a signal ends it
// (and few enough that a tap's answer shows the host's whole text).
constexpr int kManyPicks = 60;

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int k = 0; k < times; ++k) repeated += text;
  return repeated;
}

class SimulatorEndingTest : public controllertest::ControllerTest,
                            public testing::WithParamInterface<EndingCase> {
 protected:
  std::vector<std::string> Arguments() const {
    return {TAVRINI_KEYBOARD_EXE, "--home", Documents().string()};
  }
  // One pick of the sentence, as commands.
  static std::vector<std::string> PickCommands() {
    std::vector<std::string> commands;
    for (const char* digit = kDigits; *digit != '\0'; ++digit)
      commands.push_back(std::string("key ") + *digit);
    commands.push_back(std::string("cand ") + kSentence);
    return commands;
  }
  std::string SentenceUses() const { return tooltest::PhraseUses(UserDatabase(), kSentence); }
};

TEST_P(SimulatorEndingTest, EndsAsAtTheEndOfItsInput) {
  const EndingCase& c = GetParam();
  // A first run installs the dictionaries and makes the database; the
  // sentence is on the strip.
  std::string commands;
  for (const std::string& command : PickCommands()) commands += command + "; ";
  commands.erase(commands.rfind("; cand"));
  const exampletest::ShellResult first = exampletest::RunShell(
      "'" TAVRINI_KEYBOARD_EXE "' --home '" + Documents().string() + "' '" + commands + "' 2>/dev/null");
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_NE(first.output.rfind(std::string("\t") + kSentence), std::string::npos) << first.output;
  ASSERT_EQ(SentenceUses(), "none");

  HeldDatabase holder(UserDatabase(), c.exclusive);
  ASSERT_TRUE(holder.Held());
  std::vector<std::string> arguments = Arguments();
  if (c.arguments) {
    // More picks than the run gets to once the signal comes.
    std::string line;
    for (int k = 0; k < kManyPicks; ++k) {
      for (const std::string& command : PickCommands()) line += command + "; ";
    }
    arguments.push_back(line);
  }
  const fs::path errors = dir_.path() / "errors";
  ToolProcess keyboard(arguments, {}, errors);
  ASSERT_TRUE(keyboard.Started());
  // Each command answers with the host's line and the strip's.
  auto answer = [&keyboard](std::string& host) {
    std::string strip;
    return keyboard.ReadLine(host) && keyboard.ReadLine(strip) && strip.starts_with("strip");
  };
  std::string host;
  int picked = 0;
  if (c.arguments) {
    // The first pick waits its second for the holder; the picks after it
    // are kept at once, and the signal comes while they are made.
    for (size_t k = 0; k < PickCommands().size(); ++k) ASSERT_TRUE(answer(host));
    ASSERT_EQ(host, "host\t" + std::string(kSentence));
    keyboard.Signal(c.signal);
  } else {
    for (int k = 0; k < 2; ++k) {
      for (const std::string& command : PickCommands()) {
        ASSERT_TRUE(keyboard.Send(command));
        ASSERT_TRUE(answer(host)) << command;
      }
      ++picked;
      ASSERT_EQ(host, "host\t" + Repeated(kSentence, picked));
    }
    if (c.replaced) {
      // Another process sets the file aside and puts a copy in its place:
      // what was kept is written into the copy, checked first.
      const fs::path copy = UserDatabase().string() + ".copy";
      fs::copy_file(UserDatabase(), copy);
      fs::rename(copy, UserDatabase());
    }
    // The keyboard waits for its next line, or is stuck writing an answer.
    if (c.stalled) {
      ASSERT_TRUE(keyboard.StallOutput("help"));
    }
    keyboard.AskToEnd(c.signal, "key 6");
  }
  const Ending ending = WaitLettingGo(keyboard, holder, c.letGo);
  std::string rest;
  for (std::string line; keyboard.ReadLine(line, std::chrono::seconds(1));) {
    rest += line + "\n";
    if (line.starts_with("host\t")) host = line;
  }
  if (c.arguments) {
    // The run stopped between two commands, before its end: the host holds
    // the sentence once for each pick made.
    const std::string text = host.substr(host.find('\t') + 1);
    picked = static_cast<int>(text.size() / std::strlen(kSentence));
    EXPECT_EQ(text, Repeated(kSentence, picked));
    EXPECT_LT(picked, kManyPicks);
    EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n') % 2, 0) << "an answer cut short:\n" << rest;
  } else if (!c.stalled) {
    EXPECT_EQ(rest, "");  // nothing more was run
  }

  ExpectEndedAsAtTheEndOfItsInput(c, ending, errors, picked, SentenceUses());
}

INSTANTIATE_TEST_SUITE_P(EachSignal, SimulatorEndingTest,
                         testing::Values(EndingCase{SIGTERM, true, false}, EndingCase{SIGINT, false, false},
                                         EndingCase{SIGHUP, true, false}, EndingCase{SIGHUP, false, true},
                                         EndingCase{SIGPIPE, false, false},
                                         // The start cannot check the database: the picks'
                                         // writes check it as the process ends.
                                         EndingCase{SIGTERM, true, false, false, true},
                                         // The picks' writes check the copy as the process ends.
                                         EndingCase{0, true, false, false, false, true}),
                         EndingName);

// Its reader stopped reading: the keyboard is stuck writing an answer when
// the signal comes, and ends all the same.
INSTANTIATE_TEST_SUITE_P(StalledOutput, SimulatorEndingTest,
                         testing::Values(EndingCase{SIGTERM, true, false, true},
                                         EndingCase{SIGINT, false, false, true},
                                         // A SIGALRM from outside (timeout -s ALRM).
                                         EndingCase{SIGALRM, false, false, true}),
                         EndingName);

}  // namespace
