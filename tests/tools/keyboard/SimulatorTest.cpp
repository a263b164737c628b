// The simulator's contract: command lines, answers, errors that leave it
// running, the state report, rows out of sight, long texts, restart on the
// same home, the README's lines, and renders of the keyboard in a few states
// (written into the build folder to look at).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "keyboard/model/Settings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Render.h"
#include "tests/keyboard/controller/ControllerFixture.h"
#include "tests/tools/ExampleLines.h"
#include "tests/tools/engine/ConsoleLines.h"

namespace {

using namespace controllertest;
using consoletest::Lines;
using tavrini::tools::Simulator;

TEST(SimulatorCommandsTest, SplitsAndEscapes) {
  const struct {
    const char* line;
    Words commands;
  } cases[] = {
      {" key 6 ; key 4;;cand 0 ", {"key 6", "key 4", "cand 0"}},
      // "\;" is a ";" inside a command and "\\" one backslash; other backslashes stay.
      {"cell \\; ;cell \\\\;cell \\\\\\;", {"cell ;", "cell \\", "cell \\;"}},
      {"cell \\n; cell \\", {"cell \\n", "cell \\"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Simulator::splitCommands(c.line), c.commands) << c.line;
  EXPECT_EQ(Simulator::escape("a\tb\nc\\"), "a\\tb\\nc\\\\");
}

TEST_F(ControllerTest, BadCommandsAnswerAnErrorAndTheSimulatorGoesOn) {
  Simulator& simulator = Start();
  for (const char* bad : {"", "fly", "key", "key zz", "key #99", "key #x", "cand 40", "cand 不在", "row 9",
                          "cell 0", "touch 1", "touch a b", "wait -1", "wait x", "state now", "render",
                          "drag 1 2 3", "drag 1 2 3 4 5", "drag a 2 3 4"}) {
    EXPECT_EQ(simulator.run(bad).rfind("error\t", 0), 0u) << bad;
  }
  // A folder that cannot be made: its parent is a file.
  tavrini::test::WriteFile(Documents() / "file", "x");
  EXPECT_EQ(simulator.run("render " + (Documents() / "file" / "x.png").string()).rfind("error\t", 0), 0u);
  const std::string answer = simulator.run("key 6");
  std::string expected = "host\t\nstrip";
  for (std::size_t i = 0; i < Strip().size() && i < 16; ++i) expected += "\t" + Strip()[i];
  EXPECT_EQ(answer, expected + "\n");
  EXPECT_GT(Strip().size(), 2u);
}

// `key` names a key by what it shows: its main text (the words or glyph in
// its place included) before letters and hints, so that the separator key
// showing 分词 is not the h key whose hint is "'".
TEST_F(ControllerTest, KeysAreNamedByWhatTheyShow) {
  Simulator& simulator = Start();
  Run({"cand ⌨", "wait 1", "popup 26键英文", "wait 1"});
  auto& letters = *Keyboard().key26Layout();
  Run({"key ⇧"});
  EXPECT_TRUE(letters.altPressed);
  Run({"key a", "key ⇧"});
  EXPECT_FALSE(letters.altPressed) << "the raised shift key is ⇧ too";
  Run({"key a", "key 123", "key #", "key #1", "key 返回"});
  EXPECT_EQ(Text(), "Aa#2") << "# is the number pad's key, #1 its second";

  Run({"cand ⌨", "wait 1", "popup 26键拼音", "wait 1"});
  EXPECT_EQ(simulator.run("key 分词").rfind("error\t", 0), 0u) << "not shown while nothing is composed";
  Run({"key '"});
  EXPECT_EQ(Keyboard().ime().abcCode, "h") << "the hint of h";
  Run({"key 分词", "key a", "key '"});
  EXPECT_EQ(Keyboard().ime().abcCode, "h'a'");
}

// `cell` counts from the list's first entry and scrolls the grid, or the
// symbol panel, to the cell as a finger would.
TEST_F(ControllerTest, CellReachesEveryCellOfTheGridAndTheSymbolPanel) {
  UseWideLists();
  Simulator& simulator = Start();
  Type("9426494264");
  Run({"touch 300 17", "key ↓"});
  const auto& grid = *Keyboard().cands()->cands;
  ASSERT_GT(grid.contentOffset().y, 0);
  const Words list = Keyboard().cands()->candsData;
  Run({"cell " + list[1]});
  EXPECT_EQ(Keyboard().ime().t9SPSelected, Words{list[1]}) << "a cell scrolled away above";
  EXPECT_EQ(grid.contentOffset().y, 0);
  const Words rest = Keyboard().cands()->candsData;
  ASSERT_GT(rest.size(), 28u);
  Run({"cell 28"});
  EXPECT_EQ(Text(), list[1] + rest[28]) << "the 29th entry, below the first page";

  Run({"key 符", "segment 英文"});
  const Words symbols = Keyboard().symbols()->collectionViewData;
  ASSERT_GT(symbols.size(), 30u);
  Run({"cell 30", "cell ;"});
  EXPECT_EQ(Text(), list[1] + rest[28] + symbols[30] + ";");
  EXPECT_EQ(simulator.run("cell " + std::to_string(symbols.size())).rfind("error\t", 0), 0u);
}

TEST_F(ControllerTest, StateReportsEveryLine) {
  Simulator& simulator = Start();
  Run({"key 6", "key 4"});
  const std::string state = simulator.run("state");
  std::vector<std::string> keys;
  std::istringstream lines(state);
  for (std::string line; std::getline(lines, line);) keys.push_back(line.substr(0, line.find('\t')));
  EXPECT_EQ(keys, (Words{"host", "layout", "title", "strip", "list", "panel", "tip", "height", "offset",
                         "defaults", "requests"}));
  EXPECT_NE(state.find("layout\tt9\n"), std::string::npos);
  EXPECT_NE(state.find("title\tni\n"), std::string::npos) << state;
  EXPECT_NE(state.find("height\t251\n"), std::string::npos);
  EXPECT_NE(state.find("requests\tlexicon\n"), std::string::npos);
}

// The lists hold more rows than they show; `row` scrolls to the row as a
// finger would, by its text or its place in the list.
TEST_F(ControllerTest, RowReachesEveryRowOfTheLeftLists) {
  Simulator& simulator = Start();
  Run({"row ～", "row 0", "key 123"});
  EXPECT_EQ(Text(), "～，");
  EXPECT_NE(simulator.run("state").find("\nlist\t/\t+\t-\t*\t:\t=\t@\t_\n"), std::string::npos);
  for (const char* row : {"_", "=", "@", "/", "7", "5"}) Run({std::string("row ") + row});
  EXPECT_EQ(Text(), "～，_=@/_=");
  for (const char* bad : {"row 8", "row ～", "row ni"}) {
    EXPECT_EQ(simulator.run(bad).rfind("error\t", 0), 0u) << bad;
  }
}

// Printing the whole text after every tap made a long run slower and slower:
// taps answer with the text's end, cut between characters; state prints it all.
TEST_F(ControllerTest, TapsAnswerWithTheEndOfALongText) {
  Simulator& simulator = Start();
  std::string text(3000, 'a');
  for (int i = 0; i < 400; ++i) text += "你";
  Host().setText(text);
  std::string end;
  for (int i = 0; i < 341; ++i) end += "你";  // 1,023 bytes: the 1,024th is inside a character
  const std::string answer = simulator.run("key 123");
  EXPECT_EQ(answer.substr(0, answer.find('\n')), "host\t" + std::string(Simulator::kCutMark) + end);
  EXPECT_NE(simulator.run("state").find("host\t" + text + "\n"), std::string::npos);
  Host().setText("short");
  EXPECT_EQ(simulator.run("key 返回").rfind("host\tshort\n", 0), 0u);
}

// Given as arguments, the first failed command ends the run with status 1,
// and "\;" puts a ";" into a command; read from standard input, the
// simulator goes on after a failure.
TEST_F(ControllerTest, ProgramStopsAtTheFirstFailedArgumentCommand) {
  const std::string program = "TAVRINI_BUNDLE='" + Bundle().string() + "' " TAVRINI_KEYBOARD_EXE " --home '" +
                              Documents().string() + "'";
  exampletest::ShellResult run = exampletest::RunShell(
      program + " key 符 ';' segment 英文 ';' cell '\\;' ';' cell '\\\\' ';' fly ';' cell 0 2>/dev/null");
  EXPECT_EQ(run.status, 1);
  const Words lines = Lines(run.output);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "error\tunknown command: fly (try help)");
  EXPECT_NE(run.output.find("host\t;\\\\\n"), std::string::npos) << run.output;

  run = exampletest::RunShell("printf 'fly\\nkey 6\\n' | " + program + " 2>/dev/null");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Lines(run.output).size(), 3u) << run.output;
}

// `help` answers the list of commands and leaves the keyboard as it was;
// each command it lists is one the simulator knows, whatever it answers
// without its arguments, and each command the screens' script uses is listed.
TEST_F(ControllerTest, HelpListsCommandsTheSimulatorKnows) {
  Simulator& simulator = Start();
  Run({"key 6"});
  const std::string before = simulator.run("state");
  std::istringstream help(simulator.run("help"));
  EXPECT_EQ(simulator.run("state"), before);
  std::set<std::string> listed;
  for (std::string line; std::getline(help, line);) {
    // A command's line: two spaces, then its name ("hide, show": two).
    if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') continue;
    std::istringstream words(line);
    for (std::string verb; words >> verb;) {
      const bool more = verb.back() == ',';
      if (more) verb.pop_back();
      EXPECT_EQ(simulator.run(verb).rfind("error\tunknown command", 0), std::string::npos) << verb;
      listed.insert(verb);
      if (!more) break;
    }
  }
  std::ifstream screens(TAVRINI_SCREENS);
  std::size_t used = 0;
  for (std::string line; std::getline(screens, line);) {
    if (line.empty() || line.front() == '#') continue;
    const std::string verb = line.substr(0, line.find(' '));
    EXPECT_TRUE(listed.contains(verb)) << verb << " is used but not listed";
    ++used;
  }
  EXPECT_GT(used, 0u) << "no commands in " << TAVRINI_SCREENS;
}

// Read from a terminal, the simulator prompts for every line, as the
// console does; read from a pipe it prints its answers only (the test
// above counts them).
TEST_F(ControllerTest, ATerminalIsPromptedForEveryLine) {
  const std::string program = "TAVRINI_BUNDLE='" + Bundle().string() + "' " TAVRINI_KEYBOARD_EXE " --home '" +
                              Documents().string() + "'";
  const exampletest::ShellResult run = exampletest::RunShell("printf 'help\\nkey 6\\n' | script -qec \"" +
                                                             program + " 2>/dev/null\" /dev/null");
  EXPECT_EQ(run.status, 0);
  // Before each of the two lines, and before the end of the input.
  std::size_t prompts = 0;
  for (std::size_t at = run.output.find("> "); at != std::string::npos; at = run.output.find("> ", at + 2))
    ++prompts;
  EXPECT_EQ(prompts, 3u) << run.output;
  EXPECT_NE(run.output.find("strip\t"), std::string::npos) << run.output;
}

TEST_F(ControllerTest, RestartKeepsTheHomeAndTheText) {
  Simulator& simulator = Start();
  Run({"key 6", "key 4", "key 0"});
  const std::string text = Text();
  tavrini::keyboard::Settings::sharedInstance().storeKeyboardType(1);
  tavrini::keyboard::Settings::sharedInstance().storeInputMode(0);
  EXPECT_EQ(simulator.run("restart"), "restarted\n");
  EXPECT_EQ(Text(), text);
  EXPECT_EQ(Keyboard().curKeyLayout->inputMode, InputMode::English);
  Run({"key q"});
  EXPECT_EQ(Text(), text + "q");
}

// A restarted keyboard is a new process: what another process installed
// meanwhile is what it lists.
TEST_F(ControllerTest, RestartStartsTheEngineAgainAsANewProcessWould) {
  Simulator& simulator = Start();
  Type("52668");
  EXPECT_FALSE(modeltest::Contains(Strip(), "岚木"));
  facadetest::SmallDictionaries newer;
  newer.phrases.push_back({"岚木", "lan mu", 900});
  newer.readings.insert(newer.readings.end(), {{"岚", "lan", 900}, {"木", "mu", 900}});
  facadetest::WriteSmallDictionaries(dir_.path() / "newer", newer);
  modeltest::WriteSmallEnglish(dir_.path() / "newer");
  modeltest::PackAssets(dir_.path() / "newer", Bundle() / "assets.zip");
  const exampletest::ShellResult other =
      exampletest::RunShell("TAVRINI_BUNDLE='" + Bundle().string() + "' " TAVRINI_KEYBOARD_EXE " --home '" +
                            Documents().string() + "' state 2>&1");
  ASSERT_EQ(other.status, 0) << other.output;

  EXPECT_EQ(simulator.run("restart"), "restarted\n");
  Type("52668");
  EXPECT_TRUE(modeltest::Contains(Strip(), "岚木"));
}

TEST_F(ControllerTest, DragMovesAFingerAcrossAndLiftsIt) {
  Simulator& simulator = Start();
  // Across the symbol panel's grid it scrolls and taps nothing; on a key it
  // is a tap, and a finger left down refuses a drag.
  Run({"key 符"});
  ASSERT_NE(simulator.run("state").find("panel\tsymbols"), std::string::npos);
  Run({"drag 160 100 160 40"});
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Host().window().activeTouchCount(), 0u);
  Run({"key 返回", "press 3"});
  EXPECT_EQ(simulator.run("drag 10 10 20 20").rfind("error\t", 0), 0u);
  Run({"release"});
  EXPECT_NE(simulator.run("state").find("\noffset\t0\n"), std::string::npos);
}

TEST_F(ControllerTest, RestartWithAFingerDownLetsItGo) {
  Start();
  Run({"press 3", "restart", "key 4", "press 6", "release"});
  EXPECT_EQ(Keyboard().ime().t9Code, "46");
}

// A reader runs the README's `scripts/run` lines as they are written; here
// the simulator stands in for the script (which builds first), with the
// bundle and home the script gives it, in a folder holding the file the
// lines read.
TEST_F(ControllerTest, EverySimulatorLineOfTheReadmeRuns) {
  for (const auto& entry : std::filesystem::directory_iterator(TAVRINI_BUILD_BUNDLE)) {
    const std::filesystem::path copy = Bundle() / entry.path().filename();
    if (!std::filesystem::exists(copy)) {
      std::filesystem::copy(entry.path(), copy, std::filesystem::copy_options::recursive);
    }
  }
  const std::filesystem::path folder = dir_.path() / "reader";
  std::filesystem::create_directories(folder / "scripts");
  std::filesystem::copy_file(TAVRINI_SCREENS, folder / "scripts" / "screens.txt");
  const std::vector<std::string> lines = exampletest::ExampleLines(TAVRINI_README, "scripts/run");
  EXPECT_GE(lines.size(), 4u);
  const std::string environment =
      "TAVRINI_HOME='" + Documents().string() + "' TAVRINI_BUNDLE='" + Bundle().string() + "'";
  for (const std::string& line : lines) {
    const exampletest::ShellResult run =
        exampletest::RunExampleLine(line, TAVRINI_KEYBOARD_EXE, folder, environment);
    EXPECT_EQ(run.status, 0) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("error\t"), std::string::npos) << line << "\n" << run.output;
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "keyboard.png"));
  EXPECT_TRUE(std::filesystem::exists(folder / "build" / "release" / "screens" / "11-settings.png"));
}

TEST_F(ControllerTest, RendersTheKeyboardInItsMainStates) {
  tavrini::ui::Image::setBundleFolder(TAVRINI_BUILD_BUNDLE);
  tavrini::ui::Image::clearCache();
  const std::filesystem::path folder = TAVRINI_RENDER_DIR;
  std::filesystem::create_directories(folder);
  Simulator& simulator = Start();
  const struct {
    const char* name;
    std::vector<std::string> commands;
  } states[] = {
      {"t9-idle", {}},
      {"t9-composing", {"key 6", "key 4", "key 4", "key 2", "key 6"}},
      {"t9-grid", {"touch 300 17"}},
      {"t9-association", {"key 返回", "cand 你好"}},
      {"symbols", {"key 清空", "key ^_^"}},
  };
  for (const auto& state : states) {
    for (const std::string& command : state.commands) Run({command});
    const std::filesystem::path file = folder / (std::string(state.name) + ".png");
    EXPECT_EQ(simulator.run("render " + file.string()).rfind("rendered", 0), 0u);
    const tavrini::ui::RenderedImage image = tavrini::ui::renderToImage(Host().window());
    EXPECT_EQ(image.pixelWidth(), 640) << state.name;
    EXPECT_EQ(image.pixelHeight(), 502) << state.name;
    EXPECT_GT(std::filesystem::file_size(file), 1000u) << state.name;
  }
  tavrini::ui::Image::clearCache();
}

}  // namespace
