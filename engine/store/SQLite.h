// SQLite implementations of the database interfaces, and the process-wide
// connection, command and reader that every user table shares.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/store/DamagedFile.h"
#include "engine/store/SqlInterfaces.h"

// Every line the store prints on standard error goes through here, as
// "tavrini: MESSAGE".
void ReportStoreProblem(const std::string& message);

class SQLiteConnection : public ISqlConnection {
 public:
  SQLiteConnection();
  ~SQLiteConnection() override;
  SQLiteConnection(const SQLiteConnection&) = delete;
  SQLiteConnection& operator=(const SQLiteConnection&) = delete;

  // How long a statement waits for a lock that another connection (another
  // process on the same home) holds before it fails, when no WaitBudget of
  // the thread (tavrini::os::WaitBudget) ends its wait sooner.
  static constexpr int kBusyTimeoutMs = 5000;

  // Opens (creating when missing) the file at `path`, closing any database open
  // before, and applies the engine's settings. What cannot serve as the
  // database is set aside (see SetAsideDamaged) and a fresh one made in its
  // place. Always 1; GetSQLite3 tells whether a database is open.
  int Open(const char* host, int32_t port, const char* user, const char* password, const char* path) override;
  int Close() override;
  void DeleteThis() override { delete this; }

  // Fallback open with explicit read-write and create flags.
  int CreateDB(const char* path);
  sqlite3* GetSQLite3() const { return m_pHandle; }
  const std::string& GetPath() const { return m_strPath; }

  // How long each statement waits for another process's lock (at most, with
  // a WaitBudget alive, what is left of that).
  void SetBusyTimeout(int milliseconds);
  // Starts the wait of a statement about to run.
  void ArmStatementWait();
  // The tables of the database: checked at every open, and made in a fresh
  // database, with the rows that still read of the one it replaces.
  void SetSchema(const UserSchema* schema) { m_pSchema = schema; }
  // Called after a fresh database took the place of the open one, so that the
  // tables are made in it.
  void SetOnFreshDatabase(std::function<void()> callback) { m_onFreshDatabase = std::move(callback); }

  // Called by the command before each statement: replaces a database found
  // damaged since, follows the path when the open file is no longer there
  // (another process has set it aside), and before a write opens the path
  // again when no database is open.
  void BeforeStatement(bool write);
  // Called with the result of a failed statement. Damage (malformed, not a
  // database) sets the file aside for a fresh database; a file moved aside
  // under the connection, or a journal that is no file, is followed or set
  // aside. True when the statement may be run again on what is open now.
  bool RecoverFrom(int result);
  // Damage seen where no statement can be run again (a step of a read in
  // progress): the database is replaced before the next statement.
  void NoteResult(int result);
  // One line on standard error for a write that failed, with SQLite's
  // reason. Until a write succeeds again, the same line is not printed twice,
  // and after a lasting failure (a full disk, a file that may not be written)
  // no other write failure is printed: the store says once that it cannot
  // write, not once per table or statement.
  void ReportWriteFailure(int result, const std::string& reason);
  void NoteWriteSucceeded();
  // While muted, failures to write are not reported: a start whose installer
  // has already said that the home cannot be written says nothing more.
  static void MuteWriteReports(bool muted);

  // A prepared statement for `sql`, reused from earlier calls when one is free
  // (the nine-key pad runs the same lookups once per reading on every key, and
  // parsing them each time cost more than running them); null on failure.
  // Every statement handed out goes back through ReleaseStatement.
  sqlite3_stmt* AcquireStatement(const char* sql);
  // Resets a kept statement for its next use; finalizes any other.
  void ReleaseStatement(sqlite3_stmt* statement);

 private:
  struct KeptStatement {
    sqlite3_stmt* statement = nullptr;
    bool inUse = false;
  };
  // Finalizes the kept statements; one still in use is no longer kept and is
  // finalized when its user releases it.
  void DropStatements();
  void CloseHandle();
  // The handle of a file just set aside is kept with its write lock until the
  // connection closes (without one it is only closed); see BeforeStatement.
  void RetireHandle(bool holdsWriteLock);
  void ReleaseRetiredHandles();
  // Busy handler: waits a little more unless the statement's deadline passed.
  static int WaitForLock(void* connection, int attempts);
  std::chrono::steady_clock::time_point Deadline() const;
  // Prints `message` unless it is the last line printed and no write has
  // succeeded since.
  void ReportOnce(const std::string& message);
  // Opens m_strPath under the lock on its folder.
  void OpenFile();
  // Opens m_strPath. With `lock` held, what stands at the path or its journal
  // that is no file, and a database that is damaged or holds a table of ours
  // with other columns, are set aside first.
  void OpenUnderLock(const FolderLock& lock);
  void SetAsideUnusableFiles();
  void RemoveUnfinishedFreshFiles() const;
  // Under the lock, with the damaged database open: reads its rows into a
  // fresh database, which takes its place at the path by rename while the
  // old file keeps its content at "<path>.damaged-TIME". Other processes are
  // kept from writing into the old file meanwhile; their writes then fail as
  // written to a moved file, and they follow. False when it could not be done.
  bool SetAsideDamaged(const std::string& reason);
  // Under the lock: sets the open file aside when `damage` is given and it is
  // still the file at the path (else another process has done it already), or
  // opens whatever is at the path now. True when another database is open
  // after it.
  bool Reopen(const std::string& damage);
  // True while the file at m_strPath is the one open.
  bool IsFileAtPath() const;
  void RecordOpenFile();

  std::unordered_map<std::string, KeptStatement> m_statements;
  std::function<void()> m_onFreshDatabase;
  const UserSchema* m_pSchema = nullptr;
  int m_nBusyTimeoutMs = kBusyTimeoutMs;
  std::chrono::steady_clock::time_point m_statementDeadline;
  std::vector<sqlite3*> m_retiredHandles;
  // The open file, to tell when another process has moved it aside.
  dev_t m_fileDevice = 0;
  ino_t m_fileInode = 0;
  bool m_bDamaged = false;
  std::string m_strDamage;
  bool m_bReplacing = false;
  // Damaged databases this process tried to set aside.
  int m_nSetAsides = 0;
  std::string m_strLastReport;
  bool m_bCannotWrite = false;
  sqlite3* m_pHandle = nullptr;
  bool m_bOpened = false;
  std::string m_strHost;
  int32_t m_nPort = 0;
  std::string m_strUser;
  std::string m_strPassword;
  std::string m_strPath;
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
  ISqlDataReader* ExecuteReader(const char* sql, const SqlParams& params) override;
  int ExecuteReader(ISqlDataReader* reader, const char* sql, const SqlParams& params) override;
  int32_t ExecuteScalar(const char* sql, const SqlParams& params, int32_t defaultValue) override;
  int ExecuteRollback() override;
  int64_t GetLastInsertRowId() override;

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
