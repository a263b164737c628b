// The run loop on its virtual clock: order of firing, timers, delayed blocks
// and the global queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace tavrini::platform {
namespace {

// Every test shares the single main loop, so SetUp and TearDown reset it, and TearDown also clears
// the low-priority global queue. Without this, tasks, timers or virtual time left by one test
// would run or show up in the next.
class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { loop.reset(); }
  void TearDown() override {
    loop.reset();
    GlobalQueue::lowPriority().clear();
  }
  RunLoop& loop = RunLoop::main();
  std::vector<std::string> log;
};

TEST_F(RunLoopTest, AdvanceRunsDueTasksInTimeOrderEachAtItsOwnTime) {
  std::vector<double> times;
  loop.dispatchAfter(0.3, [&] { log.push_back("c"), times.push_back(loop.now()); });
  loop.dispatchAfter(0.1, [&] { log.push_back("a"), times.push_back(loop.now()); });
  // Two tasks due at the same time run in the order they were dispatched.
  loop.dispatchAfter(0.1, [&] { log.push_back("b"), times.push_back(loop.now()); });  // same time: FIFO
  loop.dispatchAfter(0.5, [&] { log.push_back("late"); });

  // The deadline is inclusive, so "c" at exactly 0.3 runs. While a task runs, now() reads that
  // task's own deadline rather than the advance target, which gives the times 0.1, 0.1 and 0.3.
  // "late" stays pending and becomes the next deadline.
  loop.advance(0.3);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(times, (std::vector<double>{0.1, 0.1, 0.3}));
  EXPECT_DOUBLE_EQ(loop.now(), 0.3);
  ASSERT_TRUE(loop.nextDeadline());
  EXPECT_DOUBLE_EQ(*loop.nextDeadline(), 0.5);
}

TEST_F(RunLoopTest, WorkScheduledByATaskIsTimedFromThatTaskAndRunsInTheSameAdvance) {
  loop.dispatchAfter(0.1, [&] {
    log.push_back("first");
    // The delay counts from the scheduling task's time, 0.1, so this fires at 0.2, inside the 0.25
    // advance. std::to_string(0.2) gives "0.200000", which is cut to "0.2".
    loop.dispatchAfter(0.1, [&] { log.push_back("second at " + std::to_string(loop.now()).substr(0, 3)); });
    loop.dispatchAsync([&] { log.push_back("async"); });
  });
  loop.advance(0.25);
  // The async block runs before the 0.2 task, right after the task that queued it.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "async", "second at 0.2"}));
  EXPECT_EQ(loop.pendingCount(), 0u);
}

// At a 0.05 interval the block fires at 0.05, 0.10 and 0.15, then invalidates itself on the third
// call. The loop then lets go of the timer, so the weak pointer expires even within a one-second
// advance.
TEST_F(RunLoopTest, RepeatingTimerFiresEveryIntervalUntilInvalidatedFromItsOwnBlock) {
  int fired = 0;
  std::weak_ptr<RunLoopTimer> weak;
  {
    auto timer = RunLoopTimer::scheduled(0.05, true, [&](RunLoopTimer& t) {
      if (++fired == 3) t.invalidate();
    });
    weak = timer;
  }
  // Dropped by its creator, the timer lives on while scheduled.
  ASSERT_FALSE(weak.expired());
  loop.advance(1);
  EXPECT_EQ(fired, 3);
  EXPECT_TRUE(weak.expired());
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceAndAnInvalidatedTimerNever) {
  int once = 0, never = 0;
  auto oneShot = RunLoopTimer::scheduled(0.1, false, [&](RunLoopTimer&) { ++once; });
  auto cancelled = RunLoopTimer::scheduled(0.1, true, [&](RunLoopTimer&) { ++never; });
  cancelled->invalidate();
  // Invalidating twice is accepted, and the timer never fires.
  cancelled->invalidate();
  loop.advance(0.05);
  EXPECT_EQ(once, 0);
  loop.advance(1);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(never, 0);
  // A one-shot timer is no longer valid once it has fired.
  EXPECT_FALSE(oneShot->isValid());
}

// A zero interval must not fire forever within one advance. The test only bounds the count to
// between 1 and 11 in 0.001 seconds of virtual time.
TEST_F(RunLoopTest, ZeroIntervalRepeatingTimerCannotHangTheLoop) {
  int fired = 0;
  auto timer = RunLoopTimer::scheduled(0, true, [&](RunLoopTimer&) { ++fired; });
  loop.advance(0.001);
  timer->invalidate();
  EXPECT_GT(fired, 0);
  EXPECT_LE(fired, 11);
}

TEST_F(RunLoopTest, CancelledTaskDoesNotRunAndRunDueDrivesTheLoopFromOutside) {
  auto task = loop.schedule(0.2, [&] { log.push_back("cancelled"); });
  loop.schedule(0.2, [&] { log.push_back("kept"); });
  loop.cancel(task);
  // Cancelling an id that schedule never returned is a no-op.
  loop.cancel(9999);  // unknown ids are ignored
  EXPECT_FALSE(loop.isScheduled(task));
  // runDue(t) runs only what is due by t, so nothing runs at 0.1 and the uncancelled task runs at
  // 0.2.
  loop.runDue(0.1);
  EXPECT_TRUE(log.empty());
  loop.runDue(0.2);
  EXPECT_EQ(log, (std::vector<std::string>{"kept"}));
}

TEST_F(RunLoopTest, RealClockContinuesFromTheVirtualTimeAndRunsWhatIsDue) {
  loop.advance(5);
  loop.dispatchAfter(0, [&] { log.push_back("due"); });
  loop.dispatchAfter(3600, [&] { log.push_back("later"); });
  // Switching to the real clock keeps the current time of 5 as a floor, and only the task already
  // due runs. Switching back does not move time below 5.
  loop.useRealClock(true);
  EXPECT_GE(loop.now(), 5);
  EXPECT_LT(loop.now(), 60);
  loop.runDue(loop.now());
  EXPECT_EQ(log, std::vector<std::string>{"due"});
  ASSERT_TRUE(loop.nextDeadline());
  EXPECT_GT(*loop.nextDeadline(), loop.now());
  loop.useRealClock(false);
  EXPECT_GE(loop.now(), 5);
}

// Advancing the run loop never drains the global queue; only runAll does. Its count of 2 includes
// the block queued while the first one was running.
TEST_F(RunLoopTest, GlobalQueueRunsOnlyWhenDrainedIncludingWorkQueuedMeanwhile) {
  GlobalQueue& queue = GlobalQueue::lowPriority();
  queue.async([&] {
    log.push_back("one");
    queue.async([&] { log.push_back("two"); });
  });
  loop.advance(1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(queue.pending(), 1u);
  EXPECT_EQ(queue.runAll(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace tavrini::platform
