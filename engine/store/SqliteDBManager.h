// Opens the user database "UserData.db" and hands the shared command and
// reader to every user table.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/store/DamagedFile.h"
#include "engine/store/SqlInterfaces.h"
#include "engine/store/SqlResults.h"

class CBaseDBTable;

class SqliteDBManager {
 public:
  SqliteDBManager() = default;
  ~SqliteDBManager();
  SqliteDBManager(const SqliteDBManager&) = delete;
  SqliteDBManager& operator=(const SqliteDBManager&) = delete;

  // Opens "UserData.db" in `folder` (joined directly, so the folder ends with
  // "/") and binds the shared command to it. 1 when the database is open
  // (also when another process holds it locked: see IsReady); 0 when it could
  // not be opened (the tables then learn nothing) or a shared object is
  // missing. Calling it again re-opens the file on the same objects, so the
  // command and reader the tables hold stay valid.
  int Init(const char* folder);
  // False while another process has held the database locked since the open:
  // it could not be checked nor its tables made yet. The tables added are
  // made at the first statement that finds it free.
  bool IsReady() const;

  // The tables of the user database and the statements that make them.
  static const UserSchema& Schema();

  ISqlCommand* GetSqliteCommand() { return m_pCommand; }
  ISqlDataReader* GetSqliteDataReader() { return m_pReader; }

  // The tables that live in the database, made again in a fresh database
  // that takes the place of a damaged one while the engine runs.
  void AddTable(CBaseDBTable* table);
  void RemoveTable(CBaseDBTable* table);

  struct Making {
    bool existed = false;  // the table was there before
    // It is there now (or is no table the writes need): the writes wait for
    // one that is not. What is left undone in it (an index, the upgrade of
    // an older table) holds back no write, and is tried again at the next
    // start.
    bool made = false;
    // A write of the making failed and noted its fate: handed on to the
    // write that waits for it, if any, when the table is not made.
    bool told = false;
  };
  // Makes `table` where it is missing (CBaseDBTable::MakeIfMissing). What
  // kept a write of the making from going in is handed on to the write
  // that waits for it, if any and the table is not made; else it is said in
  // one line with what then becomes of it, if anything is left undone.
  Making MakeTable(CBaseDBTable& table);
  // A table could not be made (a full disk, no database open): the tables
  // are made again before the next write.
  void NoteTablesMissing();

 private:
  // Makes every table added where it is missing; none when all are there,
  // else the refusal of the write that waits for them (see
  // DatabaseFileGuard::SetOnFreshDatabase).
  WriteProblem CreateMissingTables();

  std::vector<CBaseDBTable*> m_tables;
  // The lines of makings cut short said since the database was opened or
  // its tables were last all made.
  std::set<std::string> m_toldMaking;
  ISqlConnection* m_pConnection = nullptr;
  ISqlCommand* m_pCommand = nullptr;
  ISqlDataReader* m_pReader = nullptr;
};
