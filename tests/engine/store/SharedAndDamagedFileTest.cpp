// The user database on a home that another process uses at the same time,
// and a database file that is damaged before or while the engine runs.
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "engine/store/EnglishUserPhraseManager.h"
#include "engine/store/LatelyUserPhraseManager.h"
#include "engine/store/PhoneBookManager.h"
#include "engine/store/PinYin9GUserPhraseManager.h"
#include "engine/store/PinYinUserPhraseManager.h"
#include "engine/store/SQLite.h"
#include "engine/store/WuBiCustomPhraseManager.h"
#include "engine/store/WuBiUserPhraseManager.h"
#include "os/FileLock.h"
#include "os/WriteOutcomes.h"
#include "tests/engine/store/StoreTestSupport.h"
#include "tests/support/Processes.h"

namespace tavrini::test {
namespace {

namespace fs = std::filesystem;

class SharedAndDamagedFileTest : public SharedFileTest {};

// A connection of the test's own, standing for another process on the same home.
class OtherConnection {
 public:
  explicit OtherConnection(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
  ~OtherConnection() { sqlite3_close(db_); }
  int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

TEST_F(SharedAndDamagedFileTest, WriteWaitsForTheLockOfAnotherConnection) {
  StartEngine();
  OtherConnection other(DbPath());
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.Exec("COMMIT");
  });
  testing::internal::CaptureStderr();
  English()->InsertData("hello");
  const std::string errors = testing::internal::GetCapturedStderr();
  release.join();
  EXPECT_EQ(Count("EnglishUserV1"), 1);
  EXPECT_EQ(errors, "");
}

TEST_F(SharedAndDamagedFileTest, WriteThatStillFailsSaysSoInOneLine) {
  StartEngine();
  dynamic_cast<SQLiteConnection*>(GetStaticSQLiteConnection())->SetBusyTimeout(50);
  OtherConnection other(DbPath());
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
  testing::internal::CaptureStderr();
  English()->InsertData("hello");
  const std::string errors = testing::internal::GetCapturedStderr();
  // Nobody keeps a write outside a pick: the line says so.
  EXPECT_EQ(errors, "tavrini: cannot write " + DbPath() + ": database is locked; it is not written\n");
  other.Exec("COMMIT");
  English()->InsertData("world");
  EXPECT_EQ(Count("EnglishUserV1"), 1);
}

// Lower-case letters only, as the English table takes them.
std::string WordOf(char first, int n) {
  std::string word(1, first);
  for (int i = 0; i < 3; ++i, n /= 26) word += static_cast<char>('a' + n % 26);
  return word;
}

TEST_F(SharedAndDamagedFileTest, TwoProcessesLearningAtOnceKeepEveryWord) {
  constexpr int kWords = 300;
  StartEngine();
  ReleaseEngine();
  std::vector<pid_t> children;
  for (char first : {'p', 'q'}) {
    const pid_t child = tavrini::test::ForkChild([&] {
      StartEngine();
      for (int i = 0; i < kWords; ++i) English()->InsertData(WordOf(first, i));
      ReleaseEngine();
      return 0;
    });
    ASSERT_GE(child, 0);
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(Count("EnglishUserV1"), 2 * kWords);
}

// Damage done to a closed file with learned rows in it.
struct Damage {
  const char* name;
  void (*apply)(const fs::path& file);
  // Rows of the 20 English words and the contact name that still read.
  int kept;
};

const Damage kDamages[] = {
    // The tables made last (the English words, the contact names) lie in the half cut off.
    {"truncated to half", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, 0},
    {"truncated inside the header page", [](const fs::path& f) { fs::resize_file(f, 1000); }, 0},
    {"garbage header", [](const fs::path& f) { Overwrite(f, 0, Garbage(100)); }, 0},
    {"garbage over the schema page", [](const fs::path& f) { Overwrite(f, 100, Garbage(kPage - 100)); }, 0},
    {"garbage over a table page", [](const fs::path& f) { Overwrite(f, 3 * kPage, Garbage(kPage)); }, 21},
    {"zeroed table pages", [](const fs::path& f) { Overwrite(f, 2 * kPage, std::string(4 * kPage, '\0')); },
     21},
    {"text instead of a database", [](const fs::path& f) { WriteFile(f, std::string(4096, 'x')); }, 0},
    {"garbage throughout", [](const fs::path& f) { Overwrite(f, 0, Garbage(fs::file_size(f))); }, 0},
};

TEST_F(SharedAndDamagedFileTest, DamagedFileIsMovedAsideWithTheRowsThatReadAndLearningGoesOn) {
  StartEngine();
  ReleaseEngine();
  const std::string tables = Scalar("select count(*) from sqlite_master where type = 'table'");
  const std::string fresh = ReadFile(DbPath());
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    for (const fs::path& old : DamagedFiles()) fs::remove(old);
    WriteFile(DbPath(), fresh);
    StartEngine();
    for (int i = 0; i < 20; ++i) English()->InsertData(WordOf('r', i));
    std::vector<std::string> names{"张三"};
    SolSingleton<CPhoneBookManager>::Singleton()->DoInsertData(&names);
    ReleaseEngine();
    damage.apply(DbPath());

    testing::internal::CaptureStderr();
    StartEngine();
    const std::vector<std::string> errors = LinesOf(testing::internal::GetCapturedStderr());
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_TRUE(errors[0].starts_with("tavrini: " + DbPath() + " is damaged")) << errors[0];
    ASSERT_EQ(DamagedFiles().size(), 1u);
    EXPECT_NE(errors[0].find(DamagedFiles()[0].string()), std::string::npos);
    EXPECT_TRUE(errors[0].ends_with(", " + std::to_string(damage.kept) + " rows kept in a fresh database"))
        << errors[0];

    English()->InsertData("hello");
    ReleaseEngine();
    EXPECT_EQ(Scalar("select count(*) from sqlite_master where type = 'table'"), tables);
    EXPECT_EQ(Scalar("select count(*) from EnglishUserV1 where Word = 'hello'"), "1");
    EXPECT_EQ(Scalar("select count(*) from EnglishUserV1") + "+" + Scalar("select count(*) from PhoneBookV1"),
              damage.kept > 0 ? "21+1" : "1+0");
  }
}

TEST_F(SharedAndDamagedFileTest, RowsPastADamagedPageAreKept) {
  StartEngine();
  ReleaseEngine();
  Sql("with recursive n(i) as (select 1 union all select i + 1 from n where i < 6000) "
      "insert into EnglishUserV1(Code, Word, Freq) select '9', 'w' || i, i from n");
  // The table's leaves in the order of their rows; the second one is spoiled.
  const auto leaves = Rows(
      "select pageno, ncell, (select page_size from pragma_page_size) from dbstat where name = "
      "'EnglishUserV1' and pagetype = 'leaf' order by path");
  ASSERT_GE(leaves.size(), 3u);
  const size_t page = std::stoul(leaves[1][0]), lost = std::stoul(leaves[1][1]),
               size = std::stoul(leaves[1][2]);
  Overwrite(DbPath(), (page - 1) * size, Garbage(size));

  testing::internal::CaptureStderr();
  StartEngine();
  const std::vector<std::string> errors = LinesOf(testing::internal::GetCapturedStderr());
  ReleaseEngine();
  ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
  EXPECT_TRUE(errors[0].ends_with(", " + std::to_string(6000 - lost) + " rows kept in a fresh database"))
      << errors[0];
  // The rows of the pages before and after the spoiled one, ids and counts as they were.
  EXPECT_EQ(Scalar("select count(*) from EnglishUserV1 where ID = Freq and Word = 'w' || ID"),
            std::to_string(6000 - lost));
  EXPECT_EQ(Scalar("select count(*) from EnglishUserV1 where ID in (1, 6000)"), "2");
}

// What runs short of memory: SQLite's own allocations, or the reads of the
// database's pages (as when the system cannot map or copy them).
enum class Shortage { Allocations, PageReads };

// Memory runs short while a statement that starts with `prefix` runs on a
// connection opened since, on the database file or on a database in memory.
class MemoryRunsShortDuring {
 public:
  MemoryRunsShortDuring(const char* prefix, bool inMemory, Shortage shortage) {
    s_prefix = prefix;
    s_inMemory = inMemory;
    s_shortage = shortage;
    s_softLimit = sqlite3_soft_heap_limit64(-1);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Watch));
    if (shortage == Shortage::PageReads) {
      s_files = sqlite3_vfs_find(nullptr);
      s_shortFiles = *s_files;
      s_shortFiles.zName = "short-of-memory";
      s_shortFiles.xOpen = &Open;
      sqlite3_vfs_register(&s_shortFiles, 1);
    }
  }
  ~MemoryRunsShortDuring() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Watch));
    // Connections opened meanwhile keep it; it stays in memory.
    if (s_shortage == Shortage::PageReads) sqlite3_vfs_unregister(&s_shortFiles);
    s_prefix = nullptr;
    Short(false);
  }
  MemoryRunsShortDuring(const MemoryRunsShortDuring&) = delete;
  MemoryRunsShortDuring& operator=(const MemoryRunsShortDuring&) = delete;

 private:
  static int Watch(sqlite3* database, char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(database, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &Trace, nullptr);
    return SQLITE_OK;
  }
  static int Trace(unsigned event, void*, void* statement, void*) {
    auto* running = static_cast<sqlite3_stmt*>(statement);
    const char* sql = sqlite3_sql(running);
    const char* file = sqlite3_db_filename(sqlite3_db_handle(running), "main");
    const bool inMemory = file == nullptr || *file == '\0';
    if (s_prefix != nullptr && sql != nullptr && std::strncmp(sql, s_prefix, std::strlen(s_prefix)) == 0 &&
        inMemory == s_inMemory)
      Short(event == SQLITE_TRACE_STMT);
    return 0;
  }
  static void Short(bool on) {
    s_readsFail = on && s_shortage == Shortage::PageReads;
    if (s_shortage != Shortage::Allocations) return;
    // A hard limit of one byte fails every allocation; setting it lowers the
    // soft limit too, which is put back.
    sqlite3_hard_heap_limit64(on ? 1 : 0);
    if (!on) sqlite3_soft_heap_limit64(s_softLimit);
  }
  // The database file's methods, but for reads of whole pages after the first.
  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    const int result = s_files->xOpen(s_files, name, file, flags, outFlags);
    if (result != SQLITE_OK || file->pMethods == nullptr || (flags & SQLITE_OPEN_MAIN_DB) == 0) return result;
    if (s_fileMethods == nullptr) {
      s_fileMethods = file->pMethods;
      s_shortMethods = *file->pMethods;
      s_shortMethods.xRead = &Read;
    }
    if (file->pMethods == s_fileMethods) file->pMethods = &s_shortMethods;
    return result;
  }
  static int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    if (s_readsFail && offset > 0 && amount >= 512) return SQLITE_IOERR_NOMEM;
    return s_fileMethods->xRead(file, buffer, amount, offset);
  }

  static inline const char* s_prefix = nullptr;
  static inline bool s_inMemory = false;
  static inline Shortage s_shortage = Shortage::Allocations;
  static inline sqlite3_int64 s_softLimit = 0;
  static inline bool s_readsFail = false;
  static inline sqlite3_vfs* s_files = nullptr;
  static inline sqlite3_vfs s_shortFiles{};
  static inline const sqlite3_io_methods* s_fileMethods = nullptr;
  static inline sqlite3_io_methods s_shortMethods{};
};

// Where the start's check of the file runs short of memory, and the line it
// gives (none when only what the tables are compared with is missing).
struct ShortOfMemory {
  const char* name;
  const char* prefix;
  bool inMemory;
  Shortage shortage;
  const char* line;  // after the path
};

constexpr const char* kCheckedLater =
    " cannot be checked now (out of memory): it stays as it is and is checked again later";

const ShortOfMemory kShortOfMemory[] = {
    // First: what our tables' columns are is learned once in a process.
    {"the columns our tables are made with", "select name from pragma_table_info", true,
     Shortage::Allocations, nullptr},
    {"integrity check", "PRAGMA quick_check", false, Shortage::Allocations, kCheckedLater},
    // The check then lists the pages it could not get, and the pages behind
    // them as never used.
    {"pages the integrity check reads", "PRAGMA quick_check", false, Shortage::PageReads, kCheckedLater},
};

TEST_F(SharedAndDamagedFileTest, CheckShortOfMemoryLeavesTheFileInPlaceAndInUse) {
  for (const ShortOfMemory& shortage : kShortOfMemory) {
    SCOPED_TRACE(shortage.name);
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    // Learned in another process: what this one knows of our tables it
    // learns at the start below.
    const pid_t child = ForkChild([&] {
      StartEngine();
      for (int i = 0; i < 20; ++i) English()->InsertData(WordOf('m', i));
      ReleaseEngine();
      return 0;
    });
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(Count("EnglishUserV1"), 20);

    std::vector<std::string> errors;
    {
      MemoryRunsShortDuring shortOfMemory(shortage.prefix, shortage.inMemory, shortage.shortage);
      testing::internal::CaptureStderr();
      StartEngine();
      errors = LinesOf(testing::internal::GetCapturedStderr());
    }
    if (shortage.line != nullptr) {
      EXPECT_EQ(errors, std::vector<std::string>{"tavrini: " + DbPath() + shortage.line});
    } else {
      EXPECT_EQ(errors, std::vector<std::string>{});
    }
    EXPECT_EQ(DamagedFiles(), std::vector<fs::path>{});
    EXPECT_EQ(Count("EnglishUserV1"), 20);

    // With memory again, learning goes on in the same file.
    testing::internal::CaptureStderr();
    English()->InsertData("hello");
    OwnedList words;
    English()->QueryData("", &words.list, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(words.list.size(), 21u);
    ReleaseEngine();
    EXPECT_EQ(DamagedFiles(), std::vector<fs::path>{});
    EXPECT_EQ(Count("EnglishUserV1"), 21);
  }
}

TEST_F(SharedAndDamagedFileTest, FileDamagedWhileTheEngineRunsGivesWayToAFreshOne) {
  StartEngine();
  English()->InsertData("before");
  // Another program spoils the open file; the next pick must still be kept.
  Overwrite(DbPath(), 0, Garbage(fs::file_size(DbPath())));
  testing::internal::CaptureStderr();
  English()->InsertData("after");
  const std::vector<std::string> errors = LinesOf(testing::internal::GetCapturedStderr());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("tavrini: " + DbPath() + " is damaged")) << errors[0];
  EXPECT_EQ(DamagedFiles().size(), 1u);
  OwnedList words;
  English()->QueryData("", &words.list, false);
  ASSERT_EQ(words.list.size(), 1u);
  EXPECT_EQ(words.list[0]->m_sWord, "after");
  EXPECT_EQ(Scalar("select count(*) from sqlite_master where type = 'table'"), "7");
}

TEST_F(SharedAndDamagedFileTest, FileMovedAsideByAnotherProcessIsFollowed) {
  StartEngine();
  English()->InsertData("before");
  // The other process found the file damaged, moved it aside and made a fresh one.
  fs::rename(DbPath(), DbPath() + ".damaged-elsewhere");
  English()->InsertData("after");
  EXPECT_EQ(Scalar("select group_concat(Word) from EnglishUserV1"), "after");
  EXPECT_EQ(Scalar("select count(*) from sqlite_master where type = 'table'"), "7");

  // A read follows too: the old file's rows are no longer the user's.
  const std::string copy = ReadFile(DbPath());
  fs::rename(DbPath(), DbPath() + ".damaged-elsewhere-2");
  WriteFile(DbPath(), copy);
  Sql("insert into EnglishUserV1(Code, Word, Freq) values('9', 'other', 0)");
  OwnedList words;
  English()->QueryData("", &words.list, false);
  std::vector<std::string> found;
  for (const CCandNode* node : words.list) found.push_back(node->m_sWord);
  EXPECT_EQ(found, (std::vector<std::string>{"after", "other"}));
}

// What can stand where the database or its journal should be, other than a
// file SQLite can use.
struct Unusable {
  const char* what;  // as the line names it
  void (*make)(const fs::path& at);
};

const Unusable kUnusable[] = {
    {"a folder", [](const fs::path& at) { fs::create_directory(at); }},
    {"a folder",
     [](const fs::path& at) {
       fs::create_directories(at / "inner");
       WriteFile(at / "inner" / "file", "x");
     }},
    {"a pipe", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
    {"a socket",
     [](const fs::path& at) {
       const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       ASSERT_LT(at.string().size(), sizeof address.sun_path);
       strcpy(address.sun_path, at.c_str());
       ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
       close(socketFd);
     }},
    {"a link to a device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
    {"a dangling link", [](const fs::path& at) { fs::create_symlink("nowhere/UserData.db", at); }},
    {"a looping link", [](const fs::path& at) { fs::create_symlink(at.filename(), at); }},
};

TEST_F(SharedAndDamagedFileTest, WhatIsNoFileIsSetAsideAndLearningGoesOnAtOnce) {
  for (const bool journal : {false, true}) {
    for (const Unusable& unusable : kUnusable) {
      const std::string target = DbPath() + (journal ? "-journal" : "");
      SCOPED_TRACE(std::string(unusable.what) + " as " + target);
      fs::remove_all(Folder());
      fs::create_directories(Folder());
      StartEngine();
      English()->InsertData("kept");
      ReleaseEngine();
      if (!journal) fs::remove(DbPath());
      unusable.make(target);
      ASSERT_FALSE(HasFatalFailure());

      testing::internal::CaptureStderr();
      StartEngine();
      English()->InsertData("hello");
      const std::vector<std::string> errors = LinesOf(testing::internal::GetCapturedStderr());
      ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
      const std::string prefix = "tavrini: " + target + " is damaged (" + unusable.what +
                                 "): moved aside to " + target + ".damaged-";
      EXPECT_TRUE(errors[0].starts_with(prefix)) << errors[0];
      OwnedList words;
      English()->QueryData("", &words.list, false);
      std::vector<std::string> found;
      for (const CCandNode* node : words.list) found.push_back(node->m_sWord);
      const std::vector<std::string> expected =
          journal ? std::vector<std::string>{"kept", "hello"} : std::vector<std::string>{"hello"};
      EXPECT_EQ(found, expected);
      ReleaseEngine();
    }
  }
}

TEST_F(SharedAndDamagedFileTest, TableOfOurNameWithOtherColumnsSetsTheFileAsideWithTheRowsThatFit) {
  StartEngine();
  std::vector<std::string> names{"张三"};
  SolSingleton<CPhoneBookManager>::Singleton()->DoInsertData(&names);
  ReleaseEngine();
  Sql("drop table EnglishUserV1; create table EnglishUserV1(Word, Count); insert into EnglishUserV1 "
      "values('odd', 1);");

  testing::internal::CaptureStderr();
  StartEngine();
  const std::vector<std::string> errors = LinesOf(testing::internal::GetCapturedStderr());
  ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
  EXPECT_TRUE(errors[0].starts_with("tavrini: " + DbPath() +
                                    " is damaged (table EnglishUserV1 has other columns): moved aside to "))
      << errors[0];
  EXPECT_TRUE(errors[0].ends_with(", 1 row kept in a fresh database")) << errors[0];
  English()->InsertData("hello");
  ReleaseEngine();
  EXPECT_EQ(Rows("select Code, Word, Freq from EnglishUserV1"),
            (std::vector<std::vector<std::string>>{{"43556", "hello", "0"}}));
  EXPECT_EQ(Scalar("select Word from PhoneBookV1"), "张三");
  ASSERT_EQ(DamagedFiles().size(), 1u);
}

TEST_F(SharedAndDamagedFileTest, FreshDatabaseLeftByAProcessKilledMeanwhileIsRemoved) {
  WriteFile(DbPath() + ".fresh-123", "half made");
  WriteFile(DbPath() + ".fresh-123-journal", "");
  StartEngine();
  EXPECT_FALSE(fs::exists(DbPath() + ".fresh-123"));
  EXPECT_FALSE(fs::exists(DbPath() + ".fresh-123-journal"));
}

TEST_F(SharedAndDamagedFileTest, WriteWaitingOnAFileSetAsideMeanwhileGoesToTheNewOne) {
  StartEngine();
  English()->InsertData("before");
  const std::string copy = ReadFile(DbPath());
  const std::string aside = DbPath() + ".damaged-elsewhere";
  // Another process holds the write lock while it sets the file aside, and
  // keeps it, as the store does until it ends.
  OtherConnection other(DbPath());
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
  std::thread setAside([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    WriteFile(DbPath() + ".new", copy);
    link(DbPath().c_str(), aside.c_str());
    fs::rename(DbPath() + ".new", DbPath());
  });
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  English()->InsertData("after");
  const auto waited = std::chrono::steady_clock::now() - start;
  const std::string errors = testing::internal::GetCapturedStderr();
  setAside.join();
  other.Exec("ROLLBACK");
  EXPECT_EQ(errors, "");
  // The write stops waiting once the file is no longer at the path, not
  // after the statement's whole wait (five seconds).
  EXPECT_LT(waited, std::chrono::seconds(3));
  EXPECT_EQ(Scalar("select group_concat(Word) from EnglishUserV1"), "before,after");
  sqlite3* old = nullptr;
  ASSERT_EQ(sqlite3_open_v2(aside.c_str(), &old, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(old, "select count(*) from EnglishUserV1", -1, &count, nullptr);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count, 0), 1);
  sqlite3_finalize(count);
  sqlite3_close(old);
}

// A process that still has the old file open and reads it once more would
// find the journal of a writer of the new file under the name of its own, and
// with nobody holding the old file's write lock, take it for a journal left
// by a crash: it would play it into the old file and delete it under the
// writer. The process that set the file aside holds that lock.
TEST_F(SharedAndDamagedFileTest, JournalOfTheNewFileIsLeftAloneByAReaderOfTheOldOne) {
  StartEngine();
  English()->InsertData("before");
  ReleaseEngine();
  OtherConnection late(DbPath());
  ASSERT_EQ(late.Exec("select count(*) from sqlite_master"), SQLITE_OK);
  Overwrite(DbPath(), 3 * kPage, Garbage(kPage));
  testing::internal::CaptureStderr();
  StartEngine();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(DamagedFiles().size(), 1u);

  // A writer as the store runs one: without syncs, its journal reads as whole
  // from the start.
  OtherConnection writer(DbPath());
  ASSERT_EQ(writer.Exec("PRAGMA synchronous = OFF"), SQLITE_OK);
  ASSERT_EQ(writer.Exec("BEGIN; insert into EnglishUserV1(Code, Word, Freq) values('9', 'during', 0)"),
            SQLITE_OK);
  ASSERT_TRUE(fs::exists(DbPath() + "-journal"));
  late.Exec("select count(*) from sqlite_master");
  EXPECT_TRUE(fs::exists(DbPath() + "-journal"));
  EXPECT_EQ(writer.Exec("COMMIT"), SQLITE_OK);
}

TEST_F(SharedAndDamagedFileTest, DatabaseThatCannotBeWrittenSaysSoOnce) {
  // A file that may not grow past a kilobyte stands for a full disk: every
  // table and every pick fails to write, for good.
  const std::vector<std::string> errors = RunProcesses(
      1,
      [&](int) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        StartEngine();
        for (int i = 0; i < 5; ++i) English()->InsertData(WordOf('w', i));
        std::vector<std::string> names{"张三"};
        SolSingleton<CPhoneBookManager>::Singleton()->DoInsertData(&names);
        ReleaseEngine();
      },
      dir_.path() / "processes");
  const std::vector<std::string> lines = LinesOf(errors[0]);
  ASSERT_EQ(lines.size(), 1u) << errors[0];
  EXPECT_TRUE(lines[0].starts_with("tavrini: cannot write " + DbPath() + ": ")) << lines[0];
}

TEST_F(SharedAndDamagedFileTest, AFileSetAsideIsNotReadWhileThePathCannotBeFollowed) {
  FolderLockHolder other(Folder());
  StartEngine();
  English()->InsertData("before");
  // Another process sets the open file aside for a fresh one of other rows,
  // and holds the folder's lock meanwhile.
  const std::string aside = DbPath() + ".damaged-elsewhere";
  const std::string copy = ReadFile(DbPath());
  fs::rename(DbPath(), aside);
  WriteFile(DbPath(), copy);
  Sql("update EnglishUserV1 set Word = 'other'");
  ExpectNothingOfTheFileSetAsideUntilThePathIsFollowed(other);
  if (HasFatalFailure()) return;
  ReleaseEngine();
  sqlite3* old = nullptr;
  ASSERT_EQ(sqlite3_open_v2(aside.c_str(), &old, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  char** table = nullptr;
  int rows = 0, columns = 0;
  ASSERT_EQ(sqlite3_get_table(old, "select Word from EnglishUserV1", &table, &rows, &columns, nullptr),
            SQLITE_OK);
  EXPECT_EQ(rows, 1);
  sqlite3_free_table(table);
  sqlite3_close(old);
}

TEST_F(SharedAndDamagedFileTest, AWriteThatCannotFollowThePathIsHeldBackOnlyWhileAnotherProcessHoldsTheLock) {
  FolderLockHolder other(Folder());
  StartEngine();
  English()->InsertData("before");
  const std::string copy = ReadFile(DbPath());
  fs::rename(DbPath(), DbPath() + ".damaged-elsewhere");
  WriteFile(DbPath(), copy);
  const std::string refused =
      "cannot write " + DbPath() + ": it was moved aside, and the path cannot be followed: ";
  const std::string folder = fs::path(DbPath()).parent_path().string();
  ASSERT_TRUE(other.Hold());
  {
    const os::WaitBudget budget(std::chrono::milliseconds(200));
    const os::WriteOutcomes outcomes;
    English()->InsertData("held");
    EXPECT_TRUE(outcomes.HeldBack());
    EXPECT_FALSE(outcomes.Failed() || outcomes.Lost());
    EXPECT_EQ(outcomes.Line(), refused + "another process holds the lock on " + folder);
  }
  other.LetGo();
  // No descriptor for the lock: no other process is in the way, and the
  // write may go in once one is let go.
  rlimit before{};
  getrlimit(RLIMIT_NOFILE, &before);
  const rlimit none{3, before.rlim_max};
  const os::WriteOutcomes outcomes;
  setrlimit(RLIMIT_NOFILE, &none);
  English()->InsertData("nodescriptor");
  setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_TRUE(outcomes.Failed());
  EXPECT_FALSE(outcomes.HeldBack() || outcomes.Lost());
  EXPECT_EQ(outcomes.Line(), refused + "cannot lock " + folder + ": " + std::strerror(EMFILE));
}

// A file system layer that, once, renames another file over the database's
// path right after SQLite opened the file there, as another process setting
// it aside at that moment would. It is the default while it lives; the
// handles opened through it need it until they close.
struct RenamingFiles {
  sqlite3_vfs vfs;
  sqlite3_vfs* real;
  std::string from;
  std::string to;
  bool renamed = false;

  RenamingFiles(std::string fromPath, std::string toPath)
      : real(sqlite3_vfs_find(nullptr)), from(std::move(fromPath)), to(std::move(toPath)) {
    vfs = *real;
    vfs.zName = "renaming";
    vfs.xOpen = &Open;
    sqlite3_vfs_register(&vfs, 1);
  }
  ~RenamingFiles() { sqlite3_vfs_unregister(&vfs); }

  static int Open(sqlite3_vfs* files, const char* name, sqlite3_file* file, int flags, int* out) {
    auto* self = reinterpret_cast<RenamingFiles*>(files);
    const int result = self->real->xOpen(self->real, name, file, flags, out);
    if (result == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) != 0 && !self->renamed && name != nullptr &&
        self->to == name) {
      self->renamed = std::rename(self->from.c_str(), self->to.c_str()) == 0;
    }
    return result;
  }
};

TEST_F(SharedAndDamagedFileTest, AFileRenamedOverThePathAsItOpensIsFollowed) {
  StartEngine();
  English()->InsertData("before");
  ReleaseEngine();
  WriteFile(DbPath() + ".other", ReadFile(DbPath()));
  RenamingFiles renaming(DbPath() + ".other", DbPath());
  testing::internal::CaptureStderr();
  StartEngine();
  English()->InsertData("after");
  ReleaseEngine();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(renaming.renamed);
  EXPECT_EQ(Scalar("select group_concat(Word) from EnglishUserV1"), "before,after");
}

// Sets the immutable flag of a file or folder (as chattr +i does) while the
// object lives, where the file system and the user allow it: what is
// immutable can be neither renamed, linked nor written, and a folder takes
// no new file.
class Immutable {
 public:
  explicit Immutable(const fs::path& path) : m_path(path) { m_set = Set(true); }
  ~Immutable() {
    if (m_set) Set(false);
  }
  bool IsSet() const { return m_set; }

 private:
  bool Set(bool on) {
    const int descriptor = open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    int flags = 0;
    bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      done = ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(descriptor);
    return done;
  }

  fs::path m_path;
  bool m_set = false;
};

TEST_F(SharedAndDamagedFileTest, ADamagedFileThatCannotBeMovedAsideLeavesEveryFileAsItWas) {
  StartEngine();
  English()->InsertData("kept");
  ReleaseEngine();
  Overwrite(DbPath(), 3 * kPage, Garbage(kPage));
  // A journal that holds nothing to play back.
  const std::string journal(512, '\0');
  WriteFile(DbPath() + "-journal", journal);
  const std::string damaged = ReadFile(DbPath());
  {
    Immutable pinned(DbPath());
    if (!pinned.IsSet()) GTEST_SKIP() << "the file system cannot pin " << DbPath();
    testing::internal::CaptureStderr();
    StartEngine();
    ReleaseEngine();
    const std::vector<std::string> errors = LinesOf(testing::internal::GetCapturedStderr());
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_TRUE(errors[0].starts_with("tavrini: " + DbPath() + " is damaged (")) << errors[0];
    EXPECT_TRUE(errors[0].ends_with(") and cannot be moved aside: " + std::string(std::strerror(EPERM))))
        << errors[0];
  }
  EXPECT_EQ(ReadFile(DbPath()), damaged);
  EXPECT_EQ(ReadFile(DbPath() + "-journal"), journal);
  EXPECT_TRUE(DamagedFiles().empty());
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"UserData.db", "UserData.db-journal"}));
}

// The process that set a damaged file aside keeps its write lock on it, so
// that a process still reading the old file cannot take the journal of the
// new file's writer for its own (see JournalOfTheNewFileIsLeftAloneByAReader-
// OfTheOldOne): also when a later open in its folder fails.
TEST_F(SharedAndDamagedFileTest, AFileSetAsideStaysLockedWhenALaterOpenFails) {
  ServingProcess other([](const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const int result = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return std::string(sqlite3_errstr(result));
  });
  StartEngine();
  English()->InsertData("before");
  ReleaseEngine();
  Overwrite(DbPath(), 3 * kPage, Garbage(kPage));
  testing::internal::CaptureStderr();
  StartEngine();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(DamagedFiles().size(), 1u);
  const std::string aside = DamagedFiles()[0].string();
  EXPECT_EQ(other.Ask(aside), sqlite3_errstr(SQLITE_BUSY));

  // The fresh database goes, and the folder takes no other in its place.
  fs::remove(DbPath());
  Immutable pinned(Folder());
  if (!pinned.IsSet()) GTEST_SKIP() << "the file system cannot pin " << Folder();
  testing::internal::CaptureStderr();
  English()->InsertData("after");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(other.Ask(aside), sqlite3_errstr(SQLITE_BUSY));
}

TEST_F(SharedAndDamagedFileTest, RowsThatAUniqueKeyHoldsTwiceAreKeptAndCountedOnce) {
  StartEngine();
  ReleaseEngine();
  // An older or damaged file can lack the index that keeps the rows of one
  // recent word unique; a table of another's columns has it set aside.
  Sql("drop index LatelyUserPhraseV1_Index_Code;"
      "insert into LatelyUserPhraseV1(Code, Word, Pos, Freq, ChildType) values('ab', '甲', 1, 1, 0),"
      "('ab', '甲', 1, 2, 0), ('ab', '乙', 2, 1, 0);"
      "drop table EnglishUserV1; create table EnglishUserV1(Word, Count);");
  testing::internal::CaptureStderr();
  StartEngine();
  const std::vector<std::string> errors = LinesOf(testing::internal::GetCapturedStderr());
  ReleaseEngine();
  ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
  EXPECT_TRUE(errors[0].ends_with(", 2 rows kept in a fresh database")) << errors[0];
  EXPECT_EQ(Rows("select ID, Word from LatelyUserPhraseV1 order by ID"),
            (std::vector<std::vector<std::string>>{{"1", "甲"}, {"3", "乙"}}));
}

TEST_F(SharedAndDamagedFileTest, APathLongerThanSQLiteTakesIsNamedAsTheCause) {
  // Each folder name within the file system's limit, the whole path past SQLite's.
  fs::path folder = dir_.path();
  while (folder.string().size() < 520) folder /= std::string(100, 'd');
  fs::create_directories(folder);
  // The same folder reached through a short link: SQLite opens the path it
  // leads to, which is as long.
  const fs::path link = dir_.path() / "home";
  fs::create_directory_symlink(folder, link);
  // The journal's name, 8 characters longer, must fit SQLite's longest path too.
  const int longest = sqlite3_vfs_find(nullptr)->mxPathname - 8;
  const std::string opened = (fs::canonical(folder) / "UserData.db").string();
  const fs::path workingFolder = fs::current_path();
  // A path relative to a deep working folder is short only as written: the
  // working folder stays, and with it the whole path.
  const struct {
    const char* name;
    fs::path workIn;
    fs::path home;
    bool throughLink;
  } ways[] = {
      {"as it is", workingFolder, folder, false},
      {"through a link", workingFolder, link, true},
      {"relative to a deep working folder", folder.parent_path(), folder.filename(), false},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    const bool throughLink = way.throughLink;
    const std::string path = (way.home / "UserData.db").string();
    fs::current_path(way.workIn);
    testing::internal::CaptureStderr();
    StartStoreManagers(way.home.string() + "/");
    English()->InsertData("hello");
    const std::vector<std::string> errors = LinesOf(testing::internal::GetCapturedStderr());
    const std::string reason = std::string(throughLink ? "the path it leads to" : "the path") + " has " +
                               std::to_string(opened.size()) + " characters, SQLite takes at most " +
                               std::to_string(longest);
    // The start says so, and that the tables cannot be made; the write found
    // no database, and says why. A path too long as given stays so: nothing
    // is learned. A link may be pointed elsewhere from outside the program:
    // the database is opened again at the next write.
    const std::string cannotWrite = "cannot write " + path + ": it cannot be opened (" + reason + ")";
    EXPECT_EQ(
        errors,
        throughLink
            ? (std::vector<std::string>{
                  "tavrini: cannot open " + path + ": " + reason +
                      "; it is opened again at the next write, and picks are kept until then",
                  "tavrini: " + cannotWrite +
                      "; the tables are made where missing at the next write, and picks are kept until then",
                  "tavrini: " + cannotWrite + "; it is not written",
              })
            : (std::vector<std::string>{
                  "tavrini: cannot open " + path + ": " + reason + "; nothing is learned",
                  "tavrini: " + cannotWrite + "; nothing is learned",
                  "tavrini: " + cannotWrite + "; it is not written",
              }));
    // What keeps the write learns whether it may be written later.
    const tavrini::os::WriteOutcomes outcomes;
    English()->InsertData("again");
    EXPECT_EQ(outcomes.Lost(), !throughLink);
    EXPECT_EQ(outcomes.Failed(), throughLink);
    EXPECT_FALSE(outcomes.HeldBack());
    EXPECT_EQ(outcomes.Line(), cannotWrite);
    ReleaseStoreManagers();
  }
  fs::current_path(workingFolder);
}

}  // namespace
}  // namespace tavrini::test
