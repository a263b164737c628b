// tavrini-engine: the engine console. Feeds codes, picks and backspaces to the
// keyboard's model and prints the lists the keyboard would show.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Folders.h"
#include "platform/foundation/MemoryShortage.h"
#include "tools/common/CommandLine.h"
#include "tools/common/LineReader.h"
#include "tools/common/Output.h"
#include "tools/common/TerminationSignals.h"
#include "tools/engine/Console.h"

namespace {

namespace fs = std::filesystem;
using tavrini::console::Console;
using tavrini::console::Options;
using tavrini::tools::LineReader;
using tavrini::tools::TerminationSignals;

std::string Usage() {
  return std::string(
             "usage: tavrini-engine [--dict DIR] [--user DIR] [--method py9|py26|wb26] [--traditional]\n"
             "                      [--max N] [COMMAND...]\n"
             "Without --dict the dictionaries come from the Documents folder ($TAVRINI_HOME, else\n"
             "$XDG_DATA_HOME/tavrini, else ~/.local/share/tavrini), where the bundle's assets.zip\n"
             "($TAVRINI_BUNDLE, else the build's bundle folder) is installed on first use beside\n"
             "what was learned, which it never replaces; without --user what is learned is kept\n"
             "there too. The console drives the keyboard's input model, so its answers are what\n"
             "the keyboard shows for the code as a whole: type CODE asks for the whole code at once,\n"
             "while the keyboard asks again at each key and may keep the sentence it composed for\n"
             "the code so far (type tashiwodepengyou answers 他是我的朋友; typed key by key the\n"
             "keyboard shows 他是我的碰有). Type the code's beginnings in turn (type t ';' type ta\n"
             "';' ...) for what it shows at each key.\n"
             "The COMMAND arguments form one command line, with \";\" between commands (quote it for the\n"
             "shell: ';'), e.g. tavrini-engine --method py9 type 64426 ';' pick 0; write \\; for a \";\"\n"
             "inside a command and \\\\ for a backslash. The first command that fails ends the run\n"
             "with exit status 1. Without COMMAND, commands come from standard input,\n"
             "one a line, and the console goes on after a command that failed (its answer begins "
             "\"error\").\n"
             "SIGTERM, SIGINT, SIGHUP or SIGALRM end the console after the command it is running, as the\n"
             "end of its input does, and so does a closed output (its reader went away) with SIGPIPE; the\n"
             "console then ends by that signal (a shell shows 128 + its number). An output that cannot\n"
             "be written otherwise is said on standard error and ends the run with exit status 1.\n\n") +
         Console::Help();
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "tavrini-engine: %s\n", message.c_str());
  return 2;
}

std::string AsFolder(const fs::path& path) {
  std::string text = path.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // Until the console starts, memory that runs out ends it with one line.
  std::optional<tavrini::platform::EndWhereMemoryRunsOut> starting(std::in_place, "tavrini-engine");
  Options options;
  std::string dict;
  std::string user;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& target) {
      if (i + 1 >= argc) return false;
      target = argv[++i];
      return true;
    };
    if (arg == "--dict") {
      if (!value(dict) || dict.empty()) return Fail("--dict needs a folder");
    } else if (arg == "--user") {
      if (!value(user) || user.empty()) return Fail("--user needs a folder");
    } else if (arg == "--method") {
      if (!value(options.method) || tavrini::console::InputMethodOf(options.method) == 0) {
        return Fail("--method needs py9, py26 or wb26");
      }
    } else if (arg == "--traditional") {
      options.traditional = true;
    } else if (arg == "--max") {
      std::string number;
      const bool given = value(number);
      const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), options.maxShown);
      if (!given || number.empty() || ec != std::errc() || end != number.data() + number.size() ||
          options.maxShown == 0) {
        return Fail("--max needs a positive number");
      }
    } else if (const auto answer = tavrini::tools::AnswerCommonOption("tavrini-engine", arg, Usage())) {
      return *answer;
    } else {
      arguments.push_back(arg);
    }
  }

  const fs::path documents = tavrini::platform::DocumentsFolder();
  if (dict.empty()) {
    // As the keyboard does: the bundle's archive is installed on first use, and
    // without it the engine runs without dictionaries.
    options.documents = documents;
    options.archive = tavrini::platform::BundleFolder() / "assets.zip";
    dict = documents.string() + "/assets/dict/";
  }
  // The model makes the user folder, setting aside what stands in its place.
  if (user.empty()) user = documents.string() + "/assets/user/";
  options.dictFolder = AsFolder(dict);
  options.userFolder = AsFolder(user);

  // Before the start, which may wait for another process: a signal then
  // ends the console once it has started, as the end of its input would.
  const TerminationSignals& signals = TerminationSignals::Catch();
  const tavrini::tools::StandardOutput output("tavrini-engine", signals);
  starting.reset();
  int status = 0;
  // The engine answers a query or a pick that runs out of memory itself;
  // where the console's own work runs out, it ends with one line, and what
  // picks kept is written or told lost as at any end.
  try {
    Console console(options);
    if (!arguments.empty()) {
      // A script must notice a command that failed, and what follows it was
      // written for the state that command should have left.
      for (const std::string& command : tavrini::tools::CommandsOfArguments(arguments)) {
        if (signals.Caught() != 0) break;
        const bool done = console.Execute(command, std::cout);
        std::cout.flush();
        if (!done || output.Failed()) {
          status = 1;
          break;
        }
      }
    } else {
      LineReader input(STDIN_FILENO, signals);
      // An output that failed (said on standard error) ends the run.
      console.Run([&](std::string& line) { return !output.Failed() && input.NextCommand(line, std::cout); },
                  std::cout, tavrini::tools::Prompt());
      if (output.Failed()) status = 1;
    }
    // The console goes here, and the engine with it: what picks kept for a
    // file that another process holds gets its last wait, or is told lost.
  } catch (const std::bad_alloc&) {
    tavrini::platform::SayMemoryRanOut("tavrini-engine", "cannot go on", "the console ends");
    status = 1;
  }
  // Ends by the signal caught, if one was (see TerminationSignals).
  return status;
}
