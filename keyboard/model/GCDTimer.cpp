// The pausable repeating timer over the run loop.
#include "keyboard/model/GCDTimer.h"

#include <algorithm>

namespace tavrini::keyboard {

using platform::RunLoop;

GCDTimer::GCDTimer(std::uint64_t beginningTime, std::uint64_t repeatTime, Queue queue,
                   std::function<void()> task)
    : period_(static_cast<double>(repeatTime) / 1e9), queue_(queue), task_(std::move(task)) {
  schedule(static_cast<double>(beginningTime) / 1e9);
  state = true;
}

GCDTimer::~GCDTimer() {
  // Ends the timer whether it runs or is stopped: a paused timer going away
  // must neither fire later nor fail.
  RunLoop::main().cancel(scheduled_);
}

void GCDTimer::schedule(double delay) {
  RunLoop& loop = RunLoop::main();
  nextDue_ = loop.now() + delay;
  auto fire = [this] {
    nextDue_ = RunLoop::main().now() + period_;
    if (queue_ == Queue::GlobalLowPriority) {
      auto task = task_;
      platform::GlobalQueue::lowPriority().async([task] {
        if (task) task();
      });
    } else if (task_) {
      auto task = task_;
      task();
    }
  };
  // A period of 0 fires once: repeating without a pause would busy the loop.
  scheduled_ = loop.schedule(delay, fire, period_);
}

void GCDTimer::startTimer() {
  if (state || cancelled_) return;
  schedule(std::max(0.0, nextDue_ - RunLoop::main().now()));
  state = true;
}

void GCDTimer::stopTimer() {
  if (!state) return;
  RunLoop::main().cancel(scheduled_);
  scheduled_ = 0;
  state = false;
}

void GCDTimer::cancelTimer() {
  if (!state) return;
  RunLoop::main().cancel(scheduled_);
  scheduled_ = 0;
  cancelled_ = true;
  state = false;
}

}  // namespace tavrini::keyboard
