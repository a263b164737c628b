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

TEST(ErrorsThatPassTest, WhatMayPassWhileTheProcessRuns) {
  struct Case {
    int error;
    bool shortOfResources;  // the process lacks something for now
    bool mayPass;           // worth trying again later
    const char* why;
  };
  const Case cases[] = {
      {EMFILE, true, true, "descriptors come free as files close"},
      {ENFILE, true, true, "the system's table of open files empties"},
      {ENOMEM, true, true, "memory comes free"},
      {EAGAIN, true, true, "a resource busy for the moment"},
      {ENOSPC, false, true, "the user frees some of the disk"},
      {EDQUOT, false, true, "the user frees some of the quota"},
      {EROFS, false, true, "a file system mounted read-only is mounted writable again"},
      {EACCES, false, true, "a permission is given back"},
      {EPERM, false, true, "a permission is given back"},
      {ENOLCK, false, true, "the system's locks come free"},
      {EINTR, false, true, "a signal cut the call short"},
      {EIO, false, false, "the device fails"},
      {ENAMETOOLONG, false, false, "the path stays as long"},
      {ENOTDIR, false, false, "a file stands where a folder should"},
      {0, false, false, "no error at all"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortOfResources(c.error), c.shortOfResources) << std::strerror(c.error) << ": " << c.why;
    EXPECT_EQ(ErrorMayPass(c.error), c.mayPass) << std::strerror(c.error) << ": " << c.why;
  }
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
  const Case cases[] = {{EMFILE, false}, {ENOLCK, false}, {EINTR, false}, {EIO, true}, {ENAMETOOLONG, true}};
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
