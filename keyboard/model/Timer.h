// A run-loop timer that calls a stored closure, with the caller's data
// kept alongside.
//
// A scheduled Timer is held by the run loop until it is invalidated (or, for
// a one-shot timer, until it has fired), so its creator may drop it.
#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/RunLoop.h"

namespace tavrini::keyboard {

class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Closure = std::function<void()>;

  // An unscheduled timer with no closure and no user info.
  Timer() = default;

  // A new timer scheduled on the main run loop, firing after `interval`
  // seconds and, with `repeats`, every interval after that.
  static std::shared_ptr<Timer> scheduledTimerWithTimeInterval(double interval,
                                                               std::shared_ptr<void> userInfo, bool repeats,
                                                               Closure closure);
  // The same with no user info, firing once.
  static std::shared_ptr<Timer> scheduledTimerWithTimeInterval(double interval, Closure closure);

  // Stops the scheduled timer for good; the fields keep their values.
  void invalidate();
  // What each firing does: calls the closure when there is one.
  void internalTimerFired();

  std::shared_ptr<platform::RunLoopTimer> internalTimer;
  Closure closure;
  // The caller's data; the timer never reads it.
  std::shared_ptr<void> userInfo;
};

}  // namespace tavrini::keyboard
