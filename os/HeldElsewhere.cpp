// The give-up of a lock kept elsewhere.
#include "os/HeldElsewhere.h"

#include <algorithm>
#include <utility>

namespace tavrini::os {

Clock::time_point HeldElsewhere::Begin(Clock::time_point deadline) {
  if (LastWaits::Active() && WaitBudget::Deadline()) {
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
    m_toldRanOut = m_toldFailed = false;
    return false;
  }
  if (outcome == Outcome::RanOut && m_whole) m_gaveUp = true;
  m_whole = false;
  bool& told = outcome == Outcome::RanOut ? m_toldRanOut : m_toldFailed;
  return !std::exchange(told, true);
}

}  // namespace tavrini::os
