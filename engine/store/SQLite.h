// SQLite implementations of the database interfaces, and the process-wide
// connection, command and reader that every user table shares.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/store/DamagedFile.h"
#include "engine/store/FileGuard.h"
#include "engine/store/SqlInterfaces.h"
#include "engine/store/SqlResults.h"

// The connection to "UserData.db": the handle (which its guard opens,
// watches and replaces), the prepared statements kept for reuse, and the
// lines that say a write failed. Every wait for another process ends by
// the thread's tavrini::os::WaitBudget, else after
// DatabaseFileGuard::kBusyTimeoutMs per statement.
class SQLiteConnection : public ISqlConnection, private DatabaseFileGuard::Client {
 public:
  SQLiteConnection();
  ~SQLiteConnection() override;
  SQLiteConnection(const SQLiteConnection&) = delete;
  SQLiteConnection& operator=(const SQLiteConnection&) = delete;

  // Opens (creating when missing) the file at `path`, closing any database open
  // before, and applies the engine's settings. What cannot serve as the
  // database is set aside (see DatabaseFileGuard) and a fresh one made in its
  // place. Always 1; GetSQLite3 tells whether a database is open.
  int Open(const char* host, int32_t port, const char* user, const char* password, const char* path) override;
  int Close() override;
  void DeleteThis() override { delete this; }

  sqlite3* GetSQLite3() const { return m_guard.Handle(); }
  const std::string& GetPath() const { return m_guard.Path(); }
  DatabaseFileGuard& Guard() { return m_guard; }
  bool ChecksPending() const { return m_guard.ChecksPending(); }

  // How long each statement waits for another process's lock (at most, with
  // a WaitBudget alive, what is left of that).
  void SetBusyTimeout(int milliseconds) { m_guard.SetBusyTimeout(milliseconds); }
  void SetSchema(const UserSchema* schema) { m_guard.SetSchema(schema); }
  void SetOnFreshDatabase(std::function<WriteProblem()> callback) {
    m_guard.SetOnFreshDatabase(std::move(callback));
  }

  // A write that did not reach the file: its fate noted in the thread's
  // tavrini::os::WriteOutcomes, and one line naming the file and the
  // problem's reason (never empty), told to whoever keeps the write
  // (tavrini::os::WriteOutcomes::Tell), which says what becomes of it, else
  // printed with what becomes of it (it is not written) on standard error,
  // each reason once until a write reaches the file again. Every write that
  // fails or is refused goes through here; one whose problem was Told (by
  // what refused it) is not noted or told again.
  void FailWrite(const WriteProblem& problem);
  void NoteWriteSucceeded();
  // Says `line` about a write that nobody keeps, which says what becomes of
  // it, once until a write reaches the file again.
  void SayOnce(const std::string& line);
  // While muted, failures to write or to open the database are not reported:
  // a start whose installer has already said that the home cannot be
  // written, or that could not make the user folder, says nothing more.
  static void MuteWriteReports(bool muted);

  // A prepared statement for `sql`, reused from earlier calls when one is free
  // (the nine-key pad runs the same lookups once per reading on every key, and
  // parsing them each time cost more than running them); null on failure.
  // Every statement handed out goes back through ReleaseStatement.
  sqlite3_stmt* AcquireStatement(const char* sql);
  // Resets a kept statement for its next use; finalizes any other. Needs no
  // memory: a statement given back while an exception unwinds (memory that
  // ran out) is never lost, which would keep the connection from closing.
  void ReleaseStatement(sqlite3_stmt* statement) noexcept;

 private:
  struct KeptStatement {
    sqlite3_stmt* statement = nullptr;
    bool inUse = false;
  };
  // Looks statements up by their text as it stands, without a copy.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  // Finalizes the kept statements; one still in use is no longer kept and is
  // finalized when its user releases it.
  void DropStatements() override;
  bool ReportsMuted() const override;

  std::unordered_map<std::string, KeptStatement, TextHash, std::equal_to<>> m_statements;
  // The write failures printed since a write last reached the file.
  std::set<std::string> m_toldWriteFailures;
  DatabaseFileGuard m_guard{*this};
  bool m_bOpened = false;
  std::string m_strHost;
  int32_t m_nPort = 0;
  std::string m_strUser;
  std::string m_strPassword;
};

class SQLiteDataReader : public ISqlDataReader {
 public:
  SQLiteDataReader() = default;
  ~SQLiteDataReader() override;
  SQLiteDataReader(const SQLiteDataReader&) = delete;
  SQLiteDataReader& operator=(const SQLiteDataReader&) = delete;

  bool Read() override { return m_bEnd; }
  int MoveNext() override;
  const char* GetFieldValue(int index) override;
  const char* GetFieldValue(const char* name) override;
  int32_t GetIntField(int index, int32_t defaultValue) override;
  int32_t GetIntField(const char* name, int32_t defaultValue) override;
  float GetFloatField(int index, float defaultValue) override;
  float GetFloatField(const char* name, float defaultValue) override;
  double GetDoubleField(int index, double defaultValue) override;
  double GetDoubleField(const char* name, double defaultValue) override;
  std::string GetStringField(int index, const char* defaultValue) override;
  std::string GetStringField(const char* name, const char* defaultValue) override;
  int GetBinaryField(int, unsigned char*, uint32_t, int32_t) override { return 0; }
  int GetBinaryField(const char*, unsigned char*, uint32_t, int32_t) override { return 0; }
  bool IsFieldNull(int index) override;
  bool IsFieldNull(const char* name) override;
  const char* GetFieldName(int index) override;
  int GetFieldIndex(const char* name) override;
  int GetFieldCount() override { return m_nColumnCount; }
  int GetRowCount() override { return 0; }
  int Close() override;
  void DeleteThis() override { delete this; }

  // Rebinds the reader to `statement`. An owned statement that the reader still
  // holds is finalized first, so a forgotten Close cannot leak it.
  void SetSqliteRes(sqlite3* handle, sqlite3_stmt* statement, bool end, bool owns);

 private:
  bool InRow(int index) const;

  sqlite3* m_pHandle = nullptr;
  sqlite3_stmt* m_pStatement = nullptr;
  bool m_bEnd = true;
  bool m_bOwnsStatement = false;
  int32_t m_nColumnCount = 0;
};

class SQLiteCommand : public ISqlCommand {
 public:
  SQLiteCommand() = default;
  ~SQLiteCommand() override;
  SQLiteCommand(const SQLiteCommand&) = delete;
  SQLiteCommand& operator=(const SQLiteCommand&) = delete;

  void AddIntInputParameter(const char*, int32_t) override {}
  void AddShortInputParameter(const char*, int16_t) override {}
  void AddByteInputParameter(const char*, uint8_t) override {}
  void AddStringInputParameter(const char*, const char*) override {}
  void AddBinaryInputParameter(const char*, const void*, int32_t) override {}
  void AddIntOutputParameter(const char*) override {}
  int32_t GetIntParameterValue(const char*) override { return 0; }
  void ClearParameter() override {}
  int ExecuteNonQuery(const char* sql, bool flag = false) override;
  int ExecuteQuery(const char* sql, bool flag = false) override;
  ISqlDataReader* ExecuteReader(const char* sql, bool flag = false) override;
  int ExecuteReader(ISqlDataReader* reader, const char* sql, bool flag = false) override;
  int32_t ExecuteScalar(const char* sql, int32_t defaultValue, bool flag = false) override;
  void SetSqlConnection(ISqlConnection* connection) override;
  int ExecuteBegin() override;
  int ExecuteEnd() override;
  void DeleteThis() override { delete this; }

  int ExecuteNonQuery(const char* sql, const SqlParams& params) override;
  int ExecuteQuery(const char* sql, const SqlParams& params) override;
  ISqlDataReader* ExecuteReader(const char* sql, const SqlParams& params) override;
  int ExecuteReader(ISqlDataReader* reader, const char* sql, const SqlParams& params) override;
  int32_t ExecuteScalar(const char* sql, const SqlParams& params, int32_t defaultValue) override;
  int ExecuteRollback() override;
  int64_t GetLastInsertRowId() override;
  int64_t GetChanges() override;

  // Prepares the first statement of `sql` and binds `params`; null on failure,
  // with SQLite's result in `result` when given.
  sqlite3_stmt* compile(const char* sql, const SqlParams& params, int* result = nullptr);

 private:
  // The open database, asked of the connection each time, so that a command
  // never runs on a handle that the connection has closed.
  sqlite3* Handle() const;
  // Runs `attempt` on the database (it returns SQLITE_OK or the failing
  // result): once more on a fresh database when the file was found damaged,
  // and a write that still fails is reported. Returns the last result.
  template <typename Attempt>
  int Run(const char* sql, Attempt attempt);
  // Prepares, binds and steps once into `reader`; 0 when nothing could be
  // prepared, else 1 (the reader is left untouched when the first step fails).
  int StepInto(SQLiteDataReader& reader, const char* sql, const SqlParams& params, bool* stepFailed);

  SQLiteConnection* m_pConnection = nullptr;
  // SQLite's message for the last failure, taken before the statement is reset.
  std::string m_strError;
};

// The process-wide objects, created on first call. Once an object is deleted
// the next call creates a fresh one, so a deleted object is never handed out.
ISqlConnection* GetStaticSQLiteConnection();
ISqlCommand* GetStaticSQLiteCommand();
ISqlDataReader* GetStaticSQLiteDataReader();
