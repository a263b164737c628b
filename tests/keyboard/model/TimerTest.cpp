// The closure timer and the pausable timer on the virtual clock.
#include <gtest/gtest.h>

#include "keyboard/model/GCDTimer.h"
#include "keyboard/model/Timer.h"

namespace tavrini::keyboard {
namespace {

using platform::RunLoop;

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::main().reset(); }
  void TearDown() override {
    RunLoop::main().reset();
    platform::GlobalQueue::lowPriority().clear();
  }
  RunLoop& loop = RunLoop::main();
};

TEST_F(TimerTest, ShortFormFiresOnceWithoutUserInfo) {
  int fired = 0;
  std::weak_ptr<Timer> weak = Timer::scheduledTimerWithTimeInterval(0.1, [&] { ++fired; });
  ASSERT_FALSE(weak.expired());  // the run loop holds it
  EXPECT_FALSE(weak.lock()->userInfo);
  loop.advance(1);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(weak.expired());  // freed once it has fired
}

TEST_F(TimerTest, RepeatingTimerStopsOnInvalidateAndKeepsItsFields) {
  int fired = 0;
  auto info = std::make_shared<int>(42);
  auto timer = Timer::scheduledTimerWithTimeInterval(0.05, info, true, [&] { ++fired; });
  EXPECT_EQ(timer->userInfo, info);
  loop.advance(0.16);
  EXPECT_EQ(fired, 3);
  timer->invalidate();
  loop.advance(1);
  EXPECT_EQ(fired, 3);
  EXPECT_TRUE(timer->closure);
  EXPECT_EQ(timer->userInfo, info);
  EXPECT_FALSE(timer->internalTimer->isValid());

  auto silent = Timer::scheduledTimerWithTimeInterval(0.05, nullptr, true, [&] { ++fired; });
  silent->closure = nullptr;  // firing with no closure does nothing
  loop.advance(0.2);
  EXPECT_EQ(fired, 3);
  silent->invalidate();

  Timer unscheduled;
  unscheduled.invalidate();
  unscheduled.internalTimerFired();
}

TEST_F(TimerTest, GcdTimerRunsFromConstructionAndPausesResumesAndCancels) {
  int fired = 0;
  GCDTimer timer(0, 100'000'000, GCDTimer::Queue::Main, [&] { ++fired; });
  EXPECT_TRUE(timer.state);
  timer.startTimer();  // already running: nothing changes
  loop.advance(0.25);
  EXPECT_EQ(fired, 3);  // at 0, 0.1 and 0.2

  timer.stopTimer();
  timer.stopTimer();
  EXPECT_FALSE(timer.state);
  loop.advance(1);
  EXPECT_EQ(fired, 3);
  timer.cancelTimer();  // a stopped timer is not cancelled
  EXPECT_FALSE(timer.isCancelled());

  timer.startTimer();
  EXPECT_TRUE(timer.state);
  loop.advance(0.05);
  EXPECT_EQ(fired, 4);  // the missed firing comes at once
  timer.cancelTimer();
  EXPECT_TRUE(timer.isCancelled());
  timer.startTimer();  // a cancelled timer stays ended
  loop.advance(1);
  EXPECT_EQ(fired, 4);
  EXPECT_FALSE(timer.state);
}

TEST_F(TimerTest, StoppedGcdTimerGoesAwaySafelyAndGlobalQueueTimersPostTheirTask) {
  int fired = 0;
  {
    GCDTimer stopped(0, 50'000'000, GCDTimer::Queue::Main, [&] { ++fired; });
    stopped.stopTimer();
  }
  loop.advance(1);
  EXPECT_EQ(fired, 0);

  GCDTimer background(10'000'000, 0, GCDTimer::Queue::GlobalLowPriority, [&] { ++fired; });
  loop.advance(0.01);
  EXPECT_EQ(fired, 0);  // posted, not run
  loop.advance(1);
  EXPECT_EQ(platform::GlobalQueue::lowPriority().runAll(), 1u);  // a period of 0 fires once
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace tavrini::keyboard
