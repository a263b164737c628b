// Reading the console's tab-separated answer lines in tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace consoletest {

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// Position of `word` among the fields after the line's tag, or -1.
inline int IndexOf(const std::string& line, const std::string& word) {
  const std::vector<std::string> fields = Fields(line);
  for (size_t i = 1; i < fields.size(); ++i) {
    if (fields[i] == word) return static_cast<int>(i - 1);
  }
  return -1;
}

}  // namespace consoletest
