// One value read from a SQLite database by a test that looks at what a run
// left in it.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace tavrini::test {

// The first column of the first row `sql` gives on the database at `path`,
// opened read-only; "none" without a row, "null" for a NULL value.
inline std::string QueryOne(const std::filesystem::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  std::string result = "none";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    result = text != nullptr ? text : "null";
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return result;
}

}  // namespace tavrini::test
