// Picks whose writes fail for a reason that passes while the engine runs (a
// full disk, a database or journal that may not be written for a while, a
// process out of descriptors), or for good. Each pick kept is kept in order,
// said once per reason, and written by the first pick that can; each pick
// lost is said.
#include <fcntl.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "engine/store/SQLite.h"
#include "engine/store/SqliteDBManager.h"
#include "os/FileLock.h"
#include "os/WaitBudget.h"
#include "tests/engine/facade/EngineFixture.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/FailingFiles.h"
#include "tests/support/Processes.h"

namespace {

using facadetest::EngineTest;
using facadetest::Lines;
using facadetest::NewWord;
using facadetest::NoDescriptorLeft;
using facadetest::PickNewWord;
using tavrini::test::LimitLeavingFree;

// The engine's own connection to the user database, for the settings that
// make it fail as a full disk or a database that may not be written does.
sqlite3* EngineDatabase() {
  auto* connection = dynamic_cast<SQLiteConnection*>(GetStaticSQLiteConnection());
  return connection != nullptr ? connection->GetSQLite3() : nullptr;
}

bool Run(const std::string& sql) {
  return sqlite3_exec(EngineDatabase(), sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

int64_t Number(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  int64_t value = -1;
  if (sqlite3_prepare_v2(EngineDatabase(), sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    value = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  return value;
}

int64_t NewWordsStored() {
  return Number("select count(*) from EnglishUserV1 where Word like 'tavrini__'");
}

// The ways the database stops taking writes for a while, and comes back.
struct Passing {
  const char* name;
  void (*stop)();
  void (*resume)();
  const char* reason;  // what SQLite says of it
};

const Passing kPassing[] = {
    {"FullDisk",
     [] {
       // Every page there is, and rows of the size of the picks' rows in
       // the last room of them: the next row finds no page.
       ASSERT_TRUE(Run("PRAGMA max_page_count = " + std::to_string(Number("PRAGMA page_count"))));
       for (int n = 0; Run("insert into EnglishUserV1(Code, Word, Freq) values ('345678912', 'fill" +
                           std::to_string(10000 + n) + "', 0)");
            ++n) {
         ASSERT_LT(n, 100000);
       }
     },
     [] { ASSERT_TRUE(Run("PRAGMA max_page_count = 1073741823")); }, "database or disk is full"},
    {"ReadOnly", [] { ASSERT_TRUE(Run("PRAGMA query_only = 1")); },
     [] { ASSERT_TRUE(Run("PRAGMA query_only = 0")); }, "attempt to write a readonly database"},
};

void PrintTo(const Passing& passing, std::ostream* out) {
  *out << passing.name;
}

class PassingFailureTest : public EngineTest, public testing::WithParamInterface<Passing> {};

INSTANTIATE_TEST_SUITE_P(EachReason, PassingFailureTest, testing::ValuesIn(kPassing),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PassingFailureTest, PicksAreKeptAndWrittenOnceTheDatabaseTakesWritesAgain) {
  ASSERT_NE(EngineDatabase(), nullptr);
  GetParam().stop();
  ASSERT_FALSE(HasFatalFailure());
  testing::internal::CaptureStderr();
  for (int n = 0; n < 44; ++n) EXPECT_TRUE(PickNewWord(n)) << n;
  const std::string failing = testing::internal::GetCapturedStderr();
  EXPECT_EQ(NewWordsStored(), 0);
  GetParam().resume();
  testing::internal::CaptureStderr();
  for (int n = 44; n < 46; ++n) EXPECT_TRUE(PickNewWord(n)) << n;
  const std::string resumed = testing::internal::GetCapturedStderr();

  // All 46, each once, and one line naming the file and the reason.
  EXPECT_EQ(NewWordsStored(), 46);
  EXPECT_EQ(Number("select count(*) from EnglishUserV1 where Word like 'tavrini__' and Freq != 0"), 0);
  EXPECT_EQ(Lines(failing), 1u) << failing;
  EXPECT_NE(failing.find("cannot write " + UserFolder() + "MB/UserData.db: " + GetParam().reason +
                         "; picks are kept and tried again at the next pick"),
            std::string::npos)
      << failing;
  EXPECT_EQ(resumed, "");

  // Stopped again for good: the release says what is lost.
  GetParam().stop();
  ASSERT_FALSE(HasFatalFailure());
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PickNewWord(50));
  EXPECT_TRUE(PickNewWord(51));
  CLexiconWrapper::release();
  const std::string released = testing::internal::GetCapturedStderr();
  EXPECT_NE(released.find("tavrini: the user database still cannot be written (cannot write " + UserFolder() +
                          "MB/UserData.db: " + GetParam().reason + "): 2 picks kept for it are lost\n"),
            std::string::npos)
      << released;
  CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
}

TEST_F(EngineTest, EachReasonIsSaidOnceAndTheOneThatHoldsAtTheEndIsNamed) {
  const Passing& full = kPassing[0];
  const Passing& readOnly = kPassing[1];
  full.stop();
  ASSERT_FALSE(HasFatalFailure());
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PickNewWord(0));
  // Room again, but the database may not be written now.
  readOnly.stop();
  full.resume();
  EXPECT_TRUE(PickNewWord(1));
  // Full again: a reason that comes back after another is not said again
  // until a write goes in, and it is the one named at the end.
  full.stop();
  readOnly.resume();
  EXPECT_TRUE(PickNewWord(2));
  CLexiconWrapper::release();
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string file = "cannot write " + UserFolder() + "MB/UserData.db: ";
  EXPECT_EQ(said, "tavrini: " + file + full.reason + "; picks are kept and tried again at the next pick\n" +
                      "tavrini: " + file + readOnly.reason +
                      "; picks are kept and tried again at the next pick\n" +
                      "tavrini: the user database still cannot be written (" + file + full.reason +
                      "): 3 picks kept for it are lost\n");
  CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
}

// The endings of the lines about the user database that say what becomes of
// what could not be written.
constexpr const char* kFates[] = {
    "; picks are kept and tried again at the next pick",
    "; picks are kept and written once it is free",
    ": the pick is lost",
    "; it is opened again at the next write, and picks are kept until then",
    "; the tables are made where missing at the next write, and picks are kept until then",
    "; nothing is learned",
    "; it is not written",
    ": it stays as it is and is checked again later",
    " kept for it are lost",
    " kept for it is lost",
};

// Every line of `said` about the user database says what becomes of what
// could not be written.
void ExpectEachLineSaysItsFate(const std::string& said) {
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("UserData.db") == std::string::npos) continue;
    EXPECT_TRUE(std::any_of(std::begin(kFates), std::end(kFates), [&](const char* fate) {
      return line.ends_with(fate);
    })) << line;
  }
}

// What keeps the user database from taking writes, from the engine's start
// on (its tables cannot be made) or later, until it is taken away; or what
// fails a write for good.
struct Unwritable {
  enum class Start { Running, First, Again };
  const char* name;
  Start start;                      // a first start, a start on the database there, or neither
  testfiles::FailingFiles refused;  // the user database or its journal that cannot be opened
  int writeError;                   // the writes in the user folder that fail
  const char* reason;    // the reason said ("@" for the database's path); strerror(writeError) when null
  bool lasting = false;  // the picks meanwhile are lost
  bool journal = false;  // a journal lies beside the database until the cause passes
  // Only the writes to the database file fail, not those to its journal:
  // a write fails at its COMMIT, once the journal holds the pages.
  bool atCommit = false;
};

const Unwritable kUnwritable[] = {
    {"FullDiskAtTheFirstStart", Unwritable::Start::First, {}, ENOSPC, "database or disk is full"},
    // The system's reason, not SQLite's "unable to open database file".
    {"NoDescriptorAtTheFirstStart",
     Unwritable::Start::First,
     {"MB/UserData.db", EMFILE},
     0,
     "it cannot be opened (Too many open files)"},
    // SQLite opens a file that it may not write for reading only: opened
    // again once it takes writes.
    {"ReadOnlyFileAtTheStart",
     Unwritable::Start::Again,
     {.refused = "MB/UserData.db", .error = EACCES, .writesOnly = true},
     0,
     "the file itself is read-only"},
    // So it does on a file system mounted read-only, whose mount is named:
    // no change of the file's mode would let it take writes.
    {"ReadOnlyFileSystemAtTheStart",
     Unwritable::Start::Again,
     {.refused = "MB/UserData.db", .error = EROFS, .writesOnly = true},
     0,
     "the file system it is on is read-only"},
    // Another user's journal: SQLite opens it for reading only and its write
    // fails with EBADF, a permission that passes when the journal goes.
    {"JournalOfAnotherUser",
     Unwritable::Start::Running,
     {.refused = "MB/UserData.db-journal", .error = EACCES, .writesOnly = true},
     0,
     "its journal @-journal may not be written (Permission denied)",
     false,
     true},
    // A journal that may not be removed (another user's, in a folder that
    // keeps each user's files to them): a permission too.
    {"JournalThatCannotBeRemoved",
     Unwritable::Start::Running,
     {.refused = "MB/UserData.db-journal", .error = EACCES, .removals = true},
     0,
     "its journal @-journal cannot be removed"},
    // A journal whose removal finds nothing at its path: its folder was
    // moved away for a moment and took it along. It comes back with the
    // folder and rolls the write back, which is then written again.
    {"JournalAwayWithItsFolder",
     Unwritable::Start::Running,
     {.refused = "MB/UserData.db-journal", .error = ENOENT, .removals = true},
     0,
     "its journal @-journal cannot be removed (No such file or directory)"},
    // SQLite says only "disk I/O error"; the system says why.
    {"QuotaLater", Unwritable::Start::Running, {}, EDQUOT, nullptr},
    // A device that fails may come back (a disk reconnected).
    {"DeviceErrorThatPasses", Unwritable::Start::Running, {}, EIO, nullptr},
    // The same at the COMMIT, where SQLite keeps no system reason of its own.
    {"QuotaAtTheCommit", Unwritable::Start::Running, {}, EDQUOT, nullptr, false, false, true},
    {"DeviceErrorAtTheCommit", Unwritable::Start::Running, {}, EIO, nullptr, false, false, true},
    // Only a fault that nothing outside the program mends loses the picks.
    {"ProgramFault", Unwritable::Start::Running, {}, EINVAL, nullptr, true},
    // SQLite writes only to descriptors it opened itself: one that takes no
    // writes is a file it could open for reading only (another user's
    // journal, removed again before the failure is judged), which passes.
    {"BadDescriptorOfNoJournal",
     Unwritable::Start::Running,
     {},
     EBADF,
     "a file SQLite could open for reading only takes no write (Bad file descriptor)"},
};

void PrintTo(const Unwritable& unwritable, std::ostream* out) {
  *out << unwritable.name;
}

class UnwritableTest : public EngineTest, public testing::WithParamInterface<Unwritable> {
 protected:
  void TearDown() override {
    Arm(false);
    EngineTest::TearDown();
  }

  void Arm(bool armed) {
    testfiles::g_failing = armed && !GetParam().refused.refused.empty() ? &refused_ : nullptr;
    testfiles::g_unwritable = armed && GetParam().writeError != 0 ? &unwritable_ : nullptr;
    const std::string journal = UserFolder() + "MB/UserData.db-journal";
    if (armed && GetParam().journal) {
      std::FILE* file = std::fopen(journal.c_str(), "w");
      ASSERT_NE(file, nullptr);
      std::fclose(file);
    }
    if (!armed && GetParam().journal) std::remove(journal.c_str());
  }

  testfiles::FailingFiles refused_;
  testfiles::UnwritableFiles unwritable_;
};

INSTANTIATE_TEST_SUITE_P(EachCause, UnwritableTest, testing::ValuesIn(kUnwritable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(UnwritableTest, PicksAreKeptWithOneLineAndWrittenOnceTheCausePasses) {
  refused_ = GetParam().refused;
  refused_.refused = UserFolder() + refused_.refused;
  unwritable_ = {GetParam().atCommit ? UserFolder() + "MB/UserData.db" : UserFolder(), GetParam().writeError,
                 GetParam().atCommit};
  std::string started;
  if (GetParam().start != Unwritable::Start::Running) {
    CLexiconWrapper::release();
    if (GetParam().start == Unwritable::Start::First) {
      std::filesystem::remove_all(UserFolder() + "MB");
      std::filesystem::create_directories(UserFolder() + "MB");
    }
    testing::internal::CaptureStderr();
    Arm(true);
    CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
    started = testing::internal::GetCapturedStderr();
  }
  Arm(true);
  testing::internal::CaptureStderr();
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(PickNewWord(n)) << n;
  Arm(false);
  for (int n = 3; n < 6; ++n) EXPECT_TRUE(PickNewWord(n)) << n;
  const std::string said = testing::internal::GetCapturedStderr();

  EXPECT_EQ(NewWordsStored(), GetParam().lasting ? 3 : 6) << started << said;
  const std::string database = UserFolder() + "MB/UserData.db";
  std::string reason = GetParam().reason ? GetParam().reason : std::strerror(GetParam().writeError);
  if (const size_t at = reason.find('@'); at != std::string::npos) reason.replace(at, 1, database);
  // One line for the picks kept; one for each pick lost, so that the lines
  // account for every one.
  const std::string line = "tavrini: cannot write " + database + ": " + reason;
  EXPECT_EQ(said, GetParam().lasting ? line + ": the pick is lost\n" + line + ": the pick is lost\n" + line +
                                           ": the pick is lost\n"
                                     : line + "; picks are kept and tried again at the next pick\n");
  // The start says why the tables are not made, once, and what becomes of
  // them.
  EXPECT_LE(Lines(started), 2u) << started;
  ExpectEachLineSaysItsFate(started);
}

// The user folder on a file system mounted read-only, then read-write again,
// as the system mounts it: the picks are kept meanwhile, with a line that
// names the mount, and written once it takes writes. Skipped where the tests
// may not mount.
TEST_F(EngineTest, APickMadeOnAFileSystemMountedReadOnlyIsKeptUntilItTakesWrites) {
  const std::string folder = UserFolder() + "MB";
  if (!tavrini::test::MayMountOverItself(folder)) GTEST_SKIP() << "this process may not mount";
  CLexiconWrapper::release();
  const std::vector<std::string> errors = tavrini::test::RunProcesses(
      1,
      [&](int) {
        ASSERT_TRUE(tavrini::test::MountOverItself(folder)) << std::strerror(errno);
        ASSERT_TRUE(tavrini::test::RemountReadOnly(folder, true)) << std::strerror(errno);
        CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
        for (int n = 0; n < 3; ++n) EXPECT_TRUE(PickNewWord(n)) << n;
        ASSERT_TRUE(tavrini::test::RemountReadOnly(folder, false)) << std::strerror(errno);
        for (int n = 3; n < 6; ++n) EXPECT_TRUE(PickNewWord(n)) << n;
        CLexiconWrapper::release();
      },
      dir_.path() / "scratch");
  EXPECT_EQ(errors,
            std::vector<std::string>{"tavrini: cannot write " + folder +
                                     "/UserData.db: the file system it is on is read-only; picks are kept "
                                     "and tried again at the next pick\n"});
  CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
  EXPECT_EQ(NewWordsStored(), 6);
}

TEST_F(EngineTest, APickMadeWhileTheDatabaseCannotBeOpenedAgainIsKeptUntilItCan) {
  // What runs below without a descriptor to spare runs once before, so that
  // the sanitizers' checks of it need none then.
  EXPECT_TRUE(PickNewWord(9));
  CLexiconWrapper::release();
  CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
  const std::string said = "cannot write " + UserFolder() +
                           "MB/UserData.db: it cannot be opened: cannot lock " + UserFolder() +
                           "MB: " + std::strerror(EMFILE);
  const std::string kept = "tavrini: " + said + "; picks are kept and tried again at the next pick\n";

  // The descriptors come back: the pick is written by the next.
  GetStaticSQLiteConnection()->Close();
  testing::internal::CaptureStderr();
  {
    const NoDescriptorLeft limit;
    EXPECT_TRUE(PickNewWord(0));
  }
  EXPECT_TRUE(PickNewWord(1));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kept);
  EXPECT_EQ(NewWordsStored(), 3);

  // They do not before the engine is released: the pick is lost, and that is said.
  GetStaticSQLiteConnection()->Close();
  testing::internal::CaptureStderr();
  {
    const NoDescriptorLeft limit;
    EXPECT_TRUE(PickNewWord(2));
    CLexiconWrapper::release();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            kept + "tavrini: the user database still cannot be written (" + said +
                "): 1 pick kept for it is lost\n");
  CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
  EXPECT_EQ(NewWordsStored(), 3);
}

// The user folder set aside for a moment while the engine runs (a backup or
// sync tool moving it away, a user restoring one), or a file standing in its
// place: nothing outside the program is wrong for good, and every pick made
// meanwhile is kept and written once the folder is back.
TEST_F(EngineTest, APickMadeWhileTheUserFolderIsGoneIsKeptUntilItIsBack) {
  struct Case {
    bool fileInItsPlace;
    int error;
  };
  for (const Case& c : {Case{false, ENOENT}, Case{true, ENOTDIR}}) {
    SCOPED_TRACE(c.fileInItsPlace ? "a file in its place" : "gone");
    const std::string folder = UserFolder() + "MB";
    const int before = static_cast<int>(NewWordsStored());
    const int first = before;
    EXPECT_TRUE(PickNewWord(first));
    EXPECT_TRUE(PickNewWord(first + 1));
    std::filesystem::rename(folder, folder + ".aside");
    if (c.fileInItsPlace) tavrini::test::WriteFile(folder, "not a folder");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PickNewWord(first + 2));
    EXPECT_TRUE(PickNewWord(first + 3));
    const std::string away = testing::internal::GetCapturedStderr();
    std::filesystem::remove(folder);
    std::filesystem::rename(folder + ".aside", folder);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PickNewWord(first + 4));
    EXPECT_TRUE(PickNewWord(first + 5));
    const std::string back = testing::internal::GetCapturedStderr();

    EXPECT_EQ(NewWordsStored(), before + 6);
    EXPECT_EQ(away, "tavrini: cannot write " + folder +
                        "/UserData.db: it was moved aside, and the path cannot be followed: cannot lock " +
                        folder + ": " + std::strerror(c.error) +
                        "; picks are kept and tried again at the next pick\n");
    EXPECT_EQ(back, "");
  }
}

// The tables and indexes the user database holds now (none when it is not
// open).
std::set<std::string> SchemaObjects() {
  std::set<std::string> names;
  sqlite3_stmt* statement = nullptr;
  if (EngineDatabase() != nullptr &&
      sqlite3_prepare_v2(
          EngineDatabase(),
          "select name from sqlite_master where type in ('table', 'index') and sql is not null", -1,
          &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW)
      names.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  }
  sqlite3_finalize(statement);
  return names;
}

// Starts short of descriptors, on a home that has its database and on a
// first start. Each line about the user database ends with what then
// happens, told by what the start left and what the next pick does once the
// descriptors are back: the file not opened is opened at that pick, tables or
// indexes not made are made by it, a check not run is run later, and a line
// about what was made whole says that what failed is not written. A start
// that leaves any of these undone says so.
TEST_F(EngineTest, EveryLineOfAStartShortOfDescriptorsSaysWhatBecomesOfItsWrites) {
  const std::string database = UserFolder() + "MB/UserData.db";
  const std::string openedAtTheNextWrite =
      "; it is opened again at the next write, and picks are kept until then";
  const std::string madeAtTheNextWrite =
      "; the tables are made where missing at the next write, and picks are kept until then";
  const std::string notWritten = "; it is not written";
  const std::string checkedLater = ": it stays as it is and is checked again later";
  int notOpened = 0;
  int notMade = 0;
  int picked = 0;
  for (const bool first : {false, true}) {
    for (int spare = 0; spare <= 13; ++spare) {
      SCOPED_TRACE((first ? "first start, " : "") + std::to_string(spare) + " descriptors");
      // What the database holds before the start: one that cannot open it
      // cannot count it.
      int64_t stored = std::max<int64_t>(NewWordsStored(), 0);
      CLexiconWrapper::release();
      if (first) {
        std::filesystem::remove_all(UserFolder() + "MB");
        std::filesystem::create_directories(UserFolder() + "MB");
        stored = 0;
      }
      rlimit before{};
      getrlimit(RLIMIT_NOFILE, &before);
      testing::internal::CaptureStderr();
      rlimit lowered = before;
      lowered.rlim_cur = LimitLeavingFree(spare);
      setrlimit(RLIMIT_NOFILE, &lowered);
      CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
      setrlimit(RLIMIT_NOFILE, &before);
      const std::string said = testing::internal::GetCapturedStderr();

      // What the start left undone, and what the next pick does.
      const bool opened = EngineDatabase() != nullptr;
      auto* connection = dynamic_cast<SQLiteConnection*>(GetStaticSQLiteConnection());
      const bool checked = connection == nullptr || !connection->ChecksPending();
      const std::set<std::string> started = SchemaObjects();
      testing::internal::CaptureStderr();
      EXPECT_TRUE(PickNewWord(picked));
      ++picked;
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      EXPECT_EQ(NewWordsStored(), stored + 1) << said;
      const std::set<std::string> picks = SchemaObjects();
      for (const UserTableSchema& table : SqliteDBManager::Schema()) EXPECT_TRUE(picks.contains(table.name));
      const bool made = std::includes(started.begin(), started.end(), picks.begin(), picks.end());
      notOpened += !opened;
      notMade += opened && !made;

      bool saidNotOpened = false;
      bool saidNotMade = false;
      bool saidNotChecked = false;
      std::istringstream lines(said);
      for (std::string line; std::getline(lines, line);) {
        if (line.find(database) == std::string::npos) continue;
        SCOPED_TRACE(line);
        if (line.starts_with("tavrini: cannot open " + database + ": ")) {
          EXPECT_FALSE(opened);
          EXPECT_TRUE(line.ends_with(openedAtTheNextWrite));
          saidNotOpened = true;
        } else if (line.starts_with("tavrini: " + database + " cannot be checked now (")) {
          EXPECT_FALSE(checked);
          EXPECT_TRUE(line.ends_with(checkedLater));
          saidNotChecked = true;
        } else if (line.starts_with("tavrini: cannot write " + database + ": ")) {
          EXPECT_TRUE(line.ends_with(made ? notWritten : madeAtTheNextWrite));
          saidNotMade = saidNotMade || line.ends_with(madeAtTheNextWrite);
        } else {
          ADD_FAILURE() << "a line of no known kind";
        }
      }
      EXPECT_EQ(saidNotOpened, !opened) << said;
      // Once it is not opened, that line says all there is.
      if (opened) {
        EXPECT_EQ(saidNotMade, !made) << said;
      }
      EXPECT_EQ(saidNotChecked, !checked) << said;
    }
  }
  // The limits reached what is tested: a start that could not open the
  // database, and one that opened it without making all it holds.
  EXPECT_GT(notOpened, 0);
  EXPECT_GT(notMade, 0);
}

// A pick that finds no database open, in a folder whose fresh database cannot
// have its tables made (its journal cannot be opened): the tables are tried
// for the pick as for a pick that finds the database open without them, not
// once when the database is opened again and once more before the write.
TEST_F(EngineTest, TheTablesAreMadeOnceForAPick) {
  const std::string database = UserFolder() + "MB/UserData.db";
  testfiles::FailingFiles journal{.refused = database + "-journal", .error = EMFILE};
  CLexiconWrapper::release();
  std::filesystem::remove(database);
  testfiles::g_failing = &journal;
  testing::internal::CaptureStderr();
  // Open, without its tables.
  CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
  int before = journal.refusedSoFar;
  EXPECT_TRUE(PickNewWord(0));
  const int whenOpen = journal.refusedSoFar - before;
  CLexiconWrapper::release();
  std::filesystem::remove(database);
  CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
  // None open.
  GetStaticSQLiteConnection()->Close();
  before = journal.refusedSoFar;
  EXPECT_TRUE(PickNewWord(1));
  const int whenClosed = journal.refusedSoFar - before;
  testfiles::g_failing = nullptr;
  EXPECT_TRUE(PickNewWord(2));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_GT(whenOpen, 0);
  EXPECT_EQ(whenClosed, whenOpen);
  EXPECT_EQ(NewWordsStored(), 2) << said;
}

// Whether the file SQLite opened for reading only takes writes now is asked
// without opening it: closing a descriptor on it would drop every lock this
// process holds on the file, SQLite's own included, and another process
// could write it under a read in progress.
TEST_F(EngineTest, AskingWhetherAReadOnlyFileTakesWritesKeepsSQLitesLocks) {
  EXPECT_TRUE(PickNewWord(0));
  EXPECT_TRUE(PickNewWord(1));
  CLexiconWrapper::release();
  const std::string database = UserFolder() + "MB/UserData.db";
  testfiles::FailingFiles readOnly{.refused = database, .error = EACCES, .writesOnly = true};
  testfiles::g_failing = &readOnly;
  testing::internal::CaptureStderr();
  CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
  testfiles::g_failing = nullptr;
  ASSERT_EQ(sqlite3_db_readonly(EngineDatabase(), "main"), 1);

  // The file takes writes again, but the folder's lock is held, so the
  // database is not opened again: the write runs on the read-only file, and
  // a read stays in progress meanwhile.
  const tavrini::os::FileLock held = tavrini::os::FileLock::OnFolder(
      UserFolder() + "MB", tavrini::os::LockMode::Exclusive, tavrini::os::Clock::now());
  ASSERT_TRUE(held.Held());
  ISqlCommand* command = GetStaticSQLiteCommand();
  ISqlDataReader* reader = command->ExecuteReader("select Word from EnglishUserV1");
  ASSERT_NE(reader, nullptr);
  {
    const tavrini::os::WaitBudget budget(std::chrono::milliseconds(50));
    EXPECT_FALSE(
        command->ExecuteNonQuery("insert into EnglishUserV1(Code, Word, Freq) values ('1', 'x', 0)"));
  }
  testing::internal::GetCapturedStderr();

  // Another process finds the read's lock still there.
  const pid_t child = tavrini::test::ForkChild([&] {
    const int descriptor = open(database.c_str(), O_RDONLY | O_CLOEXEC);
    // SQLite's readers hold the range of its shared locks.
    struct flock wanted {};
    wanted.l_type = F_WRLCK;
    wanted.l_whence = SEEK_SET;
    wanted.l_start = 0x40000000 + 2;
    wanted.l_len = 510;
    if (descriptor < 0 || fcntl(descriptor, F_GETLK, &wanted) != 0) return 2;
    return wanted.l_type == F_UNLCK ? 1 : 0;
  });
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the read's lock is gone: " << status;
  reader->Close();
  reader->DeleteThis();
}

}  // namespace

// Memory that runs out at any point of a pick's write, an import of contacts
// or a query of the words learned leaves no transaction or read open (and no
// value of a statement destroyed twice): another process may write at
// once, and the next pick, with memory back, writes what was kept and says
// nothing; no statement is left behind, which would keep the database from
// closing.
TEST_F(EngineTest, AWriteShortOfMemoryLeavesTheDatabaseFreeForOthers) {
  ASSERT_TRUE(PickNewWord(0));
  const std::string database = UserFolder() + "MB/UserData.db";
  int word = 0;
  const auto pick = [&] {
    ++word;
    CLexiconWrapper::setInputMethod(EN_26);
    const std::vector<std::string> shown = CLexiconWrapper::queryNormal(NewWord(word));
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), NewWord(word)) != shown.end());
    return [picked = NewWord(word)] { CLexiconWrapper::selectCand(picked, {}, picked); };
  };
  const auto import = [&] {
    CLexiconWrapper::clearPhoneBook();
    return [names = std::vector<std::string>{"张三", "李四", "王五", "赵六"}] {
      CLexiconWrapper::doImportPhoneBook(names);
    };
  };
  const auto query = [] {
    CLexiconWrapper::setInputMethod(EN_26);
    return [code = std::string("tavrini")] { CLexiconWrapper::queryNormal(code); };
  };
  // A code long enough that the user phrases' lookup copies its pattern.
  const auto longQuery = [] {
    CLexiconWrapper::setInputMethod(PY_26);
    return [code = std::string("nihaonihaonihaonihaonihaonihao")] { CLexiconWrapper::queryNormal(code); };
  };
  // A sentence picked: its row's codes are long enough to be copied.
  const auto sentence = [] {
    CLexiconWrapper::setInputMethod(PY_26);
    EXPECT_EQ(CLexiconWrapper::queryNormal("nihaozhongguo").front(), "你好中国");
    return [picked = std::string("你好中国")] { CLexiconWrapper::selectCand(picked, {}, ""); };
  };
  const std::function<std::function<void()>()> operations[] = {pick, import, query, longQuery, sentence};
  for (const auto& prepare : operations) {
    long made = 0;
    for (long from = 0; from <= made; ++from) {
      SCOPED_TRACE("allocations fail from the " + std::to_string(from) + "th");
      const std::function<void()> run = prepare();
      testing::internal::CaptureStderr();
      testmemory::FailAllocationsFrom(from);
      run();
      made = std::max(made, testmemory::StopFailingAllocations());
      testing::internal::GetCapturedStderr();
      sqlite3* other = nullptr;
      ASSERT_EQ(sqlite3_open(database.c_str(), &other), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK)
          << sqlite3_errmsg(other);
      sqlite3_close_v2(other);
    }
    ASSERT_GT(made, 0);
  }
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PickNewWord(++word));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Number("select count(*) from EnglishUserV1 where Word = '" + NewWord(word) + "'"), 1);
}
