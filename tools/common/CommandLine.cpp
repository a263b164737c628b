#include "tools/common/CommandLine.h"

#include <sstream>

namespace tavrini::tools {

namespace {

std::string Trim(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

std::vector<std::string> SplitCommands(const std::string& line) {
  std::vector<std::string> commands;
  std::string current;
  std::istringstream stream(line);
  while (std::getline(stream, current, ';')) {
    current = Trim(current);
    if (!current.empty()) commands.push_back(current);
  }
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

}  // namespace tavrini::tools
