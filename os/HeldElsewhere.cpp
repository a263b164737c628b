// The give-up of a lock kept elsewhere, and the thread's count of what its
// writes met.
#include "os/HeldElsewhere.h"

#include <algorithm>

namespace tavrini::os {

namespace {
thread_local WriteOutcomes* t_outcomes = nullptr;
thread_local bool t_lastWaits = false;
}  // namespace

Clock::time_point HeldElsewhere::Begin(Clock::time_point deadline) {
  if (t_lastWaits && WaitBudget::Deadline()) {
    m_whole = false;
    return *WaitBudget::Deadline();
  }
  const Clock::time_point capped = WaitBudget::Cap(deadline);
  // Cut short by the budget of an operation that spent most of it already
  // (on another lock, say), the wait is not a whole one.
  m_whole = !m_gaveUp && (capped == deadline || !WaitBudget::MostlySpent());
  return m_gaveUp ? std::min(capped, Clock::now()) : capped;
}

bool HeldElsewhere::End(Outcome outcome) {
  if (outcome == Outcome::Had) {
    m_gaveUp = false;
    m_told = false;
    return false;
  }
  if (outcome == Outcome::RanOut && m_whole) m_gaveUp = true;
  m_whole = false;
  const bool tell = !m_told;
  m_told = true;
  return tell;
}

LastWaits::LastWaits() : m_outermost(!t_lastWaits) {
  t_lastWaits = true;
}

LastWaits::~LastWaits() {
  if (m_outermost) t_lastWaits = false;
}

WriteOutcomes::WriteOutcomes() : m_outer(t_outcomes) {
  t_outcomes = this;
}

WriteOutcomes::~WriteOutcomes() {
  t_outcomes = m_outer;
}

void WriteOutcomes::NoteHeldBack() {
  if (t_outcomes != nullptr) t_outcomes->m_heldBack = true;
}

void WriteOutcomes::NoteWritten() {
  if (t_outcomes != nullptr) t_outcomes->m_written = true;
}

bool WriteOutcomes::Counting() {
  return t_outcomes != nullptr;
}

}  // namespace tavrini::os
