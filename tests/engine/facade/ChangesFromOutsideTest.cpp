// Picks made while something outside the program stands in the way of the
// user database and then changes: a journal of another user that SQLite
// removes once its write to it failed, a home reached through a link that is
// pointed elsewhere. Whatever the files look like by the time the failure is
// judged, what may change from outside keeps the picks, and they are all
// written once it has.
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/engine/facade/EngineFixture.h"
#include "tests/support/FailingFiles.h"

namespace {

namespace fs = std::filesystem;
using facadetest::EngineTest;
using facadetest::PickNewWord;

// The new words stored in the database at `path`, read by a connection of
// its own.
int64_t NewWordsStoredIn(const fs::path& path) {
  sqlite3* handle = nullptr;
  sqlite3_stmt* statement = nullptr;
  int64_t stored = -1;
  if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(handle, "select count(*) from EnglishUserV1 where Word like 'tavrini__'", -1,
                         &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    stored = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  sqlite3_close_v2(handle);
  return stored;
}

const std::string kKept = "; picks are kept and tried again at the next pick\n";

// A journal left by another user (a restore or a sync run as someone else):
// empty, and not the keyboard's to write. SQLite opens it for reading only,
// its write to it fails with EBADF, and SQLite removes it (the folder is the
// keyboard's), so that by the time the failure is judged no journal is
// there to account for it. The pick is kept all the same.
TEST_F(EngineTest, APickMadeWhileAnotherUsersJournalStandsIsKeptThoughSQLiteRemovedIt) {
  const std::string database = UserFolder() + "MB/UserData.db";
  const std::string journal = database + "-journal";
  // The journal's open for writing is refused as its mode refuses it to
  // anyone but root; SQLite then opens it for reading only.
  testfiles::FailingFiles anotherUsers{.refused = journal, .error = EACCES, .writesOnly = true};
  testing::internal::CaptureStderr();
  for (int n = 0; n < 2; ++n) {
    std::FILE* left = std::fopen(journal.c_str(), "w");
    ASSERT_NE(left, nullptr);
    std::fclose(left);
    anotherUsers.refusals = 1;
    testfiles::g_failing = &anotherUsers;
    EXPECT_TRUE(PickNewWord(n)) << n;
    testfiles::g_failing = nullptr;
    EXPECT_EQ(anotherUsers.refusedSoFar, n + 1);
    EXPECT_FALSE(fs::exists(journal)) << "SQLite left the journal it could not write";
  }
  for (int n = 2; n < 6; ++n) EXPECT_TRUE(PickNewWord(n)) << n;
  const std::string said = testing::internal::GetCapturedStderr();

  EXPECT_EQ(NewWordsStoredIn(database), 6);
  EXPECT_EQ(said, "tavrini: cannot write " + database +
                      ": a file SQLite could open for reading only takes no write (" + std::strerror(EBADF) +
                      ")" + kKept);
}

// A home reached through a link, and a copy of it in a folder whose
// database's path is longer than SQLite takes.
class LinkedHomeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    CLexiconWrapper::release();
    shortHome_ = dir_.path() / "user";
    longHome_ = dir_.path();
    while ((longHome_ / "user/MB/UserData.db").string().size() < 520) longHome_ /= std::string(100, 'd');
    longHome_ /= "user";
    fs::create_directories(longHome_.parent_path());
    fs::copy(shortHome_, longHome_, fs::copy_options::recursive);
  }

  // Points the link at `home`, in one rename as a sync tool would.
  void PointAt(const fs::path& home) {
    const fs::path next = dir_.path() / "home.next";
    fs::create_directory_symlink(home, next);
    fs::rename(next, link_);
  }

  void Start() { CLexiconWrapper::initDBSystem(DictFolder(), link_.string() + "/"); }

  // What SQLite says of the link's database while it leads to the long home.
  std::string TooLong() const {
    return "the path it leads to has " +
           std::to_string((fs::canonical(longHome_) / "MB/UserData.db").string().size()) +
           " characters, SQLite takes at most " + std::to_string(sqlite3_vfs_find(nullptr)->mxPathname - 8);
  }

  std::string Database() const { return (link_ / "MB/UserData.db").string(); }

  fs::path shortHome_;
  fs::path longHome_;
  fs::path link_ = dir_.path() / "home";
};

// Short, then away, then short again: the picks made while the link leads
// to a path SQLite cannot open, too long as a whole or with a name longer
// than the system takes, are kept, and written once the link leads back.
TEST_F(LinkedHomeTest, APickMadeWhileALinkLeadsToAPathTooLongIsKeptUntilItIsPointedBack) {
  struct Away {
    fs::path home;
    bool nameTooLong;  // else the whole path is
  };
  const Away aways[] = {{longHome_, false}, {dir_.path() / std::string(300, 'n') / "user", true}};
  PointAt(shortHome_);
  Start();
  int picked = 0;
  for (const Away& away : aways) {
    SCOPED_TRACE(away.home.string());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PickNewWord(picked++));
    EXPECT_TRUE(PickNewWord(picked++));
    const std::string before = testing::internal::GetCapturedStderr();
    PointAt(away.home);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PickNewWord(picked++));
    EXPECT_TRUE(PickNewWord(picked++));
    const std::string meanwhile = testing::internal::GetCapturedStderr();
    PointAt(shortHome_);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PickNewWord(picked++));
    EXPECT_TRUE(PickNewWord(picked++));
    const std::string back = testing::internal::GetCapturedStderr();

    EXPECT_EQ(NewWordsStoredIn(shortHome_ / "MB/UserData.db"), picked);
    EXPECT_EQ(before, "");
    // SQLite's limit is met at the open, the system's at the lock on the
    // folder before it.
    EXPECT_EQ(meanwhile, away.nameTooLong
                             ? "tavrini: cannot write " + Database() +
                                   ": it was moved aside, and the path cannot be followed: cannot lock " +
                                   (link_ / "MB").string() + ": " + std::strerror(ENAMETOOLONG) + kKept
                             : "tavrini: cannot open " + Database() + ": " + TooLong() +
                                   "; it is opened again at the next write, and picks are kept until then\n"
                                   "tavrini: cannot write " +
                                   Database() + ": it cannot be opened (" + TooLong() + ")" + kKept);
    EXPECT_EQ(back, "");
  }
}

// Long at the start, then short: the start says the database is opened again
// at the next write, and the picks made before the link is pointed at a
// short home are kept and written there.
TEST_F(LinkedHomeTest, APickMadeWhileALinkLedToAPathTooLongFromTheStartIsKeptUntilItIsPointedElsewhere) {
  PointAt(longHome_);
  testing::internal::CaptureStderr();
  Start();
  const std::string started = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PickNewWord(0));
  EXPECT_TRUE(PickNewWord(1));
  const std::string away = testing::internal::GetCapturedStderr();
  PointAt(shortHome_);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PickNewWord(2));
  EXPECT_TRUE(PickNewWord(3));
  const std::string back = testing::internal::GetCapturedStderr();

  EXPECT_EQ(NewWordsStoredIn(shortHome_ / "MB/UserData.db"), 4);
  const std::string cannotWrite =
      "tavrini: cannot write " + Database() + ": it cannot be opened (" + TooLong() + ")";
  EXPECT_EQ(started,
            "tavrini: cannot open " + Database() + ": " + TooLong() +
                "; it is opened again at the next write, and picks are kept until then\n" + cannotWrite +
                "; the tables are made where missing at the next write, and picks are kept until then\n");
  EXPECT_EQ(away, cannotWrite + kKept);
  EXPECT_EQ(back, "");
}

}  // namespace
