// Which failures are worth trying again and which are given up: the system
// errors that may pass, and what a write whose lock cannot be taken notes.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "os/ErrorsThatPass.h"
#include "os/FileLock.h"
#include "os/HeldElsewhere.h"
#include "os/WriteOutcomes.h"
#include "tests/support/TestSupport.h"

namespace tavrini::os {
namespace {

// A cause lasts only where nothing outside the program can change it; what
// the user, another program or the system may set right passes. What that
// means for the picks (a user folder gone for a moment and back keeps every
// pick) is tested where they are kept (tests/engine/facade).
TEST(ErrorsThatPassTest, OnlyWhatNothingOutsideTheProgramChangesLasts) {
  struct Case {
    int error;
    bool shortOfResources;  // the process lacks something for now
    bool lasts;             // given up at once
    const char* why;
  };
  const Case cases[] = {
      {EMFILE, true, false, "descriptors come free as files close"},
      {ENFILE, true, false, "the system's table of open files empties"},
      {ENOMEM, true, false, "memory comes free"},
      {EAGAIN, true, false, "a resource busy for the moment"},
      {ENOSPC, false, false, "the user frees some of the disk"},
      {EDQUOT, false, false, "the user frees some of the quota"},
      {EROFS, false, false, "a file system mounted read-only is mounted writable again"},
      {EACCES, false, false, "a permission is given back"},
      {EPERM, false, false, "a permission is given back"},
      {ENOLCK, false, false, "the system's locks come free"},
      {EINTR, false, false, "a signal cut the call short"},
      {ENOENT, false, false, "a folder set aside by a backup is put back"},
      {ENOTDIR, false, false, "a file standing where a folder should is taken away"},
      {ELOOP, false, false, "a looping link is mended"},
      {EIO, false, false, "a device that failed comes back"},
      {ENAMETOOLONG, false, true, "the path stays as long"},
      {EINVAL, false, true, "the program asked wrongly"},
      {EBADF, false, true, "the program used a descriptor it does not have"},
      {ENOSYS, false, true, "the system does not offer the call"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortOfResources(c.error), c.shortOfResources) << std::strerror(c.error) << ": " << c.why;
    EXPECT_EQ(ErrorLasts(c.error), c.lasts) << std::strerror(c.error) << ": " << c.why;
    EXPECT_EQ(ErrorMayPass(c.error), !c.lasts) << std::strerror(c.error) << ": " << c.why;
  }
  // No error known is neither.
  EXPECT_FALSE(ErrorLasts(0));
  EXPECT_FALSE(ErrorMayPass(0));
}

// A lock that cannot be taken, for the reason `error`.
struct FailingLock {
  int error;
  FileLock::Result GetResult() const { return FileLock::Result::Failed; }
  int Error() const { return error; }
};

// A lock that cannot be taken and gives no reason.
struct FailingLockWithoutReason {
  FileLock::Result GetResult() const { return FileLock::Result::Failed; }
};

TEST(ErrorsThatPassTest, AWriteWhoseLockCannotBeTakenIsKeptOrLostByTheReason) {
  struct Case {
    int error;
    bool lost;
  };
  const Case cases[] = {{EMFILE, false},  {ENOLCK, false}, {EINTR, false},       {ENOENT, false},
                        {ENOTDIR, false}, {EIO, false},    {ENAMETOOLONG, true}, {EBADF, true}};
  for (const Case& c : cases) {
    HeldElsewhere waits;
    int told = 0;
    const WriteOutcomes outcomes;
    waits.TakeForWrite<FailingLock>(
        std::chrono::milliseconds(0), [&](Clock::time_point) { return FailingLock{c.error}; },
        [&](const FailingLock&) { ++told; });
    EXPECT_EQ(told, 1) << std::strerror(c.error);
    EXPECT_EQ(outcomes.Lost(), c.lost) << std::strerror(c.error);
    EXPECT_EQ(outcomes.Failed(), !c.lost) << std::strerror(c.error);
    EXPECT_FALSE(outcomes.HeldBack()) << std::strerror(c.error);
    EXPECT_FALSE(outcomes.Written()) << std::strerror(c.error);
  }

  // Without a reason, the failure is taken to pass.
  HeldElsewhere waits;
  const WriteOutcomes outcomes;
  waits.TakeForWrite<FailingLockWithoutReason>(
      std::chrono::milliseconds(0), [](Clock::time_point) { return FailingLockWithoutReason{}; },
      [](const FailingLockWithoutReason&) {});
  EXPECT_TRUE(outcomes.Failed());
  EXPECT_FALSE(outcomes.Lost());
}

TEST(ErrorsThatPassTest, AFolderLockOnAPathTooLongLosesTheWrite) {
  test::TempDir home;
  const std::string folder = home.path().string() + "/" + std::string(5000, 'x');
  HeldElsewhere waits;
  const WriteOutcomes outcomes;
  const FileLock lock = waits.TakeForWrite<FileLock>(
      std::chrono::milliseconds(0),
      [&](Clock::time_point deadline) { return FileLock::OnFolder(folder, LockMode::Exclusive, deadline); },
      [](const FileLock&) {});
  EXPECT_EQ(lock.GetResult(), FileLock::Result::Failed);
  EXPECT_EQ(lock.Error(), ENAMETOOLONG);
  EXPECT_TRUE(outcomes.Lost());
  EXPECT_FALSE(outcomes.Failed());
}

}  // namespace
}  // namespace tavrini::os
