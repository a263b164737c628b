// The thread's held lines.
#include "os/HeldLines.h"

#include <cstdio>

namespace tavrini::os {

namespace {

// Without an allocation: memory may have run out.
void Write(const std::string& line) {
  std::fprintf(stderr, "tavrini: %s\n", line.c_str());
}

}  // namespace

HeldLines* HeldLines::Holding() {
  HeldLines* held = Innermost();
  while (held != nullptr && held->m_released) held = held->Outer();
  return held;
}

void HeldLines::Say(const std::string& line) {
  if (HeldLines* held = Holding()) {
    held->m_lines.push_back(line);
  } else {
    Write(line);
  }
}

void HeldLines::Release() {
  m_released = true;
  // An outer object holds them in turn.
  for (const std::string& line : m_lines) Say(line);
  m_lines.clear();
}

}  // namespace tavrini::os
