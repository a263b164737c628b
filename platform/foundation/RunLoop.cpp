// The run loop: a time-ordered table of tasks on a virtual or real clock.
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <chrono>

namespace tavrini::platform {

namespace {
constexpr double kMinimumInterval = 0.0001;
}

RunLoop& RunLoop::main() {
  static RunLoop loop;
  return loop;
}

RunLoop::RunLoop() = default;

double RunLoop::realNow() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double RunLoop::now() const {
  return realClock_ ? realNow() - realOrigin_ : virtualNow_;
}

RunLoop::TaskId RunLoop::schedule(double delay, Task task, double repeatInterval) {
  TaskId id = nextSequence_++;
  double interval = repeatInterval > 0 ? std::max(repeatInterval, kMinimumInterval) : 0;
  Key key{now() + std::max(delay, 0.0), id};
  tasks_.emplace(key, Entry{id, interval, std::move(task)});
  keys_.emplace(id, key);
  return id;
}

void RunLoop::cancel(TaskId id) {
  auto it = keys_.find(id);
  if (it == keys_.end()) return;
  tasks_.erase(it->second);
  keys_.erase(it);
}

bool RunLoop::isScheduled(TaskId id) const {
  return keys_.count(id) != 0;
}

std::optional<double> RunLoop::nextDeadline() const {
  if (tasks_.empty()) return std::nullopt;
  return tasks_.begin()->first.first;
}

void RunLoop::runDue(double time) {
  if (!realClock_) virtualNow_ = std::max(virtualNow_, time);
  double limit = realClock_ ? std::max(time, now()) : virtualNow_;
  while (!tasks_.empty() && tasks_.begin()->first.first <= limit) {
    auto first = tasks_.begin();
    Key key = first->first;
    Entry entry = std::move(first->second);
    tasks_.erase(first);
    if (entry.interval > 0) {
      // Stays scheduled while it runs, so that the task can cancel itself.
      double next = key.first + entry.interval;
      if (realClock_ && next <= limit) next = limit + entry.interval;  // skip missed firings
      Key nextKey{next, nextSequence_++};
      keys_[entry.id] = nextKey;
      auto copy = entry.task;
      tasks_.emplace(nextKey, Entry{entry.id, entry.interval, std::move(copy)});
    } else {
      keys_.erase(entry.id);
    }
    entry.task();
  }
}

void RunLoop::advance(double seconds) {
  if (realClock_) {
    runDue(now());
    return;
  }
  double target = virtualNow_ + std::max(seconds, 0.0);
  // Each task runs with the clock at its own due time, so that what it
  // schedules is timed from there.
  while (!tasks_.empty() && tasks_.begin()->first.first <= target) {
    virtualNow_ = std::max(virtualNow_, tasks_.begin()->first.first);
    runDue(virtualNow_);
  }
  virtualNow_ = target;
}

void RunLoop::useRealClock(bool real) {
  if (real == realClock_) return;
  double current = now();
  realClock_ = real;
  if (real) {
    realOrigin_ = realNow() - current;
  } else {
    virtualNow_ = current;
  }
}

void RunLoop::reset() {
  tasks_.clear();
  keys_.clear();
  realClock_ = false;
  virtualNow_ = 0;
}

GlobalQueue& GlobalQueue::lowPriority() {
  static GlobalQueue queue;
  return queue;
}

void GlobalQueue::async(Task task) {
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_.push_back(std::move(task));
}

std::size_t GlobalQueue::runAll() {
  std::size_t count = 0;
  for (;;) {
    Task task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (tasks_.empty()) return count;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
    ++count;
  }
}

std::size_t GlobalQueue::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

void GlobalQueue::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_.clear();
}

RunLoopTimer::RunLoopTimer(double interval, bool repeats, Block block, RunLoop& loop)
    : loop_(loop), interval_(interval), repeats_(repeats), block_(std::move(block)) {}

RunLoopTimer::~RunLoopTimer() {
  loop_.cancel(task_);
}

std::shared_ptr<RunLoopTimer> RunLoopTimer::scheduled(double interval, bool repeats, Block block,
                                                      RunLoop& loop) {
  auto timer = std::make_shared<RunLoopTimer>(interval, repeats, std::move(block), loop);
  timer->start();
  return timer;
}

void RunLoopTimer::start() {
  // The task holds the timer: a scheduled timer lives until it is invalidated
  // or, for a one-shot timer, until it has fired.
  std::shared_ptr<RunLoopTimer> self = shared_from_this();
  task_ = loop_.schedule(
      interval_, [self] { self->fire(); }, repeats_ ? std::max(interval_, kMinimumInterval) : 0);
}

void RunLoopTimer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  RunLoop::TaskId task = task_;
  task_ = 0;
  // Cancelling drops the task's hold on this timer; keep it alive until here.
  std::shared_ptr<RunLoopTimer> keep = weak_from_this().lock();
  loop_.cancel(task);
  // Let go of what the block holds, as a target is released on invalidation;
  // fire() keeps its own copy while the block runs.
  block_ = nullptr;
}

void RunLoopTimer::fire() {
  if (!valid_) return;
  std::shared_ptr<RunLoopTimer> keep = weak_from_this().lock();
  Block block = block_;
  if (!repeats_) invalidate();
  if (block) block(*this);
}

}  // namespace tavrini::platform
