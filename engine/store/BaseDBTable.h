// Base of every user table in "UserData.db": the versioned table name, the
// existence check with creation and upgrade, the shared command and reader,
// and the conversions of pinyin index codes into stored codes and query
// patterns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/CandNode.h"
#include "engine/store/SqlInterfaces.h"

constexpr int32_t MIN_VERSION = 1;
constexpr int32_t PIN_YIN_USER_TABLE_VERSION = 2;
constexpr int32_t PIN_YIN_9G_USER_TABLE_VERSION = 1;
constexpr int32_t WU_BI_USER_TABLE_VERSION = 1;
constexpr int32_t DUAN_YU_TABLE_VERSION = 1;
constexpr int32_t WU_BI_CUSTOM_TABLE_VERSION = 1;
constexpr int32_t LATELY_USER_TABLE_VERSION = 1;
constexpr int32_t ENGLISH_USER_TABLE_VERSION = 1;
constexpr int32_t PHONE_BOOK_TABLE_VERSION = 1;

// The readers skip a candidate whose usage count is 65535, so no count that is
// written back may reach it.
constexpr int32_t kMaxStoredFreq = 65534;
inline int32_t CapStoredFreq(int32_t freq) {
  return freq > kMaxStoredFreq ? kMaxStoredFreq : freq;
}
// A count after one more use. Counts come back from the user database, where
// a damaged or foreign file can hold any integer.
inline int32_t NextUseCount(int32_t freq) {
  return freq < INT32_MAX ? freq + 1 : freq;
}

// Statements shared by the tables. "%s" stands for a table name (a constant of
// the code) and is filled with FillTableName; every value is a "?" placeholder.
extern const char* const lpszCheckTableIsExistV1;
extern const char* const lpszDeleteAllDataByTableNameV1;
extern const char* const lpszCreateIndexByCodeV1;
extern const char* const lpszQueryAllDataByTableNameV1;
extern const char* const lpszCountAllDataByTableNameV1;
extern const char* const lpszDropTableByTableNameV1;
extern const char* const lpszQueryDataByTableNameAndCodeV1;
extern const char* const lpszFuzzyQueryDataByTableNameAndCodeV1;

// `statement` with every "%s" replaced by `tableName`.
std::string FillTableName(const char* statement, const std::string& tableName);
// `text` as a LIKE pattern that matches it literally under "escape '\'".
std::string EscapeLikePattern(const std::string& text);
// Nine-key digits of a pinyin or English text, apostrophes dropped.
std::string NineKeyDigits(const std::string& text);

// Learns one use of an entry that a table keeps in one row: `insertWhereMissing`
// adds the row with `row` only where the table holds none of the entry, and
// when it added none, `raiseFirst` with `raise` counts the use in the entry's
// first row. Both go in as one transaction that takes the write lock before
// it looks, so that of processes learning one entry at once one adds the row
// and the others count in it, and so that the use is written whole or not at
// all: another process cannot take the file between the two, and a failure
// of either (the file held, the disk full) takes back the other. True when
// the use was written.
bool LearnInOneRow(ISqlCommand* command, const char* insertWhereMissing, const SqlParams& row,
                   const char* raiseFirst, const SqlParams& raise);

// What a making of a table came to (CBaseDBTable::MakeIfMissing).
struct TableMaking {
  // The table was there before.
  bool existed = false;
  // It is there now, as far as a count of it tells (not when it cannot be
  // counted): the writes wait for a table that is not.
  bool there = false;
  // Left undone in a table that is there, and tried again at the next
  // start: an index that could not be made, and an older version's table
  // whose rows were not moved in (its name), which no list shows until they
  // are.
  bool indexesMissing = false;
  std::string oldTableLeft;
};

class CBaseDBTable {
 public:
  CBaseDBTable() = default;
  virtual ~CBaseDBTable();
  CBaseDBTable(const CBaseDBTable&) = delete;
  CBaseDBTable& operator=(const CBaseDBTable&) = delete;

  // Moves the rows of an older version's table into this one; 1 when none
  // are left to move (moved now, or there were none), 0 when some are (a
  // move that failed, or one that could not tell).
  virtual int ConvertTable(int32_t version);
  virtual int DoCreateTable() = 0;
  virtual int DoUpdate(CCandNode* candidate) = 0;
  virtual int DoInsertData(std::vector<std::string>* list);

  // Records names, command and reader; unless `exists` comes in true, makes
  // the table where it is missing (MakeIfMissing). On return `exists` tells
  // whether the table was there. On the shared database while another
  // process holds it locked, the table is made once it is free, and `exists`
  // is false; one that cannot be made now (a full disk, no database open) is
  // made before the next write.
  void Init(const char* baseName, ISqlCommand* command, ISqlDataReader* reader, bool& exists,
            const char* tableName);
  // Init on the shared database's command and reader, for the table
  // "<baseName>V<version>".
  void InitShared(const char* baseName, int32_t version, bool& exists);

  // Creates the table when the database lacks it, and converts an older
  // version's rows into it for a version above 1 once it is made. On a table
  // that was there, makes the indexes that are missing and converts the rows
  // of an older version that are left (a start that made the table and could
  // not convert them), once a start: a making before a write (see
  // SqliteDBManager::MakeTable) does not try them again, so that a disk
  // with room for a pick but not for the move runs the move at no pick. Run
  // at the start, and again on a database that was not ready then (a fresh
  // one that took the place of a damaged one, or one another process held)
  // and before a write while a table is not there.
  virtual TableMaking MakeIfMissing();
  // The name of the older version's table whose rows ConvertTable moves in;
  // empty when there is none.
  virtual std::string OldTableName() const;
  // Runs the statements that make the table and its indexes where they are
  // missing (SqliteDBManager::Schema); 1 when all succeeded.
  int CreateTable();
  // False when the database holds fewer indexes of the table than its
  // schema makes.
  bool IndexesMade();

  const std::string& TableName() const { return m_strTableName; }
  // Number of tables called `name` (0 or 1); 0 when the query cannot run,
  // which `counted`, when given, tells apart: it is false then.
  int CountTableNum(const std::string& name, bool* counted = nullptr);
  // Deletes every row of the table; 1 on success.
  int DoDeleteAll();
  // "BEGIN" and "COMMIT"; 1 on success. A TransactionScope takes back what
  // is not committed.
  int OpenTransaction();
  int CloseTransaction();

  // Stored codes of a word from its index code: the syllables joined by "'",
  // the initials, and the initials with zh/ch/sh folded (written only when the
  // word has a z, c, s, zh, ch or sh initial).
  void CovertPinYin(const std::string& indexCode, std::string& initials, std::string& code,
                    std::string& foldedInitials);
  // True for exactly "a", "e" or "o".
  bool IsHaveSpecialSM(const std::string& text);
  // LIKE pattern for Code and the initials for SMCode of typed pinyin; true
  // when an initial is exactly z, c or s (HSMCode must be compared as well).
  bool MakeQueryCondition(std::string& pattern, std::string& initials, const std::string& indexCode);

 protected:
  // Runs one statement with its values; 1 on success, 0 on failure or without a database.
  int Execute(const std::string& sql, const SqlParams& params);
  // Raises the count of row `id` by one in the statement that writes it, so
  // that picks made by several processes at once all count; a count read and
  // written back would lose the picks of the others in between. The count
  // starts from `shownAtLeast` when the row holds less (the lists show such
  // rows with that count) and stops at kMaxStoredFreq. The row is in `table`,
  // by default the table's own.
  int RaiseFreq(int32_t id, int32_t shownAtLeast, const char* table = nullptr);
  // For tables whose lists show the count as stored.
  static constexpr int32_t kShownAsStored = INT32_MIN;
  // Binds the shared reader, calls `onRow` for each row and closes the reader.
  // False when the statement could not be prepared.
  template <typename OnRow>
  bool ReadRows(const std::string& sql, const SqlParams& params, OnRow onRow) {
    if (m_pCommand == nullptr || m_pReader == nullptr) return false;
    // Closed also when `onRow` throws (memory that ran out): a read left
    // open would keep other processes from writing.
    struct Closer {
      ISqlDataReader* reader;
      ~Closer() { reader->Close(); }
    } closer{m_pReader};
    bool bound = m_pCommand->ExecuteReader(m_pReader, sql.c_str(), params) != 0;
    if (bound) {
      while (!m_pReader->Read()) {
        onRow(*m_pReader);
        m_pReader->MoveNext();
      }
    }
    return bound;
  }
  // ReadRows over the rows whose pinyin fits `indexCode`: by initials (also
  // the folded initials when the code allows both, with `foldedSql`) and by
  // the code pattern.
  template <typename OnRow>
  bool ReadRowsByPinYin(const std::string& indexCode, const char* plainSql, const char* foldedSql,
                        OnRow onRow) {
    std::string pattern, initials;
    const bool withFolded = MakeQueryCondition(pattern, initials, indexCode);
    // Built one by one, not as a braced list: g++ 12 destroys the elements
    // of a braced list a second time, out of their scope, when the copy of a
    // later one runs out of memory.
    SqlParams params;
    params.reserve(3);
    params.emplace_back(initials);
    if (withFolded) params.emplace_back(initials);
    params.emplace_back(pattern);
    return ReadRows(withFolded ? foldedSql : plainSql, params, onRow);
  }
  // Integer of the first column of the first row; `defaultValue` without one.
  int32_t QueryInt(const std::string& sql, const SqlParams& params, int32_t defaultValue);

  // What a start left undone in the table (see MakeIfMissing) was tried
  // since Init.
  bool m_bFinishTried = false;
  std::string m_strBaseName;
  std::string m_strTableName;
  ISqlCommand* m_pCommand = nullptr;
  ISqlDataReader* m_pReader = nullptr;
};
