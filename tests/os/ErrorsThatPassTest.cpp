// Which failures are worth trying again and which are given up: what a write
// whose lock cannot be taken notes, by the system's reason.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "os/ErrorsThatPass.h"
#include "os/FileLock.h"
#include "os/HeldElsewhere.h"
#include "os/WriteOutcomes.h"
#include "tests/support/TestSupport.h"

namespace tavrini::os {
namespace {

// A lock on the user folder while a backup or sync tool has set it aside,
// or a plain file stands in its place: the user or another program puts it
// back, so the write is kept for later, and the lock is had once the folder
// is there again. What that means for the picks is tested where they are
// kept (tests/engine/facade), with the causes of the user database's own.
TEST(ErrorsThatPassTest, AFolderLockWhileTheFolderIsAwayKeepsTheWriteUntilItIsBack) {
  test::TempDir home;
  const std::string folder = home.path().string() + "/MB";
  for (const bool fileInItsPlace : {false, true}) {
    SCOPED_TRACE(fileInItsPlace ? "a file in its place" : "gone");
    if (fileInItsPlace) test::WriteFile(folder, "not a folder");
    HeldElsewhere waits;
    const auto takeLock = [&] {
      return waits.TakeForWrite<FileLock>(
          std::chrono::milliseconds(0),
          [&](Clock::time_point deadline) {
            return FileLock::OnFolder(folder, LockMode::Exclusive, deadline);
          },
          [](const FileLock&) {});
    };
    {
      const WriteOutcomes outcomes;
      const FileLock lock = takeLock();
      EXPECT_EQ(lock.Error(), fileInItsPlace ? ENOTDIR : ENOENT);
      EXPECT_TRUE(outcomes.Failed());
      EXPECT_FALSE(outcomes.Lost());
    }
    std::filesystem::remove(folder);
    std::filesystem::create_directory(folder);
    {
      const WriteOutcomes outcomes;
      EXPECT_TRUE(takeLock().Held());
      EXPECT_FALSE(outcomes.Failed() || outcomes.Lost());
    }
    std::filesystem::remove_all(folder);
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
