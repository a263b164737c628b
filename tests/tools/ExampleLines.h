// The command lines README.md shows its reader, and running a command line as
// a shell would, for the tests of the engine console and the keyboard
// simulator that run those lines as written.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace exampletest {

// The README's example lines (indented as code) whose first word is `program`,
// alone or as the last part of a path (build/release/tools/engine/PROGRAM).
inline std::vector<std::string> ExampleLines(const std::filesystem::path& readme,
                                             const std::string& program) {
  std::vector<std::string> lines;
  std::ifstream in(readme);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("    ")) continue;
    const std::string command = line.substr(line.find_first_not_of(' '));
    const std::string first = command.substr(0, command.find(' '));
    if (first == program || first.ends_with("/" + program)) lines.push_back(command);
  }
  return lines;
}

struct ShellResult {
  std::string output;
  int status = -1;  // the exit status, -1 when the command did not exit
};

// Runs `command` with sh; its standard error is the caller's to redirect.
inline ShellResult RunShell(const std::string& command) {
  ShellResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// Runs `line` with sh in `folder`, its first word replaced by `executable`
// and with standard input empty unless the line redirects it. `environment`
// is put in front of the command ("NAME='value' ...").
inline ShellResult RunExampleLine(const std::string& line, const std::string& executable,
                                  const std::filesystem::path& folder, const std::string& environment) {
  const std::string rest = line.substr(std::min(line.size(), line.find(' ')));
  // The line may end in a comment: the closing parenthesis goes on a line of its own.
  return RunShell("(cd '" + folder.string() + "' && " + environment + " '" + executable + "'" + rest +
                  "\n) </dev/null 2>&1");
}

}  // namespace exampletest
