// The command line shared by the engine console and the keyboard simulator:
// the program's arguments, or one typed line, form commands with ";" between
// them, so that `tool type nihao ';' pick 0` reads as the line
// "type nihao; pick 0" would.
#pragma once

#include <string>
#include <vector>

namespace tavrini::tools {

// The commands of `line`, split at ";", each trimmed; empty ones are dropped.
std::vector<std::string> SplitCommands(const std::string& line);

// The commands of a program's arguments: the arguments joined by spaces, then
// split as one line.
std::vector<std::string> CommandsOfArguments(const std::vector<std::string>& arguments);

}  // namespace tavrini::tools
