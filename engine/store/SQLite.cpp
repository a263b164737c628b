// SQLite implementations of the connection, command and reader. Statements
// are bound, stepped and returned per call; the connection keeps the prepared
// statements of the few texts the user tables run, for reuse.
#include "engine/store/SQLite.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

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
  if (path != nullptr) {
    if (sqlite3_open(path, &m_pHandle) != SQLITE_OK) {
      // sqlite3_open hands out a handle even on failure; it must be closed.
      sqlite3_close_v2(m_pHandle);
      m_pHandle = nullptr;
      CreateDB(path);
    }
  }
  RunSettings(m_pHandle, kOpenSettings);
  m_bOpened = true;
  m_strHost = host ? host : "";
  m_strUser = user ? user : "";
  m_strPassword = password ? password : "";
  m_strPath = path ? path : "";
  m_nPort = port;
  return 1;
}

int SQLiteConnection::CreateDB(const char* path) {
  Close();
  if (sqlite3_open_v2(path, &m_pHandle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(m_pHandle);
    m_pHandle = nullptr;
    return 1;
  }
  RunSettings(m_pHandle, kCreateSettings);
  return 1;
}

int SQLiteConnection::Close() {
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

sqlite3_stmt* SQLiteCommand::compile(const char* sql, const SqlParams& params) {
  if (Handle() == nullptr || sql == nullptr) return nullptr;
  sqlite3_stmt* statement = m_pConnection->AcquireStatement(sql);
  if (statement == nullptr) return nullptr;
  // A count that does not match the placeholders is a fault of the caller; the
  // statement is refused rather than run with NULLs.
  if (sqlite3_bind_parameter_count(statement) != static_cast<int>(params.size())) {
    FinishStatement(statement);
    return nullptr;
  }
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
      FinishStatement(statement);
      return nullptr;
    }
  }
  return statement;
}

int SQLiteCommand::ExecuteNonQuery(const char* sql, bool) {
  sqlite3* handle = Handle();
  if (handle == nullptr || sql == nullptr) return 0;
  return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 1 : 0;
}

int SQLiteCommand::ExecuteQuery(const char* sql, bool) {
  if (!ExecuteNonQuery(sql)) return 0;
  return sqlite3_changes(Handle());
}

int SQLiteCommand::StepInto(SQLiteDataReader& reader, const char* sql, const SqlParams& params,
                            bool* stepFailed) {
  sqlite3_stmt* statement = compile(sql, params);
  if (statement == nullptr) return 0;
  int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
    reader.SetSqliteRes(Handle(), statement, rc == SQLITE_DONE, true);
  } else {
    FinishStatement(statement);
    if (stepFailed) *stepFailed = true;
  }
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
  sqlite3_stmt* statement = compile(sql, params);
  if (statement == nullptr) return 0;
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
  }
  FinishStatement(statement);
  return rc == SQLITE_DONE ? 1 : 0;
}

int SQLiteCommand::ExecuteBegin() {
  return ExecuteNonQuery("BEGIN");
}

int SQLiteCommand::ExecuteEnd() {
  return ExecuteNonQuery("COMMIT");
}

int SQLiteCommand::ExecuteRollback() {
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
