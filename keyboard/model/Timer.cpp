// The closure timer over the run loop's timer.
#include "keyboard/model/Timer.h"

namespace tavrini::keyboard {

std::shared_ptr<Timer> Timer::scheduledTimerWithTimeInterval(double interval, std::shared_ptr<void> userInfo,
                                                             bool repeats, Closure closure) {
  auto timer = std::make_shared<Timer>();
  timer->closure = std::move(closure);
  timer->userInfo = std::move(userInfo);
  // The platform timer holds its target while scheduled and lets go of it
  // when invalidated, so the pair is freed once the timer is done.
  timer->internalTimer = platform::RunLoopTimer::scheduled(
      interval, repeats, [timer](platform::RunLoopTimer&) { timer->internalTimerFired(); });
  return timer;
}

std::shared_ptr<Timer> Timer::scheduledTimerWithTimeInterval(double interval, Closure closure) {
  return scheduledTimerWithTimeInterval(interval, nullptr, false, std::move(closure));
}

void Timer::invalidate() {
  if (internalTimer) internalTimer->invalidate();
}

void Timer::internalTimerFired() {
  if (closure) {
    // The closure may replace itself or invalidate the timer.
    Closure call = closure;
    call();
  }
}

}  // namespace tavrini::keyboard
