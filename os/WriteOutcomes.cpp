// The thread's count of what its writes met.
#include "os/WriteOutcomes.h"

#include "os/HeldLines.h"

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

void WriteOutcomes::NoteWritten() {
  if (t_outcomes != nullptr) t_outcomes->m_written = true;
}

bool WriteOutcomes::Counting() {
  return t_outcomes != nullptr;
}

void WriteOutcomes::Tell(const std::string& line) {
  if (line.empty()) return;
  if (t_outcomes == nullptr) {
    HeldLines::Say(line);
  } else if (t_outcomes->m_line.empty()) {
    t_outcomes->m_line = line;
  }
}

}  // namespace tavrini::os
