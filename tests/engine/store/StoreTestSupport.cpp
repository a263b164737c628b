/*
 * Supplies the helpers behind the user-store test fixtures. A fake pinyin service turns
 * apostrophe-separated syllables into index bytes using the engine's initial and final tables. The
 * fixture opens the engine's database in a fresh folder and inspects the same file through
 * separate SQLite connections. Two process-wide hooks reach into SQLite: a file-system layer that
 * makes chosen writes fail as on a full disk, and an auto-extension that traces the statements of
 * every connection. Because both hooks keep their state in file-scope globals, only one object of
 * each may be alive at a time.
 */
#include "tests/engine/store/StoreTestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string_view>

#include "engine/store/EnglishUserPhraseManager.h"
#include "engine/store/LatelyUserPhraseManager.h"
#include "engine/store/PhoneBookManager.h"
#include "engine/store/PinYin9GUserPhraseManager.h"
#include "engine/store/PinYinUserPhraseManager.h"
#include "engine/store/WuBiCustomPhraseManager.h"
#include "engine/store/WuBiUserPhraseManager.h"
#include "os/FileLock.h"

namespace tavrini::test {

namespace {

int InitialIndex(const std::string& text) {
  for (int i = kFirstInitialIndex; i <= kLastInitialIndex; ++i) {
    // Comparison against the initial table runs from kFirstInitialIndex to kLastInitialIndex, and
    // the loop index itself is returned, so 0 is what callers read as no match.
    if (text == gl_vSM[i]) return i;
  }
  return 0;
}

int FinalIndex(const std::string& text) {
  for (int i = kFirstFinalIndex; i <= kLastFinalIndex; ++i) {
    // The final table is stored from offset zero, but the returned value is shifted by
    // kFirstFinalIndex, so finals and initials occupy different ranges.
    if (text == gl_vYM[i - kFirstFinalIndex]) return i;
  }
  return 0;
}

// Index bytes of one syllable; empty when unknown.
std::string SyllableIndex(const std::string& s) {
  // A syllable starting with a, e or o has no separate initial, so the whole text must be found
  // both as an initial and as a final; it yields those two bytes or nothing.
  if (!s.empty() && (s[0] == 'a' || s[0] == 'e' || s[0] == 'o')) {
    int initial = InitialIndex(s), final = FinalIndex(s);
    if (initial && final) return {static_cast<char>(initial), static_cast<char>(final)};
    return {};
  }
  // The two-letter initial is tried before the one-letter one. For "zhong", "zh" is tried first
  // and leaves "ong" as the final; "z" is only tried if that fails. An empty s skips the loop
  // because min(2, 0) is 0.
  for (size_t length = std::min<size_t>(2, s.size()); length >= 1; --length) {
    int initial = InitialIndex(s.substr(0, length));
    if (!initial) continue;
    std::string rest = s.substr(length);
    // A bare initial is paired with kNoFinalIndex as its final byte.
    if (rest.empty()) return {static_cast<char>(initial), static_cast<char>(kNoFinalIndex)};
    if (int final = FinalIndex(rest)) return {static_cast<char>(initial), static_cast<char>(final)};
  }
  return {};
}

}  // namespace

std::string IndexOf(const std::string& pinyin) {
  std::string result;
  size_t start = 0;
  // The test uses <= so that the piece after the last apostrophe is still read. For "zhong'guo"
  // the pieces are "zhong" (0..5) and "guo" (6..9), and then start becomes 10. Empty input, a
  // doubled apostrophe or a trailing apostrophe all produce an empty piece, which empties the
  // whole result.
  while (start <= pinyin.size()) {
    size_t end = pinyin.find('\'', start);
    if (end == std::string::npos) end = pinyin.size();
    std::string piece = SyllableIndex(pinyin.substr(start, end - start));
    if (piece.empty()) return {};
    result += piece;
    start = end + 1;
  }
  return result;
}

std::string FakePinYinServices::GetPYIndex(const std::string& pinyin) {
  return IndexOf(pinyin);
}

std::string FakePinYinServices::GetPYIndex(const std::string& pinyin, std::string& syllables) {
  std::string index = IndexOf(pinyin);
  // The syllables are appended to what the caller passes in rather than replacing it, and
  // apostrophes are dropped.
  for (char c : pinyin) {
    if (c != '\'') syllables += c;
  }
  return index;
}

std::string FakePinYinServices::Get9GSplitByPinYin(const std::string& pinyin) {
  static const char* const keys = "22233344455566677778889999";
  std::string digits;
  for (char c : pinyin) {
    if (c == '\'') continue;
    // Each lowercase letter maps to the digit at its position in the table, so 'a' takes keys[0].
    // Any other character becomes a NUL byte, which keeps the output the same length as the
    // letters.
    digits += c >= 'a' && c <= 'z' ? keys[c - 'a'] : '\0';
  }
  return digits;
}

std::string FakePinYinServices::GetIndexByWord(const std::string& word) {
  static const std::map<std::string, std::string> readings = {
      {"张", "zhang"}, {"三", "san"}, {"李", "li"}, {"四", "si"},
      {"中", "zhong"}, {"国", "guo"}, {"你", "ni"}, {"好", "hao"},
  };
  std::string result;
  // The word is read in steps of three bytes, which is the size of each known character in UTF-8.
  // An unknown three-byte chunk makes the whole result empty.
  for (size_t i = 0; i < word.size(); i += 3) {
    auto it = readings.find(word.substr(i, 3));
    if (it == readings.end()) return {};
    result += IndexOf(it->second);
  }
  return result;
}

void StoreTest::SetUp() {
  // The services are installed before the database opens, and TearDown clears them only after it
  // closes, mirroring this order.
  SetPinYinServices(&services_);
  std::filesystem::create_directories(Folder());
  OpenDatabase();
}

void StoreTest::TearDown() {
  CloseDatabase();
  SetPinYinServices(nullptr);
}

void StoreTest::OpenDatabase() {
  ASSERT_EQ(SolSingleton<SqliteDBManager>::Singleton()->Init(Folder().c_str()), 1);
}

void StoreTest::CloseDatabase() {
  SolSingleton<SqliteDBManager>::Release();
}

void StoreTest::Sql(const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
  // sqlite3_free does nothing with a null pointer, so this is fine when there was no error.
  sqlite3_free(error);
  sqlite3_close(db);
}

std::vector<std::vector<std::string>> StoreTest::Rows(const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // The handle must be closed even when the open fails, so the failed connection is not leaked.
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open " << DbPath();
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  } else {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        // A NULL column comes back as a null text pointer and is recorded as the string "NULL".
        row.push_back(text ? text : "NULL");
      }
      rows.push_back(std::move(row));
    }
  }
  // The statement is finalized even when prepare failed, since finalizing a null statement does
  // nothing.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

std::string StoreTest::Scalar(const std::string& sql) {
  auto rows = Rows(sql);
  return rows.empty() || rows[0].empty() ? std::string("<none>") : rows[0][0];
}

void StartStoreManagers(const std::string& folder) {
  // SqliteDBManager is started first, and the last three managers take no folder.
  SolSingleton<SqliteDBManager>::Singleton()->Init(folder.c_str());
  SolSingleton<CWuBiCustomPhraseManager>::Singleton()->Init(folder.c_str());
  SolSingleton<CPinYinUserPhraseManager>::Singleton()->Init(folder.c_str());
  SolSingleton<CWuBiUserPhraseManager>::Singleton()->Init(folder.c_str());
  SolSingleton<CDuanYuUserPhraseManager>::Singleton()->Init(folder.c_str());
  SolSingleton<CLatelyUserPhraseManager>::Singleton()->Init(folder.c_str());
  SolSingleton<CPinYin9GUserPhraseManager>::Singleton()->Init();
  SolSingleton<CPhoneBookManager>::Singleton()->Init();
  SolSingleton<CEnglishUserPhraseManager>::Singleton()->Init();
}

void ReleaseStoreManagers() {
  SolSingleton<SqliteDBManager>::Release();
  SolSingleton<CPinYinUserPhraseManager>::Release();
  SolSingleton<CWuBiUserPhraseManager>::Release();
  SolSingleton<CWuBiCustomPhraseManager>::Release();
  SolSingleton<CDuanYuUserPhraseManager>::Release();
  SolSingleton<CLatelyUserPhraseManager>::Release();
  SolSingleton<CPinYin9GUserPhraseManager>::Release();
  SolSingleton<CPhoneBookManager>::Release();
  SolSingleton<CEnglishUserPhraseManager>::Release();
}

void SharedFileTest::SetUp() {
  StoreTest::SetUp();
  // The database is closed right after the base SetUp, so each test decides when StartEngine opens
  // it.
  CloseDatabase();
}

void SharedFileTest::TearDown() {
  // The managers are released before the base TearDown closes the database and clears the
  // services.
  ReleaseEngine();
  StoreTest::TearDown();
}

std::vector<std::filesystem::path> SharedFileTest::DamagedFiles() const {
  std::vector<std::filesystem::path> found;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(Folder())) {
    if (entry.path().filename().string().starts_with("UserData.db.damaged-")) found.push_back(entry.path());
  }
  return found;
}

void SharedFileTest::ExpectNothingOfTheFileSetAsideUntilThePathIsFollowed(FolderLockHolder& other) {
  ASSERT_TRUE(other.Hold());
  testing::internal::CaptureStderr();
  {
    // The budget is scoped so that it ends, and the captured stderr is read, before the other
    // process lets go of the lock.
    const os::WaitBudget budget(std::chrono::milliseconds(200));
    OwnedList words;
    English()->QueryData("", &words.list, false);
    EXPECT_TRUE(words.list.empty()) << words.list.size() << " rows read from the file set aside";
    English()->InsertData("during");
  }
  const std::vector<std::string> errors = LinesOf(testing::internal::GetCapturedStderr());
  // Exactly one line is expected, even though both a read and a write ran while the lock was held.
  ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
  EXPECT_TRUE(errors[0].starts_with("tavrini: cannot write " + DbPath() + ": ")) << errors[0];

  other.LetGo();
  English()->InsertData("after");
  OwnedList words;
  English()->QueryData("", &words.list, false);
  std::vector<std::string> found;
  for (const CCandNode* node : words.list) found.push_back(node->m_sWord);
  EXPECT_EQ(found, (std::vector<std::string>{"other", "after"}));
}

std::vector<std::string> SharedFileTest::LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void Overwrite(const std::filesystem::path& file, size_t offset, const std::string& bytes) {
  // Opening with both in and out keeps the file's length instead of truncating it. If the file is
  // missing, the stream fails and nothing is written.
  std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
  stream.seekp(static_cast<std::streamoff>(offset));
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Garbage(size_t size) {
  // The seed is fixed, so every call gives the same bytes; each byte keeps only the low bits of
  // its 32-bit draw.
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

namespace {

// The layer of DiskFullAtWrite. The files opened through it keep pointers to
// it and to its methods until they close, which may be after the object
// goes: both live as long as the program, and pass every call on once no
// object is alive.
DiskFullAtWrite* g_fullDisk = nullptr;
sqlite3_vfs* g_realFiles = nullptr;
sqlite3_vfs g_fullDiskFiles{};
const sqlite3_io_methods* g_realMethods = nullptr;
sqlite3_io_methods g_fullDiskMethods{};

int WriteToFullDisk(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  // Count is called only while an object is alive. With failAt 3 and every 0, writes 1, 2 and 4 go
  // through and write 3 returns SQLITE_FULL.
  if (g_fullDisk != nullptr && !g_fullDisk->Count()) return SQLITE_FULL;
  return g_realMethods->xWrite(file, data, amount, offset);
}

int OpenOnFullDisk(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  const int result = g_realFiles->xOpen(g_realFiles, name, file, flags, outFlags);
  // The file is opened through the real layer first. Files whose names lack the prefix, failed
  // opens, and opens made with no object alive keep the real methods.
  if (result != SQLITE_OK || file->pMethods == nullptr || name == nullptr || g_fullDisk == nullptr ||
      !std::string_view(name).starts_with(g_fullDisk->Prefix()))
    return result;
  // The method table is copied from the first file wrapped, with only xWrite replaced. Only files
  // sharing those same methods are switched to the copy.
  if (g_realMethods == nullptr) {
    g_realMethods = file->pMethods;
    g_fullDiskMethods = *file->pMethods;
    g_fullDiskMethods.xWrite = &WriteToFullDisk;
  }
  if (file->pMethods == g_realMethods) file->pMethods = &g_fullDiskMethods;
  return result;
}

}  // namespace

DiskFullAtWrite::DiskFullAtWrite(std::string prefix, int failAt, int every)
    : m_prefix(std::move(prefix)), m_failAt(failAt), m_every(every) {
  // The real default layer is captured once, and the copy differs from it only in name and xOpen,
  // so a later object reuses the same registration.
  if (g_realFiles == nullptr) {
    g_realFiles = sqlite3_vfs_find(nullptr);
    g_fullDiskFiles = *g_realFiles;
    g_fullDiskFiles.zName = "full-disk";
    g_fullDiskFiles.xOpen = &OpenOnFullDisk;
  }
  g_fullDisk = this;
  // Passing 1 registers the layer as the default, so connections opened from now on use it.
  sqlite3_vfs_register(&g_fullDiskFiles, 1);
}

DiskFullAtWrite::~DiskFullAtWrite() {
  // After this, files that are still open keep the copied methods, but WriteToFullDisk passes
  // every write through because g_fullDisk is null.
  sqlite3_vfs_unregister(&g_fullDiskFiles);
  g_fullDisk = nullptr;
}

namespace {

std::string g_onOpen;
std::function<void(std::string_view)> g_onStatement;

int TraceStatement(unsigned, void*, void* statement, void*) {
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  if (g_onStatement && sql != nullptr) g_onStatement(sql);
  return 0;
}

int WatchDatabase(sqlite3* database, char**, const sqlite3_api_routines*) {
  // Each connection opened while an object lives gets a statement trace. SQL is run only when
  // onOpen is not empty.
  sqlite3_trace_v2(database, SQLITE_TRACE_STMT, &TraceStatement, nullptr);
  if (!g_onOpen.empty()) sqlite3_exec(database, g_onOpen.c_str(), nullptr, nullptr, nullptr);
  return SQLITE_OK;
}

}  // namespace

WatchedDatabases::WatchedDatabases(std::string onOpen, std::function<void(std::string_view)> onStatement) {
  g_onOpen = std::move(onOpen);
  g_onStatement = std::move(onStatement);
  // Registration is process-wide and only affects connections opened afterwards; the destructor
  // cancels it before clearing the globals the hook reads.
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(&WatchDatabase));
}

WatchedDatabases::~WatchedDatabases() {
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&WatchDatabase));
  g_onStatement = nullptr;
  g_onOpen.clear();
}

FolderLockHolder::FolderLockHolder(const std::string& folder)
    : m_process([folder, lock = std::make_shared<os::FileLock>()](const std::string& request) {
        if (request == "hold") {
          *lock = os::FileLock::OnFolder(folder, os::LockMode::Exclusive, os::Clock::now());
          // The reply is "held" when the exclusive lock was taken, and otherwise the lock's own
          // problem text, which makes Hold return false.
          return std::string(lock->Held() ? "held" : lock->Problem());
        }
        // Any request other than "hold" releases the lock and answers "free".
        lock->Release();
        return std::string("free");
      }) {}

}  // namespace tavrini::test
