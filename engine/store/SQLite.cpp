// SQLite implementations of the connection, command and reader. Statements
// are bound, stepped and returned per call; the connection keeps the prepared
// statements of the few texts the user tables run, for reuse.
//
// Several processes on one home are normal (the keyboard window and
// consoles): a statement waits for the others' locks, a write that still
// fails says so on standard error, and a file that cannot serve (damaged, a
// folder, a table of ours with other columns) is set aside by exactly one of
// them, under a lock on the folder, for a fresh database that keeps the rows
// that still read; the others follow the path to it.
#include "engine/store/SQLite.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

#include "os/WaitBudget.h"

namespace {

// The settings every open applies, each as its own statement. The page size
// only takes effect on a file that holds no table yet.
constexpr const char* kOpenSettings[] = {
    "PRAGMA auto_vacuum = 0;",   "PRAGMA temp_store = MEMORY;", "PRAGMA synchronous = OFF;",
    "PRAGMA cache_size = 8000;", "PRAGMA page_size = 32768;",
};
constexpr const char* kCreateSettings[] = {
    "PRAGMA auto_vacuum = 0;",   "PRAGMA temp_store = MEMORY;", "PRAGMA synchronous = OFF;",
    "PRAGMA cache_size = 2500;", "PRAGMA page_size = 32768;",
};

// More distinct statement texts than this are prepared afresh each time.
constexpr size_t kMaxKeptStatements = 64;

SQLiteConnection* g_connection = nullptr;
// Every live connection, so a statement finds the one that may keep it.
std::vector<SQLiteConnection*> g_connections;
SQLiteCommand* g_command = nullptr;
SQLiteDataReader* g_reader = nullptr;

template <size_t N>
void RunSettings(sqlite3* handle, const char* const (&settings)[N]) {
  if (handle == nullptr) return;
  for (const char* setting : settings) sqlite3_exec(handle, setting, nullptr, nullptr, nullptr);
}

// What the C function atoi makes of `text`, without its undefined overflow.
int32_t TextToInt(const char* text) {
  errno = 0;
  long long value = std::strtoll(text, nullptr, 10);
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

bool IsDamage(int result) {
  return (result & 0xff) == SQLITE_CORRUPT || (result & 0xff) == SQLITE_NOTADB;
}

bool IsSuccess(int result) {
  return result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE;
}

// Statements other than queries change the file; their failure loses what
// the user taught. Opening or abandoning a transaction writes nothing.
bool IsWrite(const char* sql) {
  while (*sql == ' ' || *sql == '\t' || *sql == '\n' || *sql == '\r') ++sql;
  for (const char* reader : {"select", "pragma", "begin", "rollback"}) {
    if (strncasecmp(sql, reader, std::strlen(reader)) == 0) return false;
  }
  return true;
}

// A process sets a damaged database aside at most this often, so that a
// medium that damages every file cannot fill the folder.
constexpr int kMaxSetAsides = 10;
// Times a statement is run again after the file gave way to another.
constexpr int kMaxRetries = kMaxSetAsides;

// "ok", or SQLite's account of the damage in `problem` (result
// SQLITE_CORRUPT); another failure (a lock held too long) is no damage.
int QuickCheck(sqlite3* handle, std::string& problem) {
  sqlite3_stmt* statement = nullptr;
  int result = sqlite3_prepare_v2(handle, "PRAGMA quick_check;", -1, &statement, nullptr);
  if (result == SQLITE_OK) {
    result = sqlite3_step(statement);
    if (result == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      if (text != nullptr && std::strcmp(text, "ok") != 0) {
        // The account spans lines; the report is one.
        for (const char* c = text; *c != '\0'; ++c) {
          if (*c != '\n')
            problem += *c;
          else if (!problem.empty() && problem.back() != ' ')
            problem += ' ';
        }
        result = SQLITE_CORRUPT;
      } else {
        result = SQLITE_OK;
      }
    } else if (result == SQLITE_DONE) {
      result = SQLITE_OK;
    }
  }
  if (IsDamage(result) && problem.empty()) problem = sqlite3_errmsg(handle);
  sqlite3_finalize(statement);
  return result;
}

// Gives a statement back to the connection of its database, which may keep it.
void FinishStatement(sqlite3_stmt* statement) {
  if (statement == nullptr) return;
  sqlite3* handle = sqlite3_db_handle(statement);
  for (SQLiteConnection* connection : g_connections) {
    if (connection->GetSQLite3() == handle) {
      connection->ReleaseStatement(statement);
      return;
    }
  }
  sqlite3_finalize(statement);
}

}  // namespace

void ReportStoreProblem(const std::string& message) {
  const std::string line = "tavrini: " + message + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// ---------------------------------------------------------------- connection

sqlite3_stmt* SQLiteConnection::AcquireStatement(const char* sql) {
  if (m_pHandle == nullptr || sql == nullptr) return nullptr;
  auto kept = m_statements.find(sql);
  if (kept != m_statements.end() && !kept->second.inUse) {
    kept->second.inUse = true;
    return kept->second.statement;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_pHandle, sql, -1, &statement, nullptr) != SQLITE_OK || statement == nullptr) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  if (kept == m_statements.end() && m_statements.size() < kMaxKeptStatements) {
    m_statements.emplace(sql, KeptStatement{statement, true});
  }
  return statement;
}

void SQLiteConnection::ReleaseStatement(sqlite3_stmt* statement) {
  if (statement == nullptr) return;
  const char* sql = sqlite3_sql(statement);
  auto kept = sql ? m_statements.find(sql) : m_statements.end();
  if (kept == m_statements.end() || kept->second.statement != statement) {
    sqlite3_finalize(statement);
    return;
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  kept->second.inUse = false;
}

void SQLiteConnection::DropStatements() {
  for (auto& [sql, kept] : m_statements) {
    if (!kept.inUse) sqlite3_finalize(kept.statement);
  }
  m_statements.clear();
}

SQLiteConnection::SQLiteConnection() {
  g_connections.push_back(this);
}

SQLiteConnection::~SQLiteConnection() {
  g_connections.erase(std::remove(g_connections.begin(), g_connections.end(), this), g_connections.end());
  Close();
  if (g_connection == this) g_connection = nullptr;
}

int SQLiteConnection::Open(const char* host, int32_t port, const char* user, const char* password,
                           const char* path) {
  // Re-opening must not leak the database opened before.
  Close();
  m_strPath = path ? path : "";
  m_bDamaged = false;
  if (path != nullptr) OpenFile();
  m_bOpened = true;
  m_strHost = host ? host : "";
  m_strUser = user ? user : "";
  m_strPassword = password ? password : "";
  m_nPort = port;
  return 1;
}

void SQLiteConnection::ArmStatementWait() {
  m_statementDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_nBusyTimeoutMs);
}

std::chrono::steady_clock::time_point SQLiteConnection::Deadline() const {
  return tavrini::os::WaitBudget::Cap(m_statementDeadline);
}

int SQLiteConnection::WaitForLock(void* connection, int attempts) {
  auto* self = static_cast<SQLiteConnection*>(connection);
  const auto deadline = self->Deadline();
  const auto now = std::chrono::steady_clock::now();
  if (now >= deadline) return 0;
  // Short pauses: the other process holds its lock for a statement, and a
  // long sleep lets the others overtake this one again and again.
  constexpr int kPausesMs[] = {1, 2, 5, 10};
  const auto pause =
      std::chrono::milliseconds(kPausesMs[std::min<size_t>(attempts, std::size(kPausesMs) - 1)]);
  std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
  // A file set aside meanwhile is not worth the wait (its lock may be held
  // for good, see BeforeStatement), nor worth another try: SQLite would start
  // by reading it again. The statement goes to the file at the path instead.
  return self->IsFileAtPath() ? 1 : 0;
}

void SQLiteConnection::SetBusyTimeout(int milliseconds) {
  m_nBusyTimeoutMs = milliseconds;
}

void SQLiteConnection::ReportOnce(const std::string& message) {
  if (message == m_strLastReport) return;
  m_strLastReport = message;
  ReportStoreProblem(message);
}

namespace {
bool g_bWriteReportsMuted = false;
}  // namespace

void SQLiteConnection::MuteWriteReports(bool muted) {
  g_bWriteReportsMuted = muted;
}

void SQLiteConnection::ReportWriteFailure(int result, const std::string& reason) {
  // What fails after a full disk or a file that may not be written (a table
  // that could not be made, say) has been said with it.
  if (m_bCannotWrite || g_bWriteReportsMuted) return;
  const int primary = result & 0xff;
  m_bCannotWrite = primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_READONLY ||
                   primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
  ReportOnce("cannot write " + m_strPath + ": " + reason);
}

void SQLiteConnection::NoteWriteSucceeded() {
  m_strLastReport.clear();
  m_bCannotWrite = false;
}

void SQLiteConnection::CloseHandle() {
  DropStatements();
  if (m_pHandle != nullptr) sqlite3_close_v2(m_pHandle);
  m_pHandle = nullptr;
}

void SQLiteConnection::RetireHandle(bool holdsWriteLock) {
  DropStatements();
  if (!holdsWriteLock) {
    CloseHandle();
    return;
  }
  // Its pages are not read again.
  sqlite3_db_release_memory(m_pHandle);
  m_retiredHandles.push_back(m_pHandle);
  m_pHandle = nullptr;
}

void SQLiteConnection::ReleaseRetiredHandles() {
  for (sqlite3* handle : m_retiredHandles) {
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(handle);
  }
  m_retiredHandles.clear();
}

void SQLiteConnection::OpenFile() {
  ArmStatementWait();
  FolderLock lock(FolderOf(m_strPath), Deadline());
  OpenUnderLock(lock);
}

void SQLiteConnection::RemoveUnfinishedFreshFiles() const {
  // Fresh databases are made under the lock: one found while holding it was
  // left by a process that ended before it could put it in place.
  const std::string prefix = m_strPath.substr(m_strPath.rfind('/') + 1) + ".fresh-";
  std::error_code error;
  std::filesystem::directory_iterator entry(FolderOf(m_strPath), error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    if (entry->path().filename().string().starts_with(prefix)) std::filesystem::remove(entry->path(), error);
  }
}

void SQLiteConnection::SetAsideUnusableFiles() {
  for (const std::string& path : {m_strPath, m_strPath + "-journal"}) {
    const std::string what = DescribeUnusableFile(path);
    if (what.empty()) continue;
    const std::string aside = AsideName(path);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
      ReportOnce(path + " is " + what + " and cannot be moved aside: " + std::strerror(errno));
      continue;
    }
    ReportStoreProblem(path + " is damaged (" + what + "): moved aside to " + aside +
                       (path == m_strPath ? ", learning goes on in a fresh database" : ""));
  }
}

void SQLiteConnection::OpenUnderLock(const FolderLock& lock) {
  if (lock.Held()) {
    RemoveUnfinishedFreshFiles();
    SetAsideUnusableFiles();
  }
  const char* path = m_strPath.c_str();
  std::string failure;
  if (sqlite3_open(path, &m_pHandle) != SQLITE_OK) {
    failure = m_pHandle ? sqlite3_errmsg(m_pHandle) : "out of memory";
    // sqlite3_open hands out a handle even on failure; it must be closed.
    sqlite3_close_v2(m_pHandle);
    m_pHandle = nullptr;
    CreateDB(path);
  }
  if (m_pHandle == nullptr) {
    ReportOnce(std::string("cannot open ") + path + ": " + failure + "; nothing is learned");
    return;
  }
  RecordOpenFile();
  sqlite3_extended_result_codes(m_pHandle, 1);
  sqlite3_busy_handler(m_pHandle, &SQLiteConnection::WaitForLock, this);
  std::string problem;
  if (!IsDamage(QuickCheck(m_pHandle, problem)) && m_pSchema != nullptr) {
    problem = FindForeignTable(m_pHandle, *m_pSchema);
  }
  if (!problem.empty()) {
    if (!lock.Held()) {
      ReportOnce(m_strPath + " is damaged (" + problem + ") and cannot be moved aside: cannot lock " +
                 FolderOf(m_strPath) + ": " + lock.Problem());
    } else if (m_nSetAsides < kMaxSetAsides && SetAsideDamaged(problem)) {
      // The fresh database is at the path now.
      OpenUnderLock(lock);
      return;
    }
  }
  RunSettings(m_pHandle, kOpenSettings);
}

bool SQLiteConnection::SetAsideDamaged(const std::string& reason) {
  ++m_nSetAsides;
  auto fail = [&](const std::string& why) {
    ReportOnce(m_strPath + " is damaged (" + reason + ") and cannot be moved aside: " + why);
    return false;
  };
  // Writers of other processes wait while the rows are read, so that none of
  // their writes lands in the old file afterwards. A file that SQLite cannot
  // read as a database takes no write from anyone anyway.
  ArmStatementWait();
  const int begin = sqlite3_exec(m_pHandle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if ((begin & 0xff) == SQLITE_BUSY) return fail(sqlite3_errstr(begin));
  auto endRead = [&] {
    if (begin == SQLITE_OK) sqlite3_exec(m_pHandle, "ROLLBACK", nullptr, nullptr, nullptr);
  };

  const std::string fresh = m_strPath + ".fresh-" + std::to_string(getpid());
  auto removeFresh = [&] {
    std::remove(fresh.c_str());
    std::remove((fresh + "-journal").c_str());
  };
  removeFresh();
  std::string problem = "out of memory";
  int64_t rows = -1;
  sqlite3* freshHandle = nullptr;
  if (sqlite3_open_v2(fresh.c_str(), &freshHandle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
      SQLITE_OK) {
    RunSettings(freshHandle, kCreateSettings);
    rows = m_pSchema != nullptr ? CarryRows(m_pHandle, freshHandle, *m_pSchema, problem) : 0;
  } else if (freshHandle != nullptr) {
    problem = sqlite3_errmsg(freshHandle);
  }
  sqlite3_close_v2(freshHandle);
  if (rows < 0) {
    removeFresh();
    endRead();
    return fail(problem);
  }

  // The fresh database takes the place of the damaged one in one rename, so
  // that the path never lacks a database; the damaged one keeps its content
  // under a second name. Where the file system has no hard links, it is
  // renamed first.
  const std::string aside = AsideName(m_strPath);
  const std::string journal = m_strPath + "-journal";
  struct stat status {};
  // A journal left beside the fresh database would be played into it.
  if (lstat(journal.c_str(), &status) == 0) std::rename(journal.c_str(), (aside + "-journal").c_str());
  const bool linked = link(m_strPath.c_str(), aside.c_str()) == 0;
  if (!linked && std::rename(m_strPath.c_str(), aside.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    removeFresh();
    endRead();
    return fail(why);
  }
  if (std::rename(fresh.c_str(), m_strPath.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    if (linked) {
      std::remove(aside.c_str());
    } else {
      std::rename(aside.c_str(), m_strPath.c_str());
    }
    removeFresh();
    endRead();
    return fail(why);
  }
  RetireHandle(begin == SQLITE_OK);
  ReportStoreProblem(m_strPath + " is damaged (" + reason + "): moved aside to " + aside + ", " +
                     std::to_string(rows) + (rows == 1 ? " row" : " rows") + " kept in a fresh database");
  return true;
}

int SQLiteConnection::CreateDB(const char* path) {
  Close();
  if (sqlite3_open_v2(path, &m_pHandle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(m_pHandle);
    m_pHandle = nullptr;
    return 1;
  }
  sqlite3_busy_handler(m_pHandle, &SQLiteConnection::WaitForLock, this);
  RunSettings(m_pHandle, kCreateSettings);
  return 1;
}

void SQLiteConnection::RecordOpenFile() {
  struct stat status {};
  if (stat(m_strPath.c_str(), &status) == 0) {
    m_fileDevice = status.st_dev;
    m_fileInode = status.st_ino;
  }
}

bool SQLiteConnection::IsFileAtPath() const {
  struct stat status {};
  return stat(m_strPath.c_str(), &status) == 0 && status.st_dev == m_fileDevice &&
         status.st_ino == m_fileInode;
}

bool SQLiteConnection::Reopen(const std::string& damage) {
  m_bReplacing = true;
  bool changed = false;
  {
    ArmStatementWait();
    FolderLock lock(FolderOf(m_strPath), Deadline());
    const bool ours = m_pHandle != nullptr && IsFileAtPath();
    if (!lock.Held()) {
      // Tried again at the next statement.
      m_bDamaged = !damage.empty();
      m_strDamage = damage;
    } else if (ours && !damage.empty()) {
      changed = m_nSetAsides < kMaxSetAsides && SetAsideDamaged(damage);
      if (changed) OpenUnderLock(lock);
    } else if (!ours || !DescribeUnusableFile(m_strPath + "-journal").empty()) {
      // Another process has put a fresh database in place of the open one,
      // or the journal cannot be used: what stands at the path now serves.
      CloseHandle();
      OpenUnderLock(lock);
      changed = true;
    }
  }
  changed = changed && m_pHandle != nullptr;
  if (changed && m_onFreshDatabase) m_onFreshDatabase();
  m_bReplacing = false;
  return changed;
}

void SQLiteConnection::BeforeStatement(bool write) {
  if (m_bReplacing || m_strPath.empty()) return;
  if (m_pHandle == nullptr) {
    // The path may serve again (a folder set up since, space freed).
    if (write) Reopen("");
    return;
  }
  // Inside a transaction its own statements end it first.
  if (!sqlite3_get_autocommit(m_pHandle)) return;
  if (m_bDamaged) {
    m_bDamaged = false;
    Reopen(m_strDamage);
    return;
  }
  // A write to a file set aside would be lost. A read there would see old
  // rows, and worse: a writer of the new file keeps its journal under the
  // same name as the old file's, and SQLite, starting a read of the old file
  // with no write lock on it, would take that journal for one left by a crash
  // and play it into the old file, deleting it under the writer. The process
  // that set the old file aside holds a write lock on it until it ends.
  if (!IsFileAtPath()) Reopen("");
}

bool SQLiteConnection::RecoverFrom(int result) {
  if (m_bReplacing || m_pHandle == nullptr) return false;
  const bool damage = IsDamage(result);
  // Written to a file moved aside, or given up waiting for a lock on it.
  const bool moved = result == SQLITE_READONLY_DBMOVED || !IsFileAtPath();
  const bool unusable =
      ((result & 0xff) == SQLITE_IOERR || (result & 0xff) == SQLITE_CANTOPEN) &&
      (!DescribeUnusableFile(m_strPath).empty() || !DescribeUnusableFile(m_strPath + "-journal").empty());
  if (!damage && !moved && !unusable) return false;
  const std::string reason = damage ? sqlite3_errmsg(m_pHandle) : "";
  if (!sqlite3_get_autocommit(m_pHandle)) {
    // The caller rolls its transaction back; the file gives way before the
    // next statement.
    if (damage) NoteResult(result);
    return false;
  }
  return Reopen(reason);
}

void SQLiteConnection::NoteResult(int result) {
  if (!IsDamage(result) || m_pHandle == nullptr) return;
  m_bDamaged = true;
  m_strDamage = sqlite3_errmsg(m_pHandle);
}

int SQLiteConnection::Close() {
  ReleaseRetiredHandles();
  DropStatements();
  if (m_pHandle == nullptr) return 0;
  // close_v2 defers the close until a statement still held elsewhere is
  // finalized, so the handle is released in every case.
  int result = sqlite3_close_v2(m_pHandle);
  m_pHandle = nullptr;
  return result;
}

// -------------------------------------------------------------------- reader

SQLiteDataReader::~SQLiteDataReader() {
  Close();
  if (g_reader == this) g_reader = nullptr;
}

void SQLiteDataReader::SetSqliteRes(sqlite3* handle, sqlite3_stmt* statement, bool end, bool owns) {
  if (m_pStatement != nullptr && m_bOwnsStatement && m_pStatement != statement) FinishStatement(m_pStatement);
  m_pHandle = handle;
  m_pStatement = statement;
  m_bEnd = end;
  m_bOwnsStatement = owns;
  m_nColumnCount = statement ? sqlite3_column_count(statement) : 0;
}

int SQLiteDataReader::MoveNext() {
  if (m_pStatement == nullptr) return 0;
  int rc = sqlite3_step(m_pStatement);
  if (rc == SQLITE_ROW) return 1;
  if (rc != SQLITE_DONE) {
    for (SQLiteConnection* connection : g_connections) {
      if (connection->GetSQLite3() == m_pHandle) connection->NoteResult(rc);
    }
    // A failed step ends the reading; the rows read before stay with the caller.
    if (m_bOwnsStatement) FinishStatement(m_pStatement);
    m_pStatement = nullptr;
    m_nColumnCount = 0;
  }
  m_bEnd = true;
  return 1;
}

bool SQLiteDataReader::InRow(int index) const {
  return m_pStatement != nullptr && !m_bEnd && index >= 0 && index < m_nColumnCount;
}

const char* SQLiteDataReader::GetFieldValue(int index) {
  if (!InRow(index)) return nullptr;
  return reinterpret_cast<const char*>(sqlite3_column_text(m_pStatement, index));
}

int32_t SQLiteDataReader::GetIntField(int index, int32_t defaultValue) {
  if (!InRow(index) || sqlite3_column_type(m_pStatement, index) == SQLITE_NULL) return defaultValue;
  return sqlite3_column_int(m_pStatement, index);
}

float SQLiteDataReader::GetFloatField(int index, float defaultValue) {
  if (!InRow(index) || sqlite3_column_type(m_pStatement, index) == SQLITE_NULL) return defaultValue;
  return static_cast<float>(sqlite3_column_double(m_pStatement, index));
}

double SQLiteDataReader::GetDoubleField(int index, double defaultValue) {
  if (!InRow(index) || sqlite3_column_type(m_pStatement, index) == SQLITE_NULL) return defaultValue;
  return sqlite3_column_double(m_pStatement, index);
}

std::string SQLiteDataReader::GetStringField(int index, const char* defaultValue) {
  const char* text = GetFieldValue(index);
  if (text == nullptr) return defaultValue ? defaultValue : "";
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_pStatement, index)));
}

bool SQLiteDataReader::IsFieldNull(int index) {
  return !InRow(index) || sqlite3_column_type(m_pStatement, index) == SQLITE_NULL;
}

const char* SQLiteDataReader::GetFieldName(int index) {
  if (m_pStatement == nullptr || index < 0 || index >= m_nColumnCount) return nullptr;
  return sqlite3_column_name(m_pStatement, index);
}

int SQLiteDataReader::GetFieldIndex(const char* name) {
  if (m_pStatement == nullptr || name == nullptr) return -1;
  for (int i = 0; i < m_nColumnCount; ++i) {
    const char* column = sqlite3_column_name(m_pStatement, i);
    if (column != nullptr && std::strcmp(column, name) == 0) return i;
  }
  return -1;
}

const char* SQLiteDataReader::GetFieldValue(const char* name) {
  int index = GetFieldIndex(name);
  return index < 0 ? nullptr : GetFieldValue(index);
}

int32_t SQLiteDataReader::GetIntField(const char* name, int32_t defaultValue) {
  int index = GetFieldIndex(name);
  return index < 0 ? defaultValue : GetIntField(index, defaultValue);
}

float SQLiteDataReader::GetFloatField(const char* name, float defaultValue) {
  int index = GetFieldIndex(name);
  return index < 0 ? defaultValue : GetFloatField(index, defaultValue);
}

double SQLiteDataReader::GetDoubleField(const char* name, double defaultValue) {
  int index = GetFieldIndex(name);
  return index < 0 ? defaultValue : GetDoubleField(index, defaultValue);
}

std::string SQLiteDataReader::GetStringField(const char* name, const char* defaultValue) {
  int index = GetFieldIndex(name);
  return index < 0 ? std::string(defaultValue ? defaultValue : "") : GetStringField(index, defaultValue);
}

bool SQLiteDataReader::IsFieldNull(const char* name) {
  int index = GetFieldIndex(name);
  return index < 0 ? true : IsFieldNull(index);
}

int SQLiteDataReader::Close() {
  if (m_pStatement != nullptr && m_bOwnsStatement) FinishStatement(m_pStatement);
  m_pStatement = nullptr;
  m_bOwnsStatement = false;
  m_nColumnCount = 0;
  m_bEnd = true;
  return 1;
}

// ------------------------------------------------------------------- command

SQLiteCommand::~SQLiteCommand() {
  if (g_command == this) g_command = nullptr;
}

void SQLiteCommand::SetSqlConnection(ISqlConnection* connection) {
  m_pConnection = dynamic_cast<SQLiteConnection*>(connection);
}

sqlite3* SQLiteCommand::Handle() const {
  return m_pConnection ? m_pConnection->GetSQLite3() : nullptr;
}

sqlite3_stmt* SQLiteCommand::compile(const char* sql, const SqlParams& params, int* result) {
  int failure = SQLITE_MISUSE;
  auto fail = [&](sqlite3_stmt* statement) -> sqlite3_stmt* {
    if (statement != nullptr) FinishStatement(statement);
    if (result) *result = failure;
    return nullptr;
  };
  if (Handle() == nullptr || sql == nullptr) return fail(nullptr);
  sqlite3_stmt* statement = m_pConnection->AcquireStatement(sql);
  if (statement == nullptr) {
    failure = sqlite3_extended_errcode(Handle());
    return fail(nullptr);
  }
  // A count that does not match the placeholders is a fault of the caller; the
  // statement is refused rather than run with NULLs.
  if (sqlite3_bind_parameter_count(statement) != static_cast<int>(params.size())) return fail(statement);
  for (size_t i = 0; i < params.size(); ++i) {
    const SqlValue& value = params[i];
    int position = static_cast<int>(i) + 1;
    int rc = SQLITE_OK;
    switch (value.kind()) {
      case SqlValue::Kind::Null:
        rc = sqlite3_bind_null(statement, position);
        break;
      case SqlValue::Kind::Integer:
        rc = sqlite3_bind_int64(statement, position, value.integer());
        break;
      case SqlValue::Kind::Text:
        rc = sqlite3_bind_text(statement, position, value.text().data(),
                               static_cast<int>(value.text().size()), SQLITE_TRANSIENT);
        break;
    }
    if (rc != SQLITE_OK) {
      failure = rc;
      return fail(statement);
    }
  }
  if (result) *result = SQLITE_OK;
  return statement;
}

template <typename Attempt>
int SQLiteCommand::Run(const char* sql, Attempt attempt) {
  if (m_pConnection == nullptr || sql == nullptr) return SQLITE_MISUSE;
  const bool write = IsWrite(sql);
  m_pConnection->BeforeStatement(write);
  // Without a database there is nothing to say per statement: the open said it.
  if (Handle() == nullptr) return SQLITE_CANTOPEN;
  m_strError.clear();
  m_pConnection->ArmStatementWait();
  int result = attempt(Handle());
  // Again on what took the place of a damaged or moved file; each time on
  // another file, should that be set aside too meanwhile, within the
  // statement's wait.
  for (int retry = 0; retry < kMaxRetries && !IsSuccess(result) && m_pConnection->RecoverFrom(result);
       ++retry) {
    m_strError.clear();
    result = attempt(Handle());
  }
  if (write && IsSuccess(result)) m_pConnection->NoteWriteSucceeded();
  if (write && !IsSuccess(result)) {
    m_pConnection->ReportWriteFailure(result, m_strError.empty() ? sqlite3_errstr(result) : m_strError);
  }
  return result;
}

int SQLiteCommand::ExecuteNonQuery(const char* sql, bool) {
  return Run(sql,
             [&](sqlite3* handle) {
               const int result = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
               if (result != SQLITE_OK) m_strError = sqlite3_errmsg(handle);
               return result;
             }) == SQLITE_OK
             ? 1
             : 0;
}

int SQLiteCommand::ExecuteQuery(const char* sql, bool) {
  if (!ExecuteNonQuery(sql)) return 0;
  return sqlite3_changes(Handle());
}

int SQLiteCommand::StepInto(SQLiteDataReader& reader, const char* sql, const SqlParams& params,
                            bool* stepFailed) {
  bool prepared = false;
  const int result = Run(sql, [&](sqlite3* handle) {
    int rc = SQLITE_OK;
    sqlite3_stmt* statement = compile(sql, params, &rc);
    prepared = statement != nullptr;
    if (statement == nullptr) {
      m_strError = sqlite3_errmsg(handle);
      return rc;
    }
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
      reader.SetSqliteRes(handle, statement, rc == SQLITE_DONE, true);
      return SQLITE_OK;
    }
    m_strError = sqlite3_errmsg(handle);
    FinishStatement(statement);
    return rc;
  });
  if (!prepared) return 0;
  if (!IsSuccess(result) && stepFailed) *stepFailed = true;
  return 1;
}

ISqlDataReader* SQLiteCommand::ExecuteReader(const char* sql, bool) {
  return ExecuteReader(sql, SqlParams{});
}

ISqlDataReader* SQLiteCommand::ExecuteReader(const char* sql, const SqlParams& params) {
  auto* reader = new SQLiteDataReader();
  bool stepFailed = false;
  if (!StepInto(*reader, sql, params, &stepFailed) || stepFailed) {
    delete reader;
    return nullptr;
  }
  return reader;
}

int SQLiteCommand::ExecuteReader(ISqlDataReader* reader, const char* sql, bool) {
  return ExecuteReader(reader, sql, SqlParams{});
}

int SQLiteCommand::ExecuteReader(ISqlDataReader* reader, const char* sql, const SqlParams& params) {
  auto* target = dynamic_cast<SQLiteDataReader*>(reader);
  if (target == nullptr) return 0;
  return StepInto(*target, sql, params, nullptr);
}

int32_t SQLiteCommand::ExecuteScalar(const char* sql, int32_t defaultValue, bool) {
  return ExecuteScalar(sql, SqlParams{}, defaultValue);
}

int32_t SQLiteCommand::ExecuteScalar(const char* sql, const SqlParams& params, int32_t defaultValue) {
  SQLiteDataReader reader;
  if (!StepInto(reader, sql, params, nullptr)) return defaultValue;
  const char* text = reader.Read() ? nullptr : reader.GetFieldValue(0);
  return text ? TextToInt(text) : defaultValue;
}

int SQLiteCommand::ExecuteNonQuery(const char* sql, const SqlParams& params) {
  return Run(sql,
             [&](sqlite3* handle) {
               int rc = SQLITE_OK;
               sqlite3_stmt* statement = compile(sql, params, &rc);
               if (statement == nullptr) {
                 m_strError = sqlite3_errmsg(handle);
                 return rc;
               }
               while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
               }
               if (rc != SQLITE_DONE) m_strError = sqlite3_errmsg(handle);
               FinishStatement(statement);
               return rc == SQLITE_DONE ? SQLITE_OK : rc;
             }) == SQLITE_OK
             ? 1
             : 0;
}

int SQLiteCommand::ExecuteBegin() {
  return ExecuteNonQuery("BEGIN");
}

int SQLiteCommand::ExecuteEnd() {
  return ExecuteNonQuery("COMMIT");
}

int SQLiteCommand::ExecuteRollback() {
  // A failed statement may have ended the transaction already (a full disk,
  // damage); there is nothing left to take back then.
  sqlite3* handle = Handle();
  if (handle != nullptr && sqlite3_get_autocommit(handle)) return 1;
  return ExecuteNonQuery("ROLLBACK");
}

int64_t SQLiteCommand::GetLastInsertRowId() {
  sqlite3* handle = Handle();
  return handle ? sqlite3_last_insert_rowid(handle) : 0;
}

// ------------------------------------------------------------ shared objects

ISqlConnection* GetStaticSQLiteConnection() {
  if (g_connection == nullptr) g_connection = new SQLiteConnection();
  return g_connection;
}

ISqlCommand* GetStaticSQLiteCommand() {
  if (g_command == nullptr) g_command = new SQLiteCommand();
  return g_command;
}

ISqlDataReader* GetStaticSQLiteDataReader() {
  if (g_reader == nullptr) g_reader = new SQLiteDataReader();
  return g_reader;
}
