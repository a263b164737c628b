// The main run loop and its clock, timers, delayed blocks on the main queue,
// and the low-priority global queue.
//
// Everything that the keyboard does later than "now" goes through here:
// timers, blocks dispatched after a delay, the end of animations. In tests the
// clock is virtual and only moves with advance(), which runs what falls due in
// time order (equal times in the order they were scheduled). In the desktop
// window a GLib source drives the same loop on the real clock: it waits until
// nextDeadline() and calls runDue(now()).
//
// The loop belongs to the main thread; only GlobalQueue::async may be called
// from any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace tavrini::platform {

class RunLoop {
 public:
  using Task = std::function<void()>;
  using TaskId = std::uint64_t;

  // The main thread's loop. It starts on the virtual clock at time 0.
  static RunLoop& main();

  RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // Seconds on the loop's clock.
  double now() const;

  // Runs `task` once `delay` seconds from now (a negative delay counts as 0).
  // With `repeatInterval` > 0 it runs again every interval until cancelled;
  // intervals below 0.1 ms are raised to 0.1 ms so a loop can always finish.
  TaskId schedule(double delay, Task task, double repeatInterval = 0);
  // Stops a scheduled task; unknown or finished ids are ignored.
  void cancel(TaskId id);
  bool isScheduled(TaskId id) const;

  // The main queue: a block for the next turn of the loop, or after a delay.
  void dispatchAsync(Task task) { schedule(0, std::move(task)); }
  void dispatchAfter(double delay, Task task) { schedule(delay, std::move(task)); }

  // Virtual clock: moves time forward by `seconds`, running every task that
  // falls due on the way at its own time.
  void advance(double seconds);
  // Runs what is due now (blocks dispatched without delay, among others).
  void runUntilIdle() { advance(0); }

  // Time of the earliest scheduled task, if any.
  std::optional<double> nextDeadline() const;
  // Runs every task due at or before `time`, after moving the clock there
  // (never backwards).
  void runDue(double time);

  // Switches between the virtual clock (tests, renders) and the real
  // monotonic clock (the desktop window). Scheduled tasks keep their due
  // times relative to the clock that is current when they were scheduled.
  void useRealClock(bool real);
  bool usesRealClock() const { return realClock_; }

  // Drops every scheduled task and puts the virtual clock back to 0; for tests.
  void reset();
  std::size_t pendingCount() const { return tasks_.size(); }

 private:
  struct Entry {
    TaskId id;
    double interval;
    Task task;
  };
  // Ordered by due time, then by the order of scheduling.
  using Key = std::pair<double, std::uint64_t>;

  double realNow() const;

  std::map<Key, Entry> tasks_;
  std::map<TaskId, Key> keys_;
  std::uint64_t nextSequence_ = 1;
  double virtualNow_ = 0;
  double realOrigin_ = 0;
  bool realClock_ = false;
};

// The low-priority global queue. Work submitted here runs when its owner
// drains it: the desktop window on each turn of the main loop, a test when it
// calls runAll(). Sounds are played from here so that a key never waits.
class GlobalQueue {
 public:
  using Task = std::function<void()>;

  static GlobalQueue& lowPriority();

  // Safe from any thread.
  void async(Task task);
  // Runs queued work, including work queued meanwhile, until none is left;
  // returns how many tasks ran.
  std::size_t runAll();
  std::size_t pending() const;
  // Drops queued work; for tests.
  void clear();

 private:
  mutable std::mutex mutex_;
  std::deque<Task> tasks_;
};

// A timer on the main run loop that calls its block once or repeatedly until
// invalidated. A scheduled timer is kept alive by the loop, as the keyboard's
// timers are often dropped by their creators.
class RunLoopTimer : public std::enable_shared_from_this<RunLoopTimer> {
 public:
  using Block = std::function<void(RunLoopTimer&)>;

  // Fires after `interval` seconds; with `repeats`, every interval after that.
  static std::shared_ptr<RunLoopTimer> scheduled(double interval, bool repeats, Block block,
                                                 RunLoop& loop = RunLoop::main());
  ~RunLoopTimer();

  // Stops the timer for good; calling it again, or from its own block, is fine.
  void invalidate();
  bool isValid() const { return valid_; }
  double interval() const { return interval_; }
  bool repeats() const { return repeats_; }
  // Runs the block now, as a firing would; a one-shot timer is then invalid.
  void fire();

  RunLoopTimer(double interval, bool repeats, Block block, RunLoop& loop);

 private:
  void start();

  RunLoop& loop_;
  double interval_;
  bool repeats_;
  Block block_;
  bool valid_ = true;
  RunLoop::TaskId task_ = 0;
};

}  // namespace tavrini::platform
