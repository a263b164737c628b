// The prompt of a tool that reads its commands from standard input, one a
// line: shown while a person types them, never where a program reads the
// answers (its output would no longer be answers only).
#pragma once

#include <iosfwd>

namespace tavrini::tools {

class Prompt {
 public:
  // Shown when standard input and standard output are both terminals.
  Prompt();

  // Writes "> " to `out` and flushes it, when the prompt is shown: before
  // each line read.
  void Show(std::ostream& out) const;

 private:
  bool m_shown = false;
};

}  // namespace tavrini::tools
