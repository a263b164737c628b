// The calling thread's budget: one deadline, set by the outermost budget.
#include "os/WaitBudget.h"

#include <algorithm>

namespace tavrini::os {

namespace {
thread_local std::optional<Clock::time_point> t_deadline;
thread_local Clock::duration t_length{};
}  // namespace

WaitBudget::WaitBudget(std::chrono::milliseconds budget) {
  // An inner budget changes nothing and leaves m_outermost false, so only the outermost's
  // destructor clears the deadline.
  if (t_deadline) return;
  t_deadline = Clock::now() + budget;
  t_length = budget;
  m_outermost = true;
}

WaitBudget::~WaitBudget() {
  if (m_outermost) t_deadline.reset();
}

std::optional<Clock::time_point> WaitBudget::Deadline() {
  return t_deadline;
}

bool WaitBudget::MostlySpent() {
  // With a 1000 ms budget and 400 ms left, 800 is less than 1000, so it is mostly spent; with no
  // budget open it counts as spent.
  return !t_deadline || (*t_deadline - Clock::now()) * 2 < t_length;
}

Clock::time_point WaitBudget::Cap(Clock::time_point deadline) {
  return t_deadline ? std::min(deadline, *t_deadline) : deadline;
}

}  // namespace tavrini::os
