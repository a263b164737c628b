// Opens the user database "UserData.db" and hands the shared command and
// reader to every user table.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/store/DamagedFile.h"
#include "engine/store/SqlInterfaces.h"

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
    // It is there now, and no write of its making (an index, the upgrade of
    // an older table) failed for a cause that passes: what such a write left
    // undone is done before the next write, as a table not made is.
    bool made = false;
  };
  // Makes `table` where it is missing (CBaseDBTable::MakeIfMissing). What
  // kept a write of the making from going in is handed on to the write
  // that waits for it, if any and the table is not made; else it is said in
  // one line with what then becomes of it.
  Making MakeTable(CBaseDBTable& table);
  // A table could not be made (a full disk, no database open): the tables
  // are made again before the next write.
  void NoteTablesMissing();

 private:
  // Makes every table added where it is missing; true when all are there.
  bool CreateMissingTables();

  std::vector<CBaseDBTable*> m_tables;
  // The lines of makings cut short said since the database was opened or
  // its tables were last all made.
  std::set<std::string> m_toldMaking;
  ISqlConnection* m_pConnection = nullptr;
  ISqlCommand* m_pCommand = nullptr;
  ISqlDataReader* m_pReader = nullptr;
};
