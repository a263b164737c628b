// The thread's count of what its writes met.
#include "os/WriteOutcomes.h"

#include "os/HeldLines.h"

namespace tavrini::os {

void WriteOutcomes::NoteHeldBack() {
  if (WriteOutcomes* counting = Innermost()) counting->m_heldBack = true;
}

void WriteOutcomes::NoteFailed() {
  if (WriteOutcomes* counting = Innermost()) counting->m_failed = true;
}

void WriteOutcomes::NoteWritten() {
  if (WriteOutcomes* counting = Innermost()) counting->m_written = true;
}

bool WriteOutcomes::Counting() {
  return Innermost() != nullptr;
}

void WriteOutcomes::Tell(const std::string& line) {
  if (line.empty()) return;
  WriteOutcomes* counting = Innermost();
  if (counting == nullptr) {
    HeldLines::Say(line);
  } else if (counting->m_line.empty()) {
    counting->m_line = line;
  }
}

}  // namespace tavrini::os
