// Locks between real processes: who may hold a lock beside whom, that a wait
// ends by its deadline or its thread's budget, and that a lock not had says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "os/FileIdentity.h"
#include "os/FileLock.h"
#include "os/HeldElsewhere.h"
#include "tests/support/Processes.h"
#include "tests/support/TestSupport.h"

namespace tavrini::os {
namespace {

using std::chrono::milliseconds;

// A child process that takes a lock on `folder` in `mode`, holds it until
// the object is destroyed (or `holdFor` has passed), then ends.
class Holder {
 public:
  Holder(const std::string& folder, LockMode mode, milliseconds holdFor = milliseconds(60000)) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(m_release), 0);
    m_child = test::ForkChild([&] {
      close(ready[0]);
      close(m_release[1]);
      FileLock lock = FileLock::OnFolder(folder, mode, Clock::now());
      const char held = lock.Held() ? 'y' : 'n';
      if (write(ready[1], &held, 1) != 1) return 2;
      // Ends when the parent writes or closes its end, or after holdFor.
      fcntl(m_release[0], F_SETFL, O_NONBLOCK);
      const auto end = Clock::now() + holdFor;
      char byte = 0;
      while (Clock::now() < end && read(m_release[0], &byte, 1) < 0) usleep(1000);
      return 0;
    });
    close(ready[1]);
    close(m_release[0]);
    char held = 0;
    EXPECT_EQ(read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    close(ready[0]);
  }
  ~Holder() {
    close(m_release[1]);
    int status = 0;
    waitpid(m_child, &status, 0);
  }

 private:
  pid_t m_child = -1;
  int m_release[2] = {-1, -1};
};

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(FileLockTest, SharedHoldersExcludeOnlyAnExclusiveOne) {
  struct Case {
    LockMode held;
    LockMode wanted;
    FileLock::Result result;
  };
  const Case cases[] = {
      {LockMode::Shared, LockMode::Shared, FileLock::Result::Held},
      {LockMode::Shared, LockMode::Exclusive, FileLock::Result::Busy},
      {LockMode::Exclusive, LockMode::Shared, FileLock::Result::Busy},
      {LockMode::Exclusive, LockMode::Exclusive, FileLock::Result::Busy},
  };
  test::TempDir home;
  for (const Case& c : cases) {
    Holder holder(home.path().string(), c.held);
    FileLock lock = FileLock::OnFolder(home.path().string(), c.wanted, Clock::now() + milliseconds(50));
    EXPECT_EQ(lock.GetResult(), c.result) << int(c.held) << " then " << int(c.wanted);
    EXPECT_EQ(lock.Held(), lock.Problem().empty());
  }
}

TEST(FileLockTest, AWaiterGoesOnWhenTheHolderLetsGo) {
  test::TempDir home;
  const auto start = Clock::now();
  Holder holder(home.path().string(), LockMode::Exclusive, milliseconds(200));
  FileLock lock =
      FileLock::OnFolder(home.path().string(), LockMode::Shared, Clock::now() + milliseconds(20000));
  EXPECT_TRUE(lock.Held()) << lock.Problem();
  EXPECT_LT(SecondsSince(start), 10.0);
}

TEST(FileLockTest, TheThreadsBudgetEndsEveryWaitUnderIt) {
  test::TempDir home;
  Holder holder(home.path().string(), LockMode::Exclusive);
  const auto start = Clock::now();
  {
    WaitBudget budget(milliseconds(300));
    // An inner budget keeps the outer deadline.
    WaitBudget inner(milliseconds(60000));
    for (int i = 0; i < 3; ++i) {
      FileLock lock =
          FileLock::OnFolder(home.path().string(), LockMode::Exclusive, Clock::now() + milliseconds(20000));
      EXPECT_EQ(lock.GetResult(), FileLock::Result::Busy);
      EXPECT_EQ(lock.Problem(), "another process holds it");
    }
  }
  EXPECT_LT(SecondsSince(start), 10.0);
  EXPECT_FALSE(WaitBudget::Deadline().has_value());
}

TEST(FileLockTest, WhatCannotBeLockedIsNotHeld) {
  test::TempDir home;
  test::WriteFile(home.path() / "file", "x");
  for (const std::string& path : {home.file("file"), home.file("missing")}) {
    FileLock lock = FileLock::OnFolder(path, LockMode::Exclusive, Clock::now());
    EXPECT_EQ(lock.GetResult(), FileLock::Result::Failed) << path;
    EXPECT_FALSE(lock.Problem().empty());
  }
  EXPECT_FALSE(FileLock::OnDescriptor(-1, LockMode::Shared, Clock::now()).Held());
  EXPECT_FALSE(FileLock().Held());
}

TEST(FileLockTest, ALockGoesWithItsObjectAndNotBefore) {
  test::TempDir home;
  const std::string folder = home.path().string();
  auto takenElsewhere = [&] {
    // A child's own attempt, so that it is another open of the folder.
    const pid_t child = test::ForkChild(
        [&] { return FileLock::OnFolder(folder, LockMode::Exclusive, Clock::now()).Held() ? 0 : 1; });
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  FileLock lock = FileLock::OnFolder(folder, LockMode::Exclusive, Clock::now());
  ASSERT_TRUE(lock.Held());
  FileLock moved = std::move(lock);
  EXPECT_FALSE(lock.Held());
  EXPECT_TRUE(moved.Held());
  EXPECT_FALSE(takenElsewhere());
  moved.Release();
  EXPECT_TRUE(takenElsewhere());

  // On a descriptor of the caller's, the lock goes and the descriptor stays.
  test::WriteFile(home.path() / "dict", "x");
  const int descriptor = open(home.file("dict").c_str(), O_RDWR | O_CLOEXEC);
  {
    FileLock onFile = FileLock::OnDescriptor(descriptor, LockMode::Exclusive, Clock::now());
    EXPECT_TRUE(onFile.Held());
  }
  EXPECT_EQ(fcntl(descriptor, F_GETFD), FD_CLOEXEC);
  EXPECT_TRUE(FileLock::OnDescriptor(descriptor, LockMode::Exclusive, Clock::now()).Held());
  close(descriptor);
}

TEST(HeldElsewhereTest, OnlyAWholeWaitThatRanOutGivesUpAndOnlyAWriteThatHadTheLockEndsIt) {
  using Outcome = HeldElsewhere::Outcome;
  const auto later = [] { return Clock::now() + milliseconds(60000); };
  const auto triesOnce = [&](HeldElsewhere& waits) {
    return waits.Begin(later()) < later() - milliseconds(50000);
  };
  HeldElsewhere waits;
  EXPECT_FALSE(triesOnce(waits));
  // Cut short by the operation's budget (spent on another lock): it says how
  // long nothing is held, and the next wait is whole again.
  {
    const WaitBudget spent(milliseconds(0));
    waits.Begin(later());
    EXPECT_TRUE(waits.End(Outcome::RanOut));  // told all the same, once
  }
  EXPECT_FALSE(triesOnce(waits));
  EXPECT_FALSE(waits.End(Outcome::RanOut));  // a whole wait ran out
  EXPECT_TRUE(triesOnce(waits));
  EXPECT_FALSE(waits.End(Outcome::RanOut));
  EXPECT_TRUE(triesOnce(waits));
  waits.End(Outcome::Had);
  EXPECT_FALSE(triesOnce(waits));
  EXPECT_TRUE(waits.End(Outcome::RanOut));  // told again after the lock was had

  // A lock that cannot be taken at all is told once, and gives nothing up.
  HeldElsewhere failing;
  EXPECT_FALSE(triesOnce(failing));
  EXPECT_TRUE(failing.End(Outcome::Failed));
  EXPECT_FALSE(triesOnce(failing));
  EXPECT_FALSE(failing.End(Outcome::Failed));

  // A last wait lasts to the end of its budget, given up or not.
  {
    const WaitBudget last(milliseconds(30000));
    const LastWaits lastWaits;
    EXPECT_EQ(waits.Begin(Clock::now()), *WaitBudget::Deadline());
  }
}

TEST(HeldElsewhereTest, AWriteLockKeptElsewhereCostsOneWaitAndIsNotedAsHeldBack) {
  test::TempDir home;
  Holder holder(home.path().string(), LockMode::Exclusive);
  HeldElsewhere waits;
  int told = 0;
  const auto take = [&] {
    const WriteOutcomes outcomes;
    const auto start = Clock::now();
    const FileLock lock = waits.TakeForWrite<FileLock>(
        milliseconds(300),
        [&](Clock::time_point deadline) {
          return FileLock::OnFolder(home.path().string(), LockMode::Shared, deadline);
        },
        [&](const FileLock& taken) {
          EXPECT_EQ(taken.Problem(), "another process holds it");
          ++told;
        });
    EXPECT_EQ(lock.GetResult(), FileLock::Result::Busy);
    EXPECT_TRUE(outcomes.HeldBack());
    EXPECT_FALSE(outcomes.Written());
    return SecondsSince(start);
  };
  EXPECT_GE(take(), 0.29);
  for (int k = 0; k < 5; ++k) EXPECT_LT(take(), 0.15);
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(WriteOutcomes::Counting());
}

TEST(FileIdentityTest, AFileRenamedOverThePathIsAnotherFile) {
  test::TempDir home;
  test::WriteFile(home.path() / "a", "1");
  test::WriteFile(home.path() / "b", "2");
  const FileIdentity first = FileIdentity::AtPath(home.file("a"));
  const int descriptor = open(home.file("a").c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(FileIdentity::OfDescriptor(descriptor), first);
  std::filesystem::rename(home.path() / "b", home.path() / "a");
  EXPECT_FALSE(FileIdentity::AtPath(home.file("a")) == first);
  EXPECT_EQ(FileIdentity::OfDescriptor(descriptor), first);
  close(descriptor);
  EXPECT_FALSE(FileIdentity::AtPath(home.file("none")).present);
  EXPECT_FALSE(FileIdentity::OfDescriptor(-1).present);
}

TEST(FileIdentityTest, AsideNamesAreFreeNames) {
  test::TempDir home;
  const std::string path = home.file("UserData.db");
  const std::string first = AsideName(path);
  EXPECT_EQ(first.rfind(path + ".damaged-", 0), 0u);
  test::WriteFile(first, "");
  const std::string second = AsideName(path);
  EXPECT_NE(second, first);
  EXPECT_EQ(second.rfind(first, 0), 0u);
}

}  // namespace
}  // namespace tavrini::os
