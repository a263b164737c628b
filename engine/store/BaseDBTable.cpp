// Shared machinery of the user tables: creation and upgrade at start-up, the
// statement helpers, and the pinyin code conversions.
#include "engine/store/BaseDBTable.h"

#include "engine/base/PinYinServices.h"
#include "engine/base/SolSingleton.h"
#include "engine/store/SqliteDBManager.h"

const char* const lpszCheckTableIsExistV1 =
    "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?;";
const char* const lpszDeleteAllDataByTableNameV1 = "delete from %s;";
const char* const lpszCreateIndexByCodeV1 = "create index if not exists %s_Index_Code on %s(Code)";
const char* const lpszQueryAllDataByTableNameV1 = "select * from %s";
const char* const lpszCountAllDataByTableNameV1 = "select count(*) from %s";
const char* const lpszDropTableByTableNameV1 = "drop TABLE '%s';";
const char* const lpszQueryDataByTableNameAndCodeV1 = "select * from %s where Code=?;";
const char* const lpszFuzzyQueryDataByTableNameAndCodeV1 = "select * from %s where Code like ? escape '\\';";

// Each two-character "%s" is replaced and `++p` skips its 's'; a lone '%' is copied as it is. For
// example, "select * from %s" with "PinYinUserV2" gives "select * from PinYinUserV2".
std::string FillTableName(const char* statement, const std::string& tableName) {
  std::string result;
  for (const char* p = statement; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      result += tableName;
      ++p;
    } else {
      result += *p;
    }
  }
  return result;
}

// Each '%', '_' and '\' gets a backslash before it, so "a_b%" becomes "a\_b\%". This matches the
// "escape '\'" clause of lpszFuzzyQueryDataByTableNameAndCodeV1.
std::string EscapeLikePattern(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') result += '\\';
    result += c;
  }
  return result;
}

std::string NineKeyDigits(const std::string& text) {
  return GetPinYinServices().Get9GSplitByPinYin(text);
}

bool LearnInOneRow(ISqlCommand* command, const char* insertWhereMissing, const SqlParams& row,
                   const char* raiseFirst, const SqlParams& raise) {
  // "BEGIN IMMEDIATE" takes the write lock before the insert looks for the entry. The scope takes
  // everything back unless Ended is reached.
  if (command == nullptr || !command->ExecuteNonQuery("BEGIN IMMEDIATE")) return false;
  TransactionScope transaction(command);
  // A change count of 1 means the insert added the row, so the raise is skipped. Otherwise the
  // raise must succeed, and then the commit (ExecuteEnd) must succeed too.
  const bool learned = command->ExecuteNonQuery(insertWhereMissing, row) &&
                       (command->GetChanges() == 1 || command->ExecuteNonQuery(raiseFirst, raise)) &&
                       command->ExecuteEnd();
  if (learned) transaction.Ended();
  return learned;
}

namespace {

// Texts of an index byte; empty for a byte that names no entry, so that a
// damaged code can never read outside the tables.
const char* InitialText(unsigned char b) {
  // Initial bytes index gl_vSM directly, while final bytes are offset by kFirstFinalIndex.
  // Out-of-range bytes yield "".
  return b >= kFirstInitialIndex && b <= kLastInitialIndex ? gl_vSM[b] : "";
}

const char* FinalText(unsigned char b) {
  return b >= kFirstFinalIndex && b <= kLastFinalIndex ? gl_vYM[b - kFirstFinalIndex] : "";
}

// There is no upper bound here; FinalText alone guards the range.
bool IsFinal(unsigned char b) {
  return b >= kFirstFinalIndex;
}

// Only the first letter is tested, so any initial text beginning with a, e or o counts.
bool StartsWholeSyllable(const char* initial) {
  return initial[0] == 'a' || initial[0] == 'e' || initial[0] == 'o';
}

}  // namespace

// With no older table to convert, nothing is left to move.
int CBaseDBTable::ConvertTable(int32_t) {
  return 1;
}

int CBaseDBTable::DoInsertData(std::vector<std::string>*) {
  return 0;
}

CBaseDBTable::~CBaseDBTable() {
  // This removes the table from the shared manager, when one exists, so that the manager keeps no
  // pointer to a destroyed table.
  if (SqliteDBManager* db = SolSingleton<SqliteDBManager>::Peek()) db->RemoveTable(this);
}

void CBaseDBTable::Init(const char* baseName, ISqlCommand* command, ISqlDataReader* reader, bool& exists,
                        const char* tableName) {
  m_strBaseName = baseName ? baseName : "";
  m_strTableName = tableName ? tableName : "";
  m_pCommand = command;
  m_pReader = reader;
  m_bFinishTried = false;
  // A table already known to exist skips everything below, including registration with the shared
  // manager.
  if (exists) return;
  SqliteDBManager* db = SolSingleton<SqliteDBManager>::Peek();
  // A table counts as shared only when its command is the manager's own.
  const bool shared = db != nullptr && command != nullptr && db->GetSqliteCommand() == command;
  if (shared) db->AddTable(this);
  // Every look would find nothing and every making fail: it is done later.
  if (shared && !db->IsReady()) return;
  if (!shared) {
    exists = MakeIfMissing().existed;
    return;
  }
  const SqliteDBManager::Making making = db->MakeTable(*this);
  exists = making.existed;
  // When the table was not made, the manager is told, so that the making is tried again before a
  // write.
  if (!making.made) db->NoteTablesMissing();
}

int CBaseDBTable::CreateTable() {
  if (m_pCommand == nullptr) return 0;
  int result = 1;
  for (const UserTableSchema& table : SqliteDBManager::Schema()) {
    if (table.name != m_strTableName) continue;
    // An index of a table that could not be made has nothing to index.
    for (const std::string& statement : table.statements) {
      // A failure stops only this table's remaining statements, and the result stays 0.
      if (!m_pCommand->ExecuteNonQuery(statement.c_str())) {
        result = 0;
        break;
      }
    }
  }
  return result;
}

TableMaking CBaseDBTable::MakeIfMissing() {
  TableMaking making;
  making.existed = CountTableNum(m_strTableName) >= 1;
  if (making.existed) {
    making.there = true;
    // Within one Init, the repair of a table that was there is tried once.
    if (m_bFinishTried) return making;
    // What a start cut short (a full disk, another process's lock) left
    // undone: an index not made, and the rows of an older version not moved
    // in, which no list shows until they are.
    if (!IndexesMade()) making.indexesMissing = DoCreateTable() == 0;
  } else {
    const bool created = DoCreateTable() != 0;
    // The table is counted again rather than trusting DoCreateTable's result, because a create can
    // report failure after the table itself was made.
    making.there = CountTableNum(m_strTableName) >= 1;
    // Rows moved into a table that could not be made would fail for good.
    if (!making.there) return making;
    making.indexesMissing = !created;
  }
  m_bFinishTried = true;
  // The version is the last character of the name when it is a digit: "PinYinUserV2" gives 2. A
  // name ending otherwise gives 0, which never converts.
  const char last = m_strTableName.empty() ? '\0' : m_strTableName.back();
  const int version = last >= '0' && last <= '9' ? last - '0' : 0;
  // A table that was there converts only what an older table still holds.
  bool counted = false;
  const std::string oldTable = OldTableName();
  // This counts tables named oldTable, not rows. A count that could not run counts as rows left,
  // so conversion is still tried.
  const bool oldRowsLeft = !oldTable.empty() && (CountTableNum(oldTable, &counted) >= 1 || !counted);
  // Conversion runs only above MIN_VERSION, and only into a newly made table or while the old
  // table remains. A failure records the old name for the next start.
  if (version > MIN_VERSION && (!making.existed || oldRowsLeft) && ConvertTable(version) == 0)
    making.oldTableLeft = oldTable;
  return making;
}

std::string CBaseDBTable::OldTableName() const {
  return {};
}

bool CBaseDBTable::IndexesMade() {
  // "sql is not null" leaves out the indexes SQLite makes by itself for unique keys.
  static const char* const kCountIndexes =
      "select count(*) from sqlite_master where type = 'index' and sql is not null and tbl_name = ?;";
  for (const UserTableSchema& table : SqliteDBManager::Schema()) {
    // The schema's statements after the first are counted as the table's indexes. For example,
    // three statements need at least two indexes.
    if (table.name != m_strTableName || table.statements.size() < 2) continue;
    // A count that cannot be had tells nothing: nothing is made for it.
    const int32_t indexes = QueryInt(kCountIndexes, {SqlValue(m_strTableName)}, INT32_MAX);
    return indexes >= static_cast<int32_t>(table.statements.size() - 1);
  }
  return true;
}

int CBaseDBTable::Execute(const std::string& sql, const SqlParams& params) {
  return m_pCommand ? m_pCommand->ExecuteNonQuery(sql.c_str(), params) : 0;
}

int CBaseDBTable::RaiseFreq(int32_t id, int32_t shownAtLeast, const char* table) {
  // Ids below 1 name no row and are refused.
  if (id < 1) return 0;
  // With Freq NULL and shownAtLeast 5 this stores min(max(0,5)+1, 65534) = 6. kShownAsStored
  // (INT32_MIN) lets max keep the stored count.
  static const char* const kRaise = "update %s set Freq = min(max(ifnull(Freq, 0), ?) + 1, ?) where ID = ?;";
  return Execute(FillTableName(kRaise, table != nullptr ? table : m_strTableName),
                 {shownAtLeast, kMaxStoredFreq, id});
}

int32_t CBaseDBTable::QueryInt(const std::string& sql, const SqlParams& params, int32_t defaultValue) {
  int32_t value = defaultValue;
  bool first = true;
  ReadRows(sql, params, [&](ISqlDataReader& row) {
    // Only the first row's value is taken; later rows are read and ignored.
    if (first) value = row.GetIntField(0, defaultValue);
    first = false;
  });
  return value;
}

int CBaseDBTable::CountTableNum(const std::string& name, bool* counted) {
  // count(*) gives a row whenever the query runs: none tells that it did not.
  const int32_t count = QueryInt(lpszCheckTableIsExistV1, {SqlValue(name)}, -1);
  if (counted != nullptr) *counted = count >= 0;
  return count >= 0 ? count : 0;
}

int CBaseDBTable::DoDeleteAll() {
  return m_pCommand ? m_pCommand->ExecuteNonQuery(
                          FillTableName(lpszDeleteAllDataByTableNameV1, m_strTableName).c_str())
                    : 0;
}

int CBaseDBTable::OpenTransaction() {
  return m_pCommand ? m_pCommand->ExecuteBegin() : 0;
}

int CBaseDBTable::CloseTransaction() {
  return m_pCommand ? m_pCommand->ExecuteEnd() : 0;
}

bool CBaseDBTable::IsHaveSpecialSM(const std::string& text) {
  return text == "e" || text == "a" || text == "o";
}

void CBaseDBTable::CovertPinYin(const std::string& indexCode, std::string& initials, std::string& code,
                                std::string& foldedInitials) {
  std::string outCode, outInitials, outFolded;
  bool fold = false;
  for (size_t i = 0; i < indexCode.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(indexCode[i]);
    // Bytes below kNoFinalIndex are initials. Their text goes into the code and the initials, and
    // zh/ch/sh are shortened to one letter in the folded copy.
    if (b < kNoFinalIndex) {
      std::string t = InitialText(b);
      std::string folded = t;
      if (t == "zh" || t == "ch" || t == "sh") folded = t.substr(0, 1);
      // z, c and s also set the fold flag even though their text is unchanged. Without the flag,
      // foldedInitials is left as the caller passed it.
      if (t == "zh" || t == "ch" || t == "sh" || t == "s" || t == "c" || t == "z") fold = true;
      outCode += t;
      outInitials += t;
      outFolded += folded;
    } else if (IsFinal(b) && i > 0) {
      // A whole syllable such as "an" is spelled by its initial entry alone.
      std::string before(1, InitialText(static_cast<unsigned char>(indexCode[i - 1]))[0]);
      // After an a/e/o initial the final is left out, because the initial entry already spells the
      // syllable.
      if (!IsHaveSpecialSM(before)) outCode += FinalText(b);
    }
    // The separator goes after every second byte: every syllable has two.
    if (i % 2 == 1 && i + 1 < indexCode.size()) outCode += '\'';
  }
  initials = outInitials;
  code = outCode;
  if (fold) foldedInitials = outFolded;
}

bool CBaseDBTable::MakeQueryCondition(std::string& pattern, std::string& initials,
                                      const std::string& indexCode) {
  bool result = false;
  bool wholeSyllable = false;
  std::string outPattern, outInitials;
  for (size_t i = 0; i < indexCode.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(indexCode[i]);
    if (IsFinal(b)) {
      if (i > 0) {
        // A final following an a/e/o initial is left out of the pattern, as in CovertPinYin.
        if (!wholeSyllable) outPattern += FinalText(b);
        std::string syllable =
            std::string(InitialText(static_cast<unsigned char>(indexCode[i - 1]))) + FinalText(b);
        // Syllables the pinyin services mark as fuzzy get a '%' so that longer stored finals also
        // match.
        if (GetPinYinServices().IsNeedFuzzy(syllable)) outPattern += '%';
        wholeSyllable = false;
      }
    } else if (b == kNoFinalIndex) {
      // An initial typed without its final matches any final through '%'.
      outPattern += '%';
      wholeSyllable = false;
    } else {
      const char* t = InitialText(b);
      std::string text = t;
      // The return value reports exactly z, c or s, which the folded query must also match against
      // zh, ch or sh.
      if (text == "z" || text == "c" || text == "s") result = true;
      outPattern += text;
      outInitials += text;
      if (StartsWholeSyllable(t)) wholeSyllable = true;
    }
    if (i % 2 == 1 && i + 1 < indexCode.size()) outPattern += '\'';
  }
  pattern = outPattern;
  initials = outInitials;
  return result;
}

void CBaseDBTable::InitShared(const char* baseName, int32_t version, bool& exists) {
  SqliteDBManager* db = SolSingleton<SqliteDBManager>::Singleton();
  // The name is the base name, "V" and the version, so "PinYinUser" with 2 gives "PinYinUserV2".
  // Singleton makes the shared manager when it is not there yet.
  const std::string tableName = std::string(baseName) + "V" + std::to_string(version);
  Init(baseName, db->GetSqliteCommand(), db->GetSqliteDataReader(), exists, tableName.c_str());
}
