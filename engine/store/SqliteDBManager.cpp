// Location and opening of the user database; owner of the shared objects.
#include "engine/store/SqliteDBManager.h"

#include <string>

#include "engine/store/SQLite.h"

SqliteDBManager::~SqliteDBManager() {
  // The reader's statement goes first, so the connection closes at once.
  if (m_pReader != nullptr) m_pReader->Close();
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
  std::string path = std::string(folder) + "UserData.db";
  if (!m_pConnection->Open("localhost", 3306, "kx", "kx", path.c_str())) return 0;
  m_pCommand->SetSqlConnection(m_pConnection);

  // A file that is not a database opens without complaint; reading the schema tells.
  return m_pCommand->ExecuteNonQuery("SELECT count(*) FROM sqlite_master;") ? 1 : 0;
}
