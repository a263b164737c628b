// Location and opening of the user database; owner of the shared objects.
#include "engine/store/SqliteDBManager.h"

#include <algorithm>
#include <optional>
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
  return made;
}

SqliteDBManager::Making SqliteDBManager::MakeTable(CBaseDBTable& table) {
  // A making that no pick keeps (the start's) says itself what becomes of a
  // write it could not do.
  std::optional<tavrini::os::WriteOutcomes> unkept;
  if (!tavrini::os::WriteOutcomes::Counting()) unkept.emplace();
  Making making;
  making.existed = table.MakeIfMissing();
  // A table of another name (an old one, upgraded where found) is no table
  // the writes need.
  const UserSchema& schema = Schema();
  const bool ours = std::any_of(schema.begin(), schema.end(), [&](const UserTableSchema& known) {
    return known.name == table.TableName();
  });
  making.made = !ours || making.existed || table.CountTableNum(table.TableName()) >= 1;
  auto* connection = dynamic_cast<SQLiteConnection*>(m_pConnection);
  if (unkept && !unkept->Line().empty() && connection != nullptr) {
    // A table not made is made before the next write (NoteTablesMissing),
    // unless the cause lasts; what else failed (an old table's upgrade) is
    // not tried again.
    const std::string fate =
        unkept->Lost() ? "; nothing is learned"
        : making.made
            ? "; it is not written"
            : "; the tables are made where missing at the next write, until then nothing is learned";
    connection->SayOnce(unkept->Line() + fate);
  }
  return making;
}

void SqliteDBManager::NoteTablesMissing() {
  if (auto* connection = dynamic_cast<SQLiteConnection*>(m_pConnection))
    connection->Guard().NoteTablesMissing();
}
