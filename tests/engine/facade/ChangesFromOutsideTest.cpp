// Picks made while something outside the program stands in the way of the
// user database and then changes: a journal of another user that SQLite
// removes once its write to it failed. Whatever the files look like by the time the failure is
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

}  // namespace
