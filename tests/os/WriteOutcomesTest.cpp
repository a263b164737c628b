// What the writes of an operation met, the line a failed write hands to
// whoever keeps it, and when the give-up of a lock tells its caller to say so.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include "os/HeldElsewhere.h"
#include "os/WriteOutcomes.h"

namespace tavrini::os {
namespace {

TEST(WriteOutcomesTest, ObjectsNestAndALineThatNoneKeepsGoesToStandardError) {
  testing::internal::CaptureStderr();
  WriteOutcomes::Tell("cannot write a file: full");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "tavrini: cannot write a file: full\n");

  // Outside every object nothing is counted, not even by one made after.
  WriteOutcomes::NoteHeldBack();
  WriteOutcomes::NoteWritten();
  testing::internal::CaptureStderr();
  {
    const WriteOutcomes outer;
    EXPECT_TRUE(WriteOutcomes::Counting());
    EXPECT_FALSE(outer.HeldBack());
    EXPECT_FALSE(outer.Written());
    WriteOutcomes::NoteFailed();
    {
      const WriteOutcomes inner;
      WriteOutcomes::NoteHeldBack();
      WriteOutcomes::Tell("held");
      EXPECT_TRUE(inner.HeldBack());
      EXPECT_FALSE(inner.Failed());
      EXPECT_EQ(inner.Line(), "held");
    }
    // The first line is kept; the inner one's went to the inner object,
    // and the outer one counts again once it is gone.
    WriteOutcomes::Tell("full");
    WriteOutcomes::Tell("full again");
    WriteOutcomes::NoteWritten();
    EXPECT_TRUE(outer.Failed());
    EXPECT_TRUE(outer.Written());
    EXPECT_FALSE(outer.HeldBack());
    EXPECT_EQ(outer.Line(), "full");
  }
  EXPECT_FALSE(WriteOutcomes::Counting());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(WriteOutcomesTest, AGiveUpTellsOnceOfAHolderAndOnceOfALockThatCannotBeTaken) {
  using Outcome = HeldElsewhere::Outcome;
  HeldElsewhere waits;
  waits.Begin(Clock::now());
  EXPECT_TRUE(waits.End(Outcome::RanOut));
  waits.Begin(Clock::now());
  EXPECT_FALSE(waits.End(Outcome::RanOut));
  // Out of descriptors as the holder lets go: another reason, told too.
  waits.Begin(Clock::now());
  EXPECT_TRUE(waits.End(Outcome::Failed));
  waits.Begin(Clock::now());
  EXPECT_FALSE(waits.End(Outcome::Failed));
  waits.Begin(Clock::now());
  EXPECT_FALSE(waits.End(Outcome::RanOut));
  // A write had the lock: each is told again.
  waits.Begin(Clock::now());
  waits.End(Outcome::Had);
  waits.Begin(Clock::now());
  EXPECT_TRUE(waits.End(Outcome::Failed));
}

TEST(WriteOutcomesTest, ALockThatCannotBeTakenForALastingReasonIsToldButNotNotedAsFailed) {
  HeldElsewhere waits;
  int told = 0;
  const WriteOutcomes outcomes;
  const FileLock lock = waits.TakeForWrite<FileLock>(
      std::chrono::milliseconds(0),
      [](Clock::time_point deadline) { return FileLock::OnDescriptor(-1, LockMode::Exclusive, deadline); },
      [&](const FileLock&) { ++told; });
  EXPECT_EQ(lock.GetResult(), FileLock::Result::Failed);
  EXPECT_EQ(lock.Error(), EBADF);
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(outcomes.Failed());
  EXPECT_FALSE(outcomes.HeldBack());
}

}  // namespace
}  // namespace tavrini::os
