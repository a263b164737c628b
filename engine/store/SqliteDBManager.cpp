// Location and opening of the user database; owner of the shared objects.
#include "engine/store/SqliteDBManager.h"

#include <algorithm>
#include <string>

#include "engine/store/BaseDBTable.h"
#include "engine/store/EnglishUserPhraseManager.h"
#include "engine/store/LatelyUserPhraseManager.h"
#include "engine/store/PhoneBookManager.h"
#include "engine/store/PinYinUserPhraseManager.h"
#include "engine/store/SQLite.h"
#include "engine/store/WuBiCustomPhraseManager.h"
#include "engine/store/WuBiUserPhraseManager.h"
#include "os/NeverDestroyed.h"
#include "os/WriteOutcomes.h"

const UserSchema& SqliteDBManager::Schema() {
  auto withCodeIndex = [](const char* table, const char* create) {
    return UserTableSchema{table, {create, FillTableName(lpszCreateIndexByCodeV1, table)}};
  };
  static const tavrini::os::NeverDestroyed<UserSchema> schema(UserSchema{
      {"PinYinUserPhraseV2", {lpszCreatePinYinUserPhraseTableV2}},
      withCodeIndex("WuBiUserPhraseV1", lpszCreateWuBiUserPhraseTableV1),
      withCodeIndex("DuanYuUserPhraseV1", lpszCreateDuanYuUserPhraseTableV1),
      withCodeIndex("WuBiCustomPhraseV1", lpszCreateWuBiCustomPhraseTableV1),
      {"LatelyUserPhraseV1",
       {lpszCreateLatelyUserPhraseTableV1, lpszCreateUniqueIndexLatelyUserPhraseTableV1}},
      withCodeIndex("EnglishUserV1", lpszCreateEnglishUserTableV1),
      {"PhoneBookV1", {lpszCreatePhoneBookTableV1}},
  });
  return *schema;
}

SqliteDBManager::~SqliteDBManager() {
  // The reader's statement goes first, so the connection closes at once.
  if (m_pReader != nullptr) m_pReader->Close();
  if (auto* connection = dynamic_cast<SQLiteConnection*>(m_pConnection))
    connection->SetOnFreshDatabase(nullptr);
  if (m_pConnection != nullptr) {
    m_pConnection->Close();
    m_pConnection->DeleteThis();
    m_pConnection = nullptr;
  }
  if (m_pCommand != nullptr) {
    m_pCommand->DeleteThis();
    m_pCommand = nullptr;
  }
  if (m_pReader != nullptr) {
    m_pReader->DeleteThis();
    m_pReader = nullptr;
  }
}

int SqliteDBManager::Init(const char* folder) {
  m_pConnection = GetStaticSQLiteConnection();
  m_pCommand = GetStaticSQLiteCommand();
  m_pReader = GetStaticSQLiteDataReader();
  if (m_pConnection == nullptr || m_pCommand == nullptr || m_pReader == nullptr) return 0;

  // A statement left on the reader belongs to the database being replaced.
  m_pReader->Close();
  m_toldMaking.clear();
  if (folder == nullptr) return 0;
  if (auto* connection = dynamic_cast<SQLiteConnection*>(m_pConnection)) {
    connection->SetSchema(&Schema());
    connection->SetOnFreshDatabase([this] { return CreateMissingTables(); });
  }
  std::string path = std::string(folder) + "UserData.db";
  if (!m_pConnection->Open("localhost", 3306, "kx", "kx", path.c_str())) return 0;
  m_pCommand->SetSqlConnection(m_pConnection);
  if (!IsReady()) return 1;

  // A file that is not a database opens without complaint; reading the schema tells.
  return m_pCommand->ExecuteNonQuery("SELECT count(*) FROM sqlite_master;") ? 1 : 0;
}

bool SqliteDBManager::IsReady() const {
  const auto* connection = dynamic_cast<const SQLiteConnection*>(m_pConnection);
  return connection == nullptr || !connection->ChecksPending();
}

void SqliteDBManager::AddTable(CBaseDBTable* table) {
  if (std::find(m_tables.begin(), m_tables.end(), table) == m_tables.end()) m_tables.push_back(table);
}

void SqliteDBManager::RemoveTable(CBaseDBTable* table) {
  m_tables.erase(std::remove(m_tables.begin(), m_tables.end(), table), m_tables.end());
}

bool SqliteDBManager::CreateMissingTables() {
  bool made = true;
  for (CBaseDBTable* table : m_tables) made = MakeTable(*table).made && made;
  // All made, where a start has added every table yet: one that has not
  // made only those it knows.
  const UserSchema& schema = Schema();
  const bool all = std::all_of(schema.begin(), schema.end(), [&](const UserTableSchema& table) {
    return std::any_of(m_tables.begin(), m_tables.end(),
                       [&](const CBaseDBTable* added) { return added->TableName() == table.name; });
  });
  if (made && all) m_toldMaking.clear();
  return made;
}

SqliteDBManager::Making SqliteDBManager::MakeTable(CBaseDBTable& table) {
  // A making that a write waits for (one before a pick's write) hands on
  // what kept it from being done to that write, which says what becomes of
  // it; any other (the start's) says it here.
  const bool forWrite = tavrini::os::WriteOutcomes::Counting();
  const tavrini::os::WriteOutcomes outcomes;
  Making making;
  making.existed = table.MakeIfMissing();
  // A table of another name (an old one, upgraded where found) is no table
  // the writes need.
  const UserSchema& schema = Schema();
  const bool ours = std::any_of(schema.begin(), schema.end(), [&](const UserTableSchema& known) {
    return known.name == table.TableName();
  });
  const bool there = !ours || making.existed || table.CountTableNum(table.TableName()) >= 1;
  // What a cause that passes (a full disk, another process's lock) left
  // undone, an index or the rows of an older table, is done before the next
  // write, as a table not made is; one that lasts does not hold the writes
  // back, and is tried again at the next start.
  const bool passes = outcomes.HeldBack() || outcomes.Failed();
  making.made = there && !passes;
  if (forWrite && !making.made) {
    outcomes.HandOnFailures();
    return making;
  }
  auto* connection = dynamic_cast<SQLiteConnection*>(m_pConnection);
  if (outcomes.Line().empty() || connection == nullptr) return making;
  const std::string oldTable = table.OldTableLeft();
  std::string fate;
  if (!there) {
    fate = outcomes.Lost()
               ? "; nothing is learned"
               : "; the tables are made where missing at the next write, and picks are kept until then";
  } else if (!oldTable.empty()) {
    fate = "; the upgrade of " + oldTable +
           (passes ? " is finished at the next write, and picks are kept until then"
                   : " is tried again at the next start, until then what it holds is not listed");
  } else {
    fate = passes ? "; the tables are made where missing at the next write, and picks are kept until then"
                  : "; what is missing of the tables is tried again at the next start";
  }
  // Once until the tables are all made: the writes of the making that go
  // in between (on a disk all but full, a table that fits) change nothing of
  // what is left to do.
  const std::string line = outcomes.Line() + fate;
  if (m_toldMaking.insert(line).second) connection->SayOnce(line);
  return making;
}

void SqliteDBManager::NoteTablesMissing() {
  if (auto* connection = dynamic_cast<SQLiteConnection*>(m_pConnection))
    connection->Guard().NoteTablesMissing();
}
