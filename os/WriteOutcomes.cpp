// The thread's count of what its writes met.
#include "os/WriteOutcomes.h"

#include "os/HeldLines.h"

namespace tavrini::os {

void WriteOutcomes::NoteHeldBack() {
  // Outside every object the note is dropped; only the innermost object records it.
  if (WriteOutcomes* counting = Innermost()) counting->m_heldBack = true;
}

void WriteOutcomes::NoteFailed() {
  if (WriteOutcomes* counting = Innermost()) counting->m_failed = true;
}

void WriteOutcomes::NoteLost() {
  if (WriteOutcomes* counting = Innermost()) counting->m_lost = true;
}

void WriteOutcomes::HandOnFailures() const {
  WriteOutcomes* const outer = Outer();
  if (outer != nullptr) {
    // The flags are OR-ed in, so the outer object keeps what it had already seen; m_written is not
    // handed on.
    outer->m_heldBack = outer->m_heldBack || m_heldBack;
    outer->m_failed = outer->m_failed || m_failed;
    outer->m_lost = outer->m_lost || m_lost;
  }
  // With no outer object, the line goes to HeldLines; an outer object that already keeps a line
  // keeps its own.
  TellTo(outer, m_line);
}

void WriteOutcomes::NoteWritten() {
  if (WriteOutcomes* counting = Innermost()) counting->m_written = true;
}

bool WriteOutcomes::Counting() {
  return Innermost() != nullptr;
}

void WriteOutcomes::Tell(const std::string& line) {
  TellTo(Innermost(), line);
}

void WriteOutcomes::TellTo(WriteOutcomes* counting, const std::string& line) {
  // An empty line is never stored, so an empty m_line means nothing was told, and the first
  // nonempty line stays.
  if (line.empty()) return;
  if (counting == nullptr) {
    HeldLines::Say(line);
  } else if (counting->m_line.empty()) {
    counting->m_line = line;
  }
}

}  // namespace tavrini::os
