/*
 * Splits tool command lines into commands and answers the options the tools share.
 * CommandsOfArguments joins its arguments with spaces before SplitCommands runs, so a semicolon
 * inside any one argument still ends a command. UseHomeFolder points the platform at a home folder
 * through an environment variable.
 */
#include "tools/common/CommandLine.h"

#include <cstdio>
#include <cstdlib>

namespace tavrini::tools {

// Text that is empty or only whitespace gives an empty string.
std::string Trim(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::vector<std::string> SplitCommands(const std::string& line) {
  std::vector<std::string> commands;
  std::string current;
  auto finish = [&] {
    current = Trim(current);
    // Empty pieces are dropped, so ";;" or a blank line yields no commands.
    if (!current.empty()) commands.push_back(current);
    current.clear();
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    const char next = i + 1 < line.size() ? line[i + 1] : '\0';
    // A backslash escapes only a semicolon or another backslash; any other backslash is kept. For
    // example, "a\;b; c" gives "a;b" and "c".
    if (c == '\\' && (next == ';' || next == '\\')) {
      current += next;
      ++i;
    } else if (c == ';') {
      finish();
    } else {
      current += c;
    }
  }
  finish();
  return commands;
}

std::vector<std::string> CommandsOfArguments(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += argument;
  }
  return SplitCommands(line);
}

// Returns 0 after printing help, 2 for any other "--" argument, and nullopt otherwise, so the
// caller handles the rest, including single-dash arguments other than -h.
std::optional<int> AnswerCommonOption(const std::string& program, const std::string& argument,
                                      const std::string& usage) {
  if (argument == "--help" || argument == "-h") {
    std::fputs(usage.c_str(), stdout);
    return 0;
  }
  if (argument.starts_with("--")) {
    std::fprintf(stderr, "%s: unknown option %s (see --help)\n", program.c_str(), argument.c_str());
    return 2;
  }
  return std::nullopt;
}

void UseHomeFolder(const std::filesystem::path& home) {
  // The platform reads the variable whenever it needs a folder.
  setenv("TAVRINI_HOME", home.c_str(), 1);
}

}  // namespace tavrini::tools
