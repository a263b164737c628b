// How long an operation may wait for other processes in all. The keyboard
// runs the engine on its main thread: a keystroke, a pick or a start that
// waits on another process's lock holds every tap back, so each of them
// opens a budget and every wait beneath it (a lock, SQLite's busy wait)
// ends by the budget's deadline, however many waits it runs.
#pragma once

#include <chrono>
#include <optional>

namespace tavrini::os {

using Clock = std::chrono::steady_clock;

// What a person waits for another process in all before an operation goes on
// without it: the keyboard's start, keystroke or pick, and a tool's install or
// count raise that the user waits on just the same.
inline constexpr std::chrono::milliseconds kInteractiveWait{1000};

// A deadline for the waits of the calling thread while the object lives.
// Budgets nest: an inner one keeps the outer's deadline, so the operation
// that opened the outermost sets the bound for everything it calls.
class WaitBudget {
 public:
  explicit WaitBudget(std::chrono::milliseconds budget);
  ~WaitBudget();
  WaitBudget(const WaitBudget&) = delete;
  WaitBudget& operator=(const WaitBudget&) = delete;

  // The deadline of this thread's outermost budget; none outside every budget.
  static std::optional<Clock::time_point> Deadline();
  // True when less than half of the outermost budget is left (or none is
  // open): a wait cut short by it says little of how long a lock is kept.
  static bool MostlySpent();
  // `deadline`, or the budget's deadline when that comes sooner.
  static Clock::time_point Cap(Clock::time_point deadline);

 private:
  bool m_outermost = false;
};

}  // namespace tavrini::os
