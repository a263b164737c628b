// The command line shared by the engine console and the keyboard simulator:
// the program's arguments form commands with ";" between them, so that
// `tool type nihao ';' pick 0` runs "type nihao", then "pick 0". (Read from
// standard input, each line is one command, taken as written.)
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavrini::tools {

// `text` without the blanks (spaces, tabs, line ends) at its ends.
std::string Trim(const std::string& text);

// The commands of `line`, split at ";", each trimmed; empty ones are dropped.
// "\;" stands for a ";" inside a command and "\\" for one backslash; any other
// backslash is kept as it is.
std::vector<std::string> SplitCommands(const std::string& line);

// The commands of a program's arguments: the arguments joined by spaces, then
// split as one line.
std::vector<std::string> CommandsOfArguments(const std::vector<std::string>& arguments);

// The answer every tool gives to an argument among its options that it does
// not take itself: for "--help" or "-h", `usage` on standard output and exit
// status 0; for any other word that starts with "--", one line on standard
// error naming `program` and the option, and exit status 2. Anything else is
// the tool's own argument: nullopt.
std::optional<int> AnswerCommonOption(const std::string& program, const std::string& argument,
                                      const std::string& usage);

// The "--home DIR" of the tools that run the keyboard: `home` becomes this
// process's Documents folder, with the user defaults beside it.
void UseHomeFolder(const std::filesystem::path& home);

}  // namespace tavrini::tools
