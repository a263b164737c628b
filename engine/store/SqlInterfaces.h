// The database interfaces that the user tables program against: a connection,
// a command that runs statements, and a reader that walks result rows. Values
// never go into statement text; statements carry "?" placeholders and the
// values travel beside them as a list of SqlValue.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One value bound to a "?" placeholder: NULL, an integer or a text.
class SqlValue {
 public:
  enum class Kind { Null, Integer, Text };

  SqlValue() = default;
  SqlValue(int32_t value) : m_kind(Kind::Integer), m_integer(value) {}
  SqlValue(int64_t value) : m_kind(Kind::Integer), m_integer(value) {}
  SqlValue(std::string value) : m_kind(Kind::Text), m_text(std::move(value)) {}
  SqlValue(const char* value) : m_kind(value ? Kind::Text : Kind::Null), m_text(value ? value : "") {}

  Kind kind() const { return m_kind; }
  int64_t integer() const { return m_integer; }
  const std::string& text() const { return m_text; }

 private:
  Kind m_kind = Kind::Null;
  int64_t m_integer = 0;
  std::string m_text;
};

using SqlParams = std::vector<SqlValue>;

class ISqlDataReader;

class ISqlConnection {
 public:
  virtual ~ISqlConnection() = default;
  virtual int Open(const char* host, int32_t port, const char* user, const char* password,
                   const char* path) = 0;
  virtual int Close() = 0;
  virtual void DeleteThis() = 0;
};

// The trailing flag of the Execute operations has no effect; callers pass false.
class ISqlCommand {
 public:
  virtual ~ISqlCommand() = default;
  // Named parameters are not used by the engine (values are bound positionally
  // through SqlParams); these accept and ignore them.
  virtual void AddIntInputParameter(const char* name, int32_t value) = 0;
  virtual void AddShortInputParameter(const char* name, int16_t value) = 0;
  virtual void AddByteInputParameter(const char* name, uint8_t value) = 0;
  virtual void AddStringInputParameter(const char* name, const char* value) = 0;
  virtual void AddBinaryInputParameter(const char* name, const void* value, int32_t length) = 0;
  virtual void AddIntOutputParameter(const char* name) = 0;
  virtual int32_t GetIntParameterValue(const char* name) = 0;
  virtual void ClearParameter() = 0;
  // Runs SQL text without values (it may hold several statements); 1 on success, 0 on failure.
  virtual int ExecuteNonQuery(const char* sql, bool flag = false) = 0;
  // As ExecuteNonQuery; on success the number of rows the last change touched, else 0.
  virtual int ExecuteQuery(const char* sql, bool flag = false) = 0;
  // A new reader on the first row (or at the end); null when the statement
  // fails. The caller releases it with DeleteThis.
  virtual ISqlDataReader* ExecuteReader(const char* sql, bool flag = false) = 0;
  // Binds `reader` to the statement; 0 when no statement could be prepared.
  virtual int ExecuteReader(ISqlDataReader* reader, const char* sql, bool flag = false) = 0;
  // First column of the first row as an integer; `defaultValue` when there is none or it is NULL.
  virtual int32_t ExecuteScalar(const char* sql, int32_t defaultValue, bool flag = false) = 0;
  virtual void SetSqlConnection(ISqlConnection* connection) = 0;
  // "BEGIN" and "COMMIT"; 1 on success, 0 on failure or with no database.
  virtual int ExecuteBegin() = 0;
  virtual int ExecuteEnd() = 0;
  virtual void DeleteThis() = 0;

  // The same operations for one statement with "?" placeholders and their
  // values, in order. The number of values must match the placeholders.
  virtual int ExecuteNonQuery(const char* sql, const SqlParams& params) = 0;
  // As ExecuteNonQuery; on success the number of rows the statement changed, else 0.
  virtual int ExecuteQuery(const char* sql, const SqlParams& params) = 0;
  virtual ISqlDataReader* ExecuteReader(const char* sql, const SqlParams& params) = 0;
  virtual int ExecuteReader(ISqlDataReader* reader, const char* sql, const SqlParams& params) = 0;
  virtual int32_t ExecuteScalar(const char* sql, const SqlParams& params, int32_t defaultValue) = 0;
  // "ROLLBACK"; 1 on success, 0 on failure or with no database.
  virtual int ExecuteRollback() = 0;
  // Row id of the row that the last successful insert on the connection added; 0 with no database.
  virtual int64_t GetLastInsertRowId() = 0;
  // Rows that the last successful write on the connection changed; 0 with no database.
  virtual int64_t GetChanges() = 0;
};

// A transaction begun on a command, taken back when the scope is left
// without Ended: also when an exception leaves it (memory that ran out), so
// that no transaction stays open, holding the database's write lock from
// every other process and making the next BEGIN fail.
class TransactionScope {
 public:
  explicit TransactionScope(ISqlCommand* command) : m_command(command) {}
  ~TransactionScope() {
    if (m_command == nullptr) return;
    try {
      m_command->ExecuteRollback();
    } catch (...) {
      // Without memory for the rollback, SQLite takes the transaction back
      // when the connection next fails or closes.
    }
  }
  TransactionScope(const TransactionScope&) = delete;
  TransactionScope& operator=(const TransactionScope&) = delete;

  // The transaction was committed: nothing to take back.
  void Ended() { m_command = nullptr; }

 private:
  ISqlCommand* m_command;
};

// Column access by index counts from 0; an index outside the row (no statement,
// negative, not below the column count) gives the caller's default.
class ISqlDataReader {
 public:
  virtual ~ISqlDataReader() = default;
  // True when there is no current row. It does not advance.
  virtual bool Read() = 0;
  // Steps to the next row; 0 when there is no statement, else 1 (also at the end or on a failed step).
  virtual int MoveNext() = 0;
  virtual const char* GetFieldValue(int index) = 0;
  virtual const char* GetFieldValue(const char* name) = 0;
  virtual int32_t GetIntField(int index, int32_t defaultValue) = 0;
  virtual int32_t GetIntField(const char* name, int32_t defaultValue) = 0;
  virtual float GetFloatField(int index, float defaultValue) = 0;
  virtual float GetFloatField(const char* name, float defaultValue) = 0;
  virtual double GetDoubleField(int index, double defaultValue) = 0;
  virtual double GetDoubleField(const char* name, double defaultValue) = 0;
  virtual std::string GetStringField(int index, const char* defaultValue) = 0;
  virtual std::string GetStringField(const char* name, const char* defaultValue) = 0;
  virtual int GetBinaryField(int index, unsigned char* buffer, uint32_t size, int32_t offset) = 0;
  virtual int GetBinaryField(const char* name, unsigned char* buffer, uint32_t size, int32_t offset) = 0;
  virtual bool IsFieldNull(int index) = 0;
  virtual bool IsFieldNull(const char* name) = 0;
  virtual const char* GetFieldName(int index) = 0;
  virtual int GetFieldIndex(const char* name) = 0;
  virtual int GetFieldCount() = 0;
  virtual int GetRowCount() = 0;
  virtual int Close() = 0;
  virtual void DeleteThis() = 0;
};
