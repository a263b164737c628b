// The thread's count of what its writes met.
#include "os/WriteOutcomes.h"

#include <cstdio>

namespace tavrini::os {

namespace {
thread_local WriteOutcomes* t_outcomes = nullptr;
}  // namespace

WriteOutcomes::WriteOutcomes() : m_outer(t_outcomes) {
  t_outcomes = this;
}

WriteOutcomes::~WriteOutcomes() {
  t_outcomes = m_outer;
}

void WriteOutcomes::NoteHeldBack() {
  if (t_outcomes != nullptr) t_outcomes->m_heldBack = true;
}

void WriteOutcomes::NoteFailed() {
  if (t_outcomes != nullptr) t_outcomes->m_failed = true;
}

void WriteOutcomes::NoteLost() {
  if (t_outcomes != nullptr) t_outcomes->m_lost = true;
}

void WriteOutcomes::HandOnFailures() const {
  if (m_outer != nullptr) {
    m_outer->m_heldBack = m_outer->m_heldBack || m_heldBack;
    m_outer->m_failed = m_outer->m_failed || m_failed;
    m_outer->m_lost = m_outer->m_lost || m_lost;
  }
  WriteOutcomes* const innermost = t_outcomes;
  t_outcomes = m_outer;
  Tell(m_line);
  t_outcomes = innermost;
}

void WriteOutcomes::NoteWritten() {
  if (t_outcomes != nullptr) t_outcomes->m_written = true;
}

bool WriteOutcomes::Counting() {
  return t_outcomes != nullptr;
}

void WriteOutcomes::Tell(const std::string& line) {
  if (line.empty()) return;
  if (t_outcomes == nullptr) {
    const std::string said = "tavrini: " + line + "\n";
    std::fwrite(said.data(), 1, said.size(), stderr);
  } else if (t_outcomes->m_line.empty()) {
    t_outcomes->m_line = line;
  }
}

}  // namespace tavrini::os
