// Shared pieces of the user-store tests: a small stand-in for the pinyin
// lexicon, a fixture that opens "UserData.db" in a fresh folder and can look
// at the file through a connection of its own, one that starts the user
// tables as the engine does, and the means to damage the file and to stand
// for another process on the same home.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/CandNode.h"
#include "engine/base/PinYinServices.h"
#include "engine/base/SolSingleton.h"
#include "engine/store/EnglishUserPhraseManager.h"
#include "engine/store/SqliteDBManager.h"
#include "tests/support/Processes.h"
#include "tests/support/TestSupport.h"

namespace tavrini::test {

// Splits pinyin at "'" only; each piece is a whole syllable such as "an", an
// initial with a final, or an initial alone (final 100).
class FakePinYinServices : public PinYinServices {
 public:
  std::string GetPYIndex(const std::string& pinyin) override;
  std::string GetPYIndex(const std::string& pinyin, std::string& syllables) override;
  std::string GetSplitIndex(const std::string& split) override { return GetPYIndex(split); }
  std::string Get9GSplitByPinYin(const std::string& pinyin) override;
  bool Check9GMatch(char, char) override { return false; }
  bool IsNeedFuzzy(const std::string& syllable) override { return syllable == "bia"; }
  // Knows a few characters: 张 zhang, 三 san, 李 li, 四 si, 中 zhong, 国 guo, 你 ni, 好 hao.
  std::string GetIndexByWord(const std::string& word) override;
};

// Index code of apostrophe-separated pinyin ("zhong'guo" -> 35 122 16 135); empty when a piece is unknown.
std::string IndexOf(const std::string& pinyin);

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Folder() const { return dir_.path().string() + "/MB/"; }
  std::string DbPath() const { return Folder() + "UserData.db"; }
  // Opens the database again as the engine does at start-up.
  void OpenDatabase();
  void CloseDatabase();

  // Runs SQL on a connection of the test's own; fails the test on error.
  void Sql(const std::string& sql);
  // Rows of a query on the test's own connection, each column as text ("NULL" for NULL).
  std::vector<std::vector<std::string>> Rows(const std::string& sql);
  std::string Scalar(const std::string& sql);

  FakePinYinServices services_;
  TempDir dir_;
};

// Starts every user-table manager on `folder` as the engine does at start-up,
// and releases them in the facade's order.
void StartStoreManagers(const std::string& folder);
void ReleaseStoreManagers();

class FolderLockHolder;

// The user tables started and released as the engine does, for the tests of
// a file that other processes share or that is damaged.
class SharedFileTest : public StoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void StartEngine() { StartStoreManagers(Folder()); }
  void ReleaseEngine() { ReleaseStoreManagers(); }
  static CEnglishUserPhraseManager* English() { return SolSingleton<CEnglishUserPhraseManager>::Singleton(); }
  int Count(const std::string& table) { return std::stoi(Scalar("select count(*) from " + table)); }
  // The files that damaged databases were set aside to.
  std::vector<std::filesystem::path> DamagedFiles() const;
  static std::vector<std::string> LinesOf(const std::string& text);
  // With the open file set aside by another process that put a fresh one of
  // the single word "other" at the path and holds the folder's lock, held
  // by `other` once asked to: a read finds no rows and a write says it
  // cannot write, once; once the lock is free the path is followed.
  void ExpectNothingOfTheFileSetAsideUntilThePathIsFollowed(FolderLockHolder& other);
};

// The page size of the databases the engine makes.
inline constexpr size_t kPage = 32768;
// Writes `bytes` over `file` at `offset`, in place.
void Overwrite(const std::filesystem::path& file, size_t offset, const std::string& bytes);
// The same random bytes at every call.
std::string Garbage(size_t size);

// Another process that holds the lock on the database's folder while it is
// asked to, as one setting a damaged file aside does.
class FolderLockHolder {
 public:
  explicit FolderLockHolder(const std::string& folder);
  bool Hold() { return m_process.Ask("hold") == "held"; }
  void LetGo() { m_process.Ask("let go"); }

 private:
  ServingProcess m_process;
};

// A disk that is full for one write: the `failAt`-th write (counted from 1)
// to a file whose path begins with `prefix` fails as one to a full disk does
// (SQLITE_FULL, as SQLite's own layer gives ENOSPC), and every other goes
// through; with `every`, so does each `every`-th write after it, as on a
// disk all but full whose room comes and goes (a journal removed frees some).
// It is the default file system layer while it lives, so only the databases
// opened meanwhile go through it.
class DiskFullAtWrite {
 public:
  DiskFullAtWrite(std::string prefix, int failAt, int every = 0);
  ~DiskFullAtWrite();
  DiskFullAtWrite(const DiskFullAtWrite&) = delete;
  DiskFullAtWrite& operator=(const DiskFullAtWrite&) = delete;

  // The writes to the files under `prefix` so far, the failed one included.
  int Writes() const { return m_writes; }
  bool Failed() const { return m_writes >= m_failAt; }
  // The write counted now: false when it is one that fails.
  bool Count() {
    ++m_writes;
    return m_writes < m_failAt || (m_every > 0 ? (m_writes - m_failAt) % m_every != 0 : m_writes != m_failAt);
  }
  const std::string& Prefix() const { return m_prefix; }

 private:
  std::string m_prefix;
  int m_failAt;
  int m_every;
  int m_writes = 0;
};

// While it lives, every database opened (by any connection) first runs
// `onOpen` (SQL, such as a PRAGMA that limits its size; nothing when empty),
// and `onStatement` hears the text of each statement it starts. One lives
// at a time.
class WatchedDatabases {
 public:
  WatchedDatabases(std::string onOpen, std::function<void(std::string_view)> onStatement);
  ~WatchedDatabases();
  WatchedDatabases(const WatchedDatabases&) = delete;
  WatchedDatabases& operator=(const WatchedDatabases&) = delete;
};

// Deletes the candidates of a list on scope exit.
struct OwnedList {
  CandList list;
  OwnedList() = default;
  OwnedList(const OwnedList&) = delete;
  OwnedList& operator=(const OwnedList&) = delete;
  ~OwnedList() { ClearVectorObject(&list); }
};

}  // namespace tavrini::test
