// The keyboard's start and picks beside other processes that hold the
// installation lock of the home: a start installs only while no one else
// holds it, the picks of several processes share it, and a start whose wait
// for it ran out waits for nothing else.
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "tests/keyboard/model/ModelFixture.h"
#include "tests/support/Processes.h"

namespace {

using namespace modeltest;
using tavrini::os::LockMode;

class StartLockTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    fs::copy_file(Bundle() / "assets.zip", Bundled());
    // A newer set that reads 妮 for "ni" besides.
    facadetest::SmallDictionaries newer;
    newer.readings.push_back({"妮", "ni", 50});
    facadetest::WriteSmallDictionaries(dir_.path() / "newer", newer);
    ASSERT_FALSE(HasFatalFailure());
    WriteSmallEnglish(dir_.path() / "newer");
    ASSERT_FALSE(HasFatalFailure());
    PackAssets(dir_.path() / "newer", Newer());
  }

  fs::path Bundled() const { return dir_.path() / "bundled.zip"; }
  fs::path Newer() const { return dir_.path() / "newer.zip"; }
  // Puts `archive` in the bundle, as an update of the keyboard does.
  void PutInBundle(const fs::path& archive) {
    fs::copy_file(archive, Bundle() / "assets.zip", fs::copy_options::overwrite_existing);
  }

  static bool NewerInstalled() { return Contains(TypeLetters("ni"), "妮"); }
  std::string Holding() const {
    return "tavrini: another process holds the installation lock of " + Documents().string();
  }
  // What a start says when another process kept that lock past its wait.
  std::string GaveUp() const {
    return Holding() +
           "; nothing is installed at this start, and picks are counted in the dictionaries once it is free";
  }
  // The use count of the dictionary phrase 你好 on the nine-key pad.
  static int PhraseCount() {
    Model().resetT9Abc();
    TypeDigits("64426").getT9Words();
    for (const CCandNode* node : *SolSingleton<CDBTableQuery>::Singleton()->GetVectorCandNode()) {
      if (node->m_sWord == "你好" && node->m_nType == MB_PY_PHRASE) return node->m_nFreq;
    }
    return -1;
  }
};

TEST_F(StartLockTest, AStartInstallsOnlyWhileNoOtherProcessHoldsTheInstallLock) {
  // A pick of another process holds it shared while it raises a count in the
  // installed files; an installation of another process holds it alone.
  const struct {
    const char* what;
    LockMode mode;
  } holders[] = {
      {"a pick of another process", LockMode::Shared},
      {"another installation", LockMode::Exclusive},
  };
  for (const auto& c : holders) {
    SCOPED_TRACE(c.what);
    Restart(false);
    fs::remove_all(Documents());
    PutInBundle(Bundled());
    Model();
    Restart(false);
    PutInBundle(Newer());
    {
      platformtest::OtherInstaller holder(Documents(), c.mode);
      ASSERT_TRUE(holder.Running());
      EXPECT_EQ(StartCapturingErrors(), GaveUp() + "\n");
      EXPECT_FALSE(NewerInstalled());
      Restart(false);
    }
    // The next start, with the lock free, installs the newer set.
    EXPECT_EQ(StartCapturingErrors(), "");
    EXPECT_TRUE(NewerInstalled());
  }
}

TEST_F(StartLockTest, APickCountsWhileAPickOfAnotherProcessHoldsTheInstallLock) {
  ASSERT_EQ(PhraseCount(), 0);
  platformtest::OtherInstaller otherPick(Documents(), LockMode::Shared);
  ASSERT_TRUE(otherPick.Running());
  for (int pick = 1; pick <= 2; ++pick) {
    testing::internal::CaptureStderr();
    Model().resetT9Abc();
    TypeDigits("64426").getT9Words();
    EXPECT_TRUE(Model().getT9SpWord("你好").committed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << pick;
    EXPECT_EQ(PhraseCount(), pick);
  }
}

// The system call that process `pid` is in now, when it is one that waits
// for time to pass or for a descriptor, as a wait for another process's lock
// does; "" when it is in none of them.
std::string Waiting(pid_t pid) {
  static const std::set<long> kWaits = {
#ifdef SYS_nanosleep
      SYS_nanosleep,
#endif
#ifdef SYS_poll
      SYS_poll,
#endif
#ifdef SYS_select
      SYS_select,
#endif
#ifdef SYS_epoll_wait
      SYS_epoll_wait,
#endif
      SYS_clock_nanosleep,
      SYS_ppoll,
      SYS_pselect6,
      SYS_epoll_pwait,
  };
  std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
  std::string line;
  std::getline(call, line);
  long number = -1;
  std::istringstream(line) >> number;
  return kWaits.count(number) != 0 ? line : std::string();
}

TEST_F(StartLockTest, AStartWhoseWaitForTheInstallLockRanOutWaitsForNothingElse) {
  // Another process holds the user database as well: the engine's start
  // would wait for it a second more, the keyboard showing nothing all along.
  Model();
  Restart(false);
  tavrini::test::ServingProcess database([path = UserDatabase().string()](const std::string& request) {
    static sqlite3* handle = nullptr;
    if (request == "hold") {
      sqlite3_open(path.c_str(), &handle);
      return std::string(sqlite3_errstr(sqlite3_exec(handle, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr)));
    }
    sqlite3_close_v2(handle);
    return std::string("free");
  });
  ASSERT_EQ(database.Ask("hold"), sqlite3_errstr(SQLITE_OK));
  platformtest::OtherInstaller installer(Documents());
  ASSERT_TRUE(installer.Running());

  // The start runs in another process, which this one watches: is it waiting
  // before and after it said it could not have the lock?
  int started[2], done[2];
  ASSERT_EQ(pipe(started), 0);
  ASSERT_EQ(pipe(done), 0);
  const fs::path scratch = dir_.path() / "start";
  const std::string gaveUp = GaveUp();
  // The first wait seen before and after it said so.
  std::string waitedBefore, waitedAfter;
  const std::vector<std::string> errors = tavrini::test::RunProcesses(
      1,
      [&](int) {
        const pid_t self = getpid();
        if (write(started[1], &self, sizeof self) != sizeof self) _exit(2);
        IMEModel::Startup startup = IMEModel::standardStartup();
        startup.storedCharacterSet = false;
        // Neither released nor ended normally: only the start is watched.
        new IMEModel(startup);
        _exit(write(done[1], "x", 1) == 1 ? 0 : 3);
      },
      scratch,
      [&] {
        // The child's ends only: its end, early or not, ends the watch.
        close(started[1]);
        close(done[1]);
        pid_t child = -1;
        ASSERT_EQ(read(started[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
        pollfd end{done[0], POLLIN, 0};
        while (poll(&end, 1, 1) == 0) {
          // The line is looked for first: a wait seen after it was there
          // came after it.
          const bool said =
              tavrini::test::ReadFile(scratch / "child-0.err").find(gaveUp) != std::string::npos;
          std::string& seen = said ? waitedAfter : waitedBefore;
          if (seen.empty()) seen = Waiting(child);
        }
      });
  close(started[0]);
  close(done[0]);
  EXPECT_EQ(errors, std::vector<std::string>{gaveUp + "\n"});
  // The watch sees a wait: the one for the installation lock.
  EXPECT_NE(waitedBefore, "");
  EXPECT_EQ(waitedAfter, "") << "the start waited again after its wait for the installation lock ran out";
  database.Ask("let go");
}

}  // namespace
