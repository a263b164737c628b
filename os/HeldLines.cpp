// The thread's held lines.
#include "os/HeldLines.h"

#include <cstdio>

namespace tavrini::os {

namespace {

thread_local HeldLines* t_held = nullptr;

// Without an allocation: memory may have run out.
void Write(const std::string& line) {
  std::fprintf(stderr, "tavrini: %s\n", line.c_str());
}

}  // namespace

HeldLines::HeldLines() : m_outer(t_held) {
  t_held = this;
}

HeldLines::~HeldLines() {
  if (t_held == this) t_held = m_outer;
}

void HeldLines::Say(const std::string& line) {
  if (t_held != nullptr) {
    t_held->m_lines.push_back(line);
  } else {
    Write(line);
  }
}

void HeldLines::Release() {
  if (t_held == this) t_held = m_outer;
  // An outer object holds them in turn.
  for (const std::string& line : m_lines) Say(line);
  m_lines.clear();
}

}  // namespace tavrini::os
