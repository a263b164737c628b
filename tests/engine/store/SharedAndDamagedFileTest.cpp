// The user database on a home that another process uses at the same time,
// and a database file that is damaged before or while the engine runs.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
#include "tests/engine/store/StoreTestSupport.h"

namespace tavrini::test {
namespace {

namespace fs = std::filesystem;

class SharedAndDamagedFileTest : public StoreTest {
 protected:
  void StartEngine() { StartStoreManagers(Folder()); }
  void ReleaseEngine() { ReleaseStoreManagers(); }
  void SetUp() override {
    StoreTest::SetUp();
    CloseDatabase();
  }
  void TearDown() override {
    ReleaseEngine();
    StoreTest::TearDown();
  }

  static CEnglishUserPhraseManager* English() { return SolSingleton<CEnglishUserPhraseManager>::Singleton(); }
  int Count(const std::string& table) { return std::stoi(Scalar("select count(*) from " + table)); }
  std::vector<fs::path> DamagedFiles() const {
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder())) {
      if (entry.path().filename().string().starts_with("UserData.db.damaged-")) found.push_back(entry.path());
    }
    return found;
  }
  static std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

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
  EXPECT_EQ(errors, "tavrini: cannot write " + DbPath() + ": database is locked\n");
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
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      StartEngine();
      for (int i = 0; i < kWords; ++i) English()->InsertData(WordOf(first, i));
      ReleaseEngine();
      _exit(0);
    }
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
};

void Overwrite(const fs::path& file, size_t offset, const std::string& bytes) {
  std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
  stream.seekp(static_cast<std::streamoff>(offset));
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Garbage(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

constexpr size_t kPage = 32768;

const Damage kDamages[] = {
    {"truncated to half", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
    {"truncated inside the header page", [](const fs::path& f) { fs::resize_file(f, 1000); }},
    {"garbage header", [](const fs::path& f) { Overwrite(f, 0, Garbage(100)); }},
    {"garbage over the schema page", [](const fs::path& f) { Overwrite(f, 100, Garbage(kPage - 100)); }},
    {"garbage over a table page", [](const fs::path& f) { Overwrite(f, 3 * kPage, Garbage(kPage)); }},
    {"zeroed table pages", [](const fs::path& f) { Overwrite(f, 2 * kPage, std::string(4 * kPage, '\0')); }},
    {"text instead of a database", [](const fs::path& f) { WriteFile(f, std::string(4096, 'x')); }},
    {"garbage throughout", [](const fs::path& f) { Overwrite(f, 0, Garbage(fs::file_size(f))); }},
};

TEST_F(SharedAndDamagedFileTest, DamagedFileIsMovedAsideAndLearningGoesOn) {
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

    English()->InsertData("hello");
    ReleaseEngine();
    EXPECT_EQ(Scalar("select count(*) from sqlite_master where type = 'table'"), tables);
    EXPECT_EQ(Scalar("select Word from EnglishUserV1"), "hello");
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
}

}  // namespace
}  // namespace tavrini::test
