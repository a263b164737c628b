// SQLite implementations of the connection, command and reader. Statements
// are bound, stepped and returned per call; the connection keeps the prepared
// statements of the few texts the user tables run, for reuse.
//
// Several processes on one home are normal (the keyboard window and
// consoles): a statement waits for the others' locks within its budget, a
// write that still fails says so on standard error, and what happens to a
// file that cannot serve is the guard's (FileGuard.cpp).
#include "engine/store/SQLite.h"

#include <strings.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "engine/store/SqlResults.h"
#include "os/HeldLines.h"
#include "os/WriteOutcomes.h"

namespace {

// More distinct statement texts than this are prepared afresh each time.
constexpr size_t kMaxKeptStatements = 64;

SQLiteConnection* g_connection = nullptr;
// Every live connection, so a statement finds the one that may keep it.
std::vector<SQLiteConnection*> g_connections;
SQLiteCommand* g_command = nullptr;
SQLiteDataReader* g_reader = nullptr;
bool g_bWriteReportsMuted = false;

// What the C function atoi makes of `text`, without its undefined overflow.
int32_t TextToInt(const char* text) {
  errno = 0;
  long long value = std::strtoll(text, nullptr, 10);
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

bool IsSuccess(int result) {
  return result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE;
}

// Statements other than queries change the file; their failure loses what
// the user taught. Opening or abandoning a transaction writes nothing, but
// one opened for writing takes the write lock as a write does.
bool StartsWithWord(const char* sql, std::initializer_list<const char*> words) {
  while (*sql == ' ' || *sql == '\t' || *sql == '\n' || *sql == '\r') ++sql;
  for (const char* word : words) {
    if (strncasecmp(sql, word, std::strlen(word)) == 0) return true;
  }
  return false;
}

bool IsWrite(const char* sql) {
  return !StartsWithWord(sql, {"select", "pragma", "begin", "rollback"}) ||
         StartsWithWord(sql, {"begin immediate", "begin exclusive"});
}

// Times a statement is run again after the file gave way to another (each
// time another file, should that be set aside too meanwhile).
constexpr int kMaxRetries = 10;

// Gives a statement back to the connection of its database, which may keep it.
void FinishStatement(sqlite3_stmt* statement) noexcept {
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

// A statement in hand, given back however the scope ends.
struct StatementFinisher {
  void operator()(sqlite3_stmt* statement) const noexcept { FinishStatement(statement); }
};
using HeldStatement = std::unique_ptr<sqlite3_stmt, StatementFinisher>;

}  // namespace

// ---------------------------------------------------------------- connection

sqlite3_stmt* SQLiteConnection::AcquireStatement(const char* sql) {
  sqlite3* handle = GetSQLite3();
  if (handle == nullptr || sql == nullptr) return nullptr;
  auto kept = m_statements.find(std::string_view(sql));
  if (kept != m_statements.end() && !kept->second.inUse) {
    kept->second.inUse = true;
    return kept->second.statement;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK || statement == nullptr) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  if (kept == m_statements.end() && m_statements.size() < kMaxKeptStatements) {
    try {
      m_statements.emplace(sql, KeptStatement{statement, true});
    } catch (const std::bad_alloc&) {
      // Not kept: it serves this once and is finalized when given back.
    }
  }
  return statement;
}

void SQLiteConnection::ReleaseStatement(sqlite3_stmt* statement) noexcept {
  if (statement == nullptr) return;
  const char* sql = sqlite3_sql(statement);
  auto kept = sql ? m_statements.find(std::string_view(sql)) : m_statements.end();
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
  m_guard.Open(path ? path : "");
  m_bOpened = true;
  m_strHost = host ? host : "";
  m_strUser = user ? user : "";
  m_strPassword = password ? password : "";
  m_nPort = port;
  return 1;
}

int SQLiteConnection::Close() {
  m_guard.Close();
  return 0;
}

void SQLiteConnection::MuteWriteReports(bool muted) {
  g_bWriteReportsMuted = muted;
}

bool SQLiteConnection::ReportsMuted() const {
  return g_bWriteReportsMuted;
}

void SQLiteConnection::FailWrite(const WriteProblem& problem) {
  // Whoever refused the write, its keeper learns its fate and why.
  switch (problem.fate) {
    case WriteFate::None:
      assert(!"a write that failed has a problem");
      return;
    case WriteFate::Told:
      // What refused it (a write of the tables' making that failed) noted
      // its fate and told its line already.
      return;
    case WriteFate::HeldBack:
      tavrini::os::WriteOutcomes::NoteHeldBack();
      break;
    case WriteFate::Failed:
      tavrini::os::WriteOutcomes::NoteFailed();
      break;
    case WriteFate::Lost:
      tavrini::os::WriteOutcomes::NoteLost();
      break;
  }
  if (ReportsMuted()) return;
  const std::string message = "cannot write " + GetPath() + ": " + problem.reason;
  // Whoever keeps the write says it, with what becomes of it, and needs the
  // reason of every failure to name the one that holds when it gives up.
  if (tavrini::os::WriteOutcomes::Counting()) {
    tavrini::os::WriteOutcomes::Tell(message);
    return;
  }
  // Nobody keeps it (a contact import, which reports its failure to its
  // caller): it is not tried again.
  SayOnce(message + "; it is not written");
}

void SQLiteConnection::SayOnce(const std::string& line) {
  if (m_toldWriteFailures.insert(line).second) tavrini::os::HeldLines::Say(line);
}

void SQLiteConnection::NoteWriteSucceeded() {
  m_guard.NoteWriteSucceeded();
  m_toldWriteFailures.clear();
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
      if (connection->GetSQLite3() == m_pHandle) connection->Guard().NoteResult(rc);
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
  DatabaseFileGuard& guard = m_pConnection->Guard();
  bool fated = false;
  const auto fail = [&](const WriteProblem& problem) {
    m_pConnection->FailWrite(problem);
    fated = true;
  };
  const int result = [&] {
    // A transaction's statements run as they are (see BeforeStatement): what
    // a write needs before it is had at its opening.
    const DatabaseFileGuard::Admission admission =
        guard.BeforeStatement(write || StartsWithWord(sql, {"begin"}));
    if (!admission.run) {
      // Refused rather than run on a file set aside: a read finds no rows.
      if (write) fail(admission.refusal);
      return SQLITE_BUSY;
    }
    if (Handle() == nullptr) {
      // No database could be opened; the guard opens the path again before the
      // next write, so the write may go in later unless the cause lasts.
      if (write) fail(guard.OpenProblem());
      return SQLITE_CANTOPEN;
    }
    m_strError.clear();
    guard.ArmWait();
    int result = attempt(Handle());
    // Again on what took the place of a damaged or moved file, within the
    // statement's wait.
    for (int retry = 0; retry < kMaxRetries && !IsSuccess(result) && guard.RecoverFrom(result); ++retry) {
      m_strError.clear();
      result = attempt(Handle());
    }
    if (IsSuccess(result)) {
      // Written to the file only outside a transaction, or by its commit; a
      // write inside one may still fail at the commit (the file held, the disk
      // full), and then nothing of it was written.
      if (write && Handle() != nullptr && sqlite3_get_autocommit(Handle())) {
        m_pConnection->NoteWriteSucceeded();
        guard.NoteWriteHadLock();
        tavrini::os::WriteOutcomes::NoteWritten();
      }
      return result;
    }
    // The failure is judged once, its fate and reason together.
    const WriteProblem problem = guard.ProblemOf(result, m_strError);
    if (!write) {
      guard.NoteReadFailure(problem.reason);
      return result;
    }
    fail(problem);
    return result;
  }();
  // Every write that did not reach the file has a fate and a line, whoever
  // refused it: a pick that noted nothing would be taken for one with
  // nothing to write, and dropped without a word.
  assert(!write || IsSuccess(result) || fated);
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
    HeldStatement statement(compile(sql, params, &rc));
    prepared = statement != nullptr;
    if (statement == nullptr) {
      m_strError = sqlite3_errmsg(handle);
      return rc;
    }
    rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
      reader.SetSqliteRes(handle, statement.release(), rc == SQLITE_DONE, true);
      return SQLITE_OK;
    }
    m_strError = sqlite3_errmsg(handle);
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
  auto reader = std::make_unique<SQLiteDataReader>();
  bool stepFailed = false;
  if (!StepInto(*reader, sql, params, &stepFailed) || stepFailed) return nullptr;
  return reader.release();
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
               const HeldStatement statement(compile(sql, params, &rc));
               if (statement == nullptr) {
                 m_strError = sqlite3_errmsg(handle);
                 return rc;
               }
               while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
               }
               if (rc != SQLITE_DONE) m_strError = sqlite3_errmsg(handle);
               return rc == SQLITE_DONE ? SQLITE_OK : rc;
             }) == SQLITE_OK
             ? 1
             : 0;
}

int SQLiteCommand::ExecuteQuery(const char* sql, const SqlParams& params) {
  if (!ExecuteNonQuery(sql, params)) return 0;
  return sqlite3_changes(Handle());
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

int64_t SQLiteCommand::GetChanges() {
  sqlite3* handle = Handle();
  return handle ? sqlite3_changes64(handle) : 0;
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
