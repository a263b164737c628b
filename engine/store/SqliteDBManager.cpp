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

WriteProblem SqliteDBManager::CreateMissingTables() {
  bool made = true;
  bool told = false;
  for (CBaseDBTable* table : m_tables) {
    const Making making = MakeTable(*table);
    made = made && making.made;
    told = told || (!making.made && making.told);
  }
  // All made, where a start has added every table yet: one that has not
  // made only those it knows.
  const UserSchema& schema = Schema();
  const bool all = std::all_of(schema.begin(), schema.end(), [&](const UserTableSchema& table) {
    return std::any_of(m_tables.begin(), m_tables.end(),
                       [&](const CBaseDBTable* added) { return added->TableName() == table.name; });
  });
  if (made && all) m_toldMaking.clear();
  if (made) return {};
  // A table whose making noted no fate (a count of it that could not be
  // had) leaves the write to be refused with one of its own.
  if (told) return {WriteFate::Told, ""};
  return {WriteFate::Failed, "its tables cannot be made"};
}

SqliteDBManager::Making SqliteDBManager::MakeTable(CBaseDBTable& table) {
  // A making that a write waits for (one before a pick's write) hands on
  // what kept it from being done to that write, which says what becomes of
  // it; any other (the start's) says it here.
  const bool forWrite = tavrini::os::WriteOutcomes::Counting();
  const tavrini::os::WriteOutcomes outcomes;
  const TableMaking done = table.MakeIfMissing();
  // A table of another name (an old one, upgraded where found) is no table
  // the writes need.
  const UserSchema& schema = Schema();
  const bool ours = std::any_of(schema.begin(), schema.end(), [&](const UserTableSchema& known) {
    return known.name == table.TableName();
  });
  Making making;
  making.existed = done.existed;
  // Only a table that is not there holds the writes back. What is left
  // undone in one that is waits for the next start whatever kept it: held
  // back until it is done, a disk with room for a pick but not for the
  // move of an old table would keep every pick and lose them at the end.
  making.made = !ours || done.there;
  making.told = outcomes.HeldBack() || outcomes.Failed() || outcomes.Lost();
  if (forWrite && !making.made) {
    outcomes.HandOnFailures();
    return making;
  }
  auto* connection = dynamic_cast<SQLiteConnection*>(m_pConnection);
  if (outcomes.Line().empty() || connection == nullptr) return making;
  std::string fate;
  if (!making.made) {
    fate = outcomes.Lost()
               ? "; nothing is learned"
               : "; the tables are made where missing at the next write, and picks are kept until then";
  } else if (!done.oldTableLeft.empty()) {
    fate = "; the upgrade of " + done.oldTableLeft +
           " is tried again at the next start, until then what it holds is not listed";
  } else if (done.indexesMissing) {
    fate = "; what is missing of the tables is tried again at the next start";
  } else {
    // What the write that failed was for was done after all (another try
    // went in): nothing is left to say.
    return making;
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
