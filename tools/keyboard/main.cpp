// tavrini-keyboard: the keyboard simulator. Commands come from the arguments
// (";" between commands, "\;" for a ";" inside one), where the first failed
// command ends the run with status 1, or, without any, from standard input,
// one a line, where the simulator goes on after a failed command.
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "keyboard/model/IMEModel.h"
#include "platform/foundation/MemoryShortage.h"
#include "tools/common/CommandLine.h"
#include "tools/common/LineReader.h"
#include "tools/common/Output.h"
#include "tools/common/Prompt.h"
#include "tools/common/TerminationSignals.h"
#include "tools/keyboard/Simulator.h"

namespace {

using tavrini::tools::LineReader;
using tavrini::tools::TerminationSignals;

void Usage(std::ostream& out) {
  out << "usage: tavrini-keyboard [--home DIR] [--bundle DIR] [--landscape] [COMMAND [; COMMAND]...]\n"
         "Given as arguments, the commands form one line with \";\" between them (quote it for the\n"
         "shell: ';'); write \\; for a \";\" inside a command and \\\\ for a backslash. The first\n"
         "command that fails ends the run with exit status 1. Without commands, they come from\n"
         "standard input, one a line, and the simulator goes on after a command that failed.\n"
         "SIGTERM, SIGINT, SIGHUP or SIGALRM end the simulator after the command it is running, as\n"
         "the end of its input does, and so does a closed output (its reader went away) with SIGPIPE;\n"
         "the simulator then ends by that signal (a shell shows 128 + its number). An output that\n"
         "cannot be written otherwise is said on standard error and ends the run with exit status 1.\n\n"
      << tavrini::tools::Simulator::help();
}

std::string UsageText() {
  std::ostringstream text;
  Usage(text);
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  // Until the simulator starts, memory that runs out ends it with one line.
  std::optional<tavrini::platform::EndWhereMemoryRunsOut> starting(std::in_place, "tavrini-keyboard");
  tavrini::tools::Simulator::Options options;
  int first = 1;
  for (; first < argc; ++first) {
    const std::string arg = argv[first];
    if (arg == "--landscape") {
      options.landscape = true;
    } else if (arg == "--home" || arg == "--bundle") {
      if (first + 1 >= argc) {
        std::cerr << "tavrini-keyboard: " << arg << " needs a folder\n";
        return 2;
      }
      (arg == "--home" ? options.home : options.bundle) = argv[++first];
    } else if (const auto answer = tavrini::tools::AnswerCommonOption("tavrini-keyboard", arg, UsageText())) {
      return *answer;
    } else {
      break;
    }
  }

  // Before the start, which may wait for another process: a signal then
  // ends the simulator once it has started, as the end of its input would.
  const TerminationSignals& signals = TerminationSignals::Catch();
  const tavrini::tools::StandardOutput output("tavrini-keyboard", signals);
  starting.reset();
  int status = 0;
  // The engine answers a query or a pick that runs out of memory itself;
  // where the simulator's own work runs out, it ends with one line, and what
  // picks kept is written or told lost as at any end.
  try {
    tavrini::tools::Simulator simulator(options);
    if (first < argc) {
      // A script must notice a command that failed, and what follows it was
      // written for the state that command should have left.
      for (const std::string& command :
           tavrini::tools::CommandsOfArguments(std::vector<std::string>(argv + first, argv + argc))) {
        if (signals.Caught() != 0) break;
        const std::string answer = simulator.run(command);
        std::cout << answer << std::flush;
        if (answer.starts_with("error\t") || output.Failed()) {
          status = 1;
          break;
        }
      }
    } else {
      LineReader input(STDIN_FILENO, signals);
      const tavrini::tools::Prompt prompt;
      // An output that failed (said on standard error) ends the run.
      for (std::string line;
           !output.Failed() && (prompt.Show(std::cout), input.NextCommand(line, std::cout));) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;  // blank lines and comments
        std::cout << simulator.run(line) << std::flush;
      }
      if (output.Failed()) status = 1;
    }
  } catch (const std::bad_alloc&) {
    tavrini::platform::SayMemoryRanOut("tavrini-keyboard", "cannot go on", "the simulator ends");
    status = 1;
  }
  // The keyboard's model outlives the keyboard, as on the phone; it goes
  // here, and the engine with it: what picks kept for a file that another
  // process holds gets its last wait, or is told lost. Then the simulator
  // ends by the signal caught, if one was (see TerminationSignals).
  tavrini::keyboard::IMEModel::releaseSharedInstance();
  return status;
}
