// A timer that runs a task on a queue from its construction, and can be
// paused (stopTimer), resumed (startTimer) and ended (cancelTimer).
//
// `state` is true while the timer runs. A stopped timer is not cancelled by
// cancelTimer (it is ended when it goes away); a cancelled timer never runs
// again, whatever is called on it. Destroying a timer in any state is safe.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/foundation/RunLoop.h"

namespace tavrini::keyboard {

class GCDTimer {
 public:
  // Where the task runs: the main run loop, or the low-priority global queue.
  enum class Queue { Main, GlobalLowPriority };

  // First firing `beginningTime` nanoseconds from now (0: now), then every
  // `repeatTime` nanoseconds (never again when it is 0).
  GCDTimer(std::uint64_t beginningTime, std::uint64_t repeatTime, Queue queue, std::function<void()> task);
  ~GCDTimer();
  GCDTimer(const GCDTimer&) = delete;
  GCDTimer& operator=(const GCDTimer&) = delete;

  bool state = false;

  void startTimer();
  void stopTimer();
  void cancelTimer();
  bool isCancelled() const { return cancelled_; }

 private:
  void schedule(double delay);

  double period_;
  Queue queue_;
  std::function<void()> task_;
  platform::RunLoop::TaskId scheduled_ = 0;
  // When the next firing was due as the timer was stopped, so that resuming
  // keeps the rhythm.
  double nextDue_ = 0;
  bool cancelled_ = false;
};

}  // namespace tavrini::keyboard
