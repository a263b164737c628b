// A damaged "UserData.db" is never repaired in place: what still reads of it
// goes into a fresh database that takes its place, and the old file stays
// beside it for whoever wants to look at it.
#include "engine/store/DamagedFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "os/NeverDestroyed.h"

namespace {

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "no regular file";
}

// Runs a statement without rows; false with SQLite's message in `problem`.
bool Exec(sqlite3* database, const std::string& sql, std::string& problem) {
  char* message = nullptr;
  if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  problem = message != nullptr ? message : sqlite3_errmsg(database);
  sqlite3_free(message);
  return false;
}

// A prepared statement, finalized with its owner.
class Statement {
 public:
  Statement(sqlite3* database, const std::string& sql) {
    if (sqlite3_prepare_v2(database, sql.c_str(), -1, &m_pStatement, nullptr) != SQLITE_OK) {
      sqlite3_finalize(m_pStatement);
      m_pStatement = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(m_pStatement); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return m_pStatement; }

 private:
  sqlite3_stmt* m_pStatement = nullptr;
};

// The column names of `table` joined by ","; empty when there is no such
// table, none when the schema cannot be read.
std::optional<std::string> ColumnsOf(sqlite3* database, const std::string& table) {
  Statement columns(database, "select name from pragma_table_info(?1)");
  if (columns.get() == nullptr) return std::nullopt;
  sqlite3_bind_text(columns.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
  std::string names;
  int result = SQLITE_OK;
  while ((result = sqlite3_step(columns.get())) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
    if (!names.empty()) names += ',';
    names += name != nullptr ? name : "";
  }
  if (result != SQLITE_DONE) return std::nullopt;
  return names;
}

// The columns that `schema` gives `table`, as ColumnsOf tells them, worked
// out once by making the table in a database in memory.
const std::string& ExpectedColumns(const UserTableSchema& table) {
  static tavrini::os::NeverDestroyed<std::map<std::string, std::string>> known;
  auto found = known->find(table.name);
  if (found != known->end()) return found->second;
  std::string columns;
  sqlite3* memory = nullptr;
  if (sqlite3_open(":memory:", &memory) == SQLITE_OK) {
    std::string ignored;
    for (const std::string& statement : table.statements) Exec(memory, statement, ignored);
    columns = ColumnsOf(memory, table.name).value_or("");
  }
  sqlite3_close(memory);
  // Short of memory it cannot be told now: asked again next time.
  static const tavrini::os::NeverDestroyed<std::string> unknown;
  if (columns.empty()) return *unknown;
  return known->emplace(table.name, columns).first->second;
}

// Seeks `select` (rows from rowid ?1 on) to `at` and steps once: true when
// that reads a row or finds none, false when it meets damage.
bool ReadsFrom(sqlite3_stmt* select, int64_t at) {
  sqlite3_reset(select);
  sqlite3_bind_int64(select, 1, at);
  const int result = sqlite3_step(select);
  return result == SQLITE_ROW || result == SQLITE_DONE;
}

// The least rowid after `failing` from which `select` reads again: the first
// row past the damaged page. Probes ever further ahead, then narrows down
// between the last probe that failed and the first that read. None when no
// later rowid reads.
std::optional<int64_t> NextReadableRowid(sqlite3_stmt* select, int64_t failing) {
  // Distances in unsigned arithmetic: rowids span the whole signed range.
  const uint64_t room = static_cast<uint64_t>(INT64_MAX) - static_cast<uint64_t>(failing);
  int64_t low = failing;
  for (int power = 0; power < 64; ++power) {
    const uint64_t distance = uint64_t{1} << power;
    if (distance > room) break;
    const auto probe = static_cast<int64_t>(static_cast<uint64_t>(failing) + distance);
    if (!ReadsFrom(select, probe)) {
      low = probe;
      continue;
    }
    int64_t high = probe;
    while (static_cast<uint64_t>(high) - static_cast<uint64_t>(low) > 1) {
      const auto middle = static_cast<int64_t>(
          static_cast<uint64_t>(low) + (static_cast<uint64_t>(high) - static_cast<uint64_t>(low)) / 2);
      (ReadsFrom(select, middle) ? high : low) = middle;
    }
    return high;
  }
  return std::nullopt;
}

// Copies the rows of `table` that read from `damaged` into `fresh`, keeping
// their ids; -1 when `fresh` could not take one.
int64_t CopyTable(sqlite3* damaged, sqlite3* fresh, const std::string& table, int columns,
                  std::string& problem) {
  // Damaged regions skipped before the rest of a table is given up.
  constexpr int kMaxSkips = 1000;
  Statement select(damaged, "select rowid, * from \"" + table + "\" where rowid >= ?1 order by rowid");
  if (select.get() == nullptr) return 0;
  std::string placeholders;
  for (int i = 0; i < columns; ++i) placeholders += i == 0 ? "?" : ", ?";
  Statement insert(fresh, "insert or ignore into \"" + table + "\" values(" + placeholders + ")");
  if (insert.get() == nullptr) {
    problem = sqlite3_errmsg(fresh);
    return -1;
  }
  int64_t copied = 0;
  int64_t start = INT64_MIN;
  for (int skips = 0; skips <= kMaxSkips; ++skips) {
    sqlite3_reset(select.get());
    sqlite3_bind_int64(select.get(), 1, start);
    int result = SQLITE_OK;
    while ((result = sqlite3_step(select.get())) == SQLITE_ROW) {
      const int64_t rowid = sqlite3_column_int64(select.get(), 0);
      for (int i = 0; i < columns; ++i)
        sqlite3_bind_value(insert.get(), i + 1, sqlite3_column_value(select.get(), i + 1));
      const int inserted = sqlite3_step(insert.get());
      sqlite3_reset(insert.get());
      if (inserted != SQLITE_DONE) {
        problem = sqlite3_errmsg(fresh);
        return -1;
      }
      // A row that a unique key of the fresh table already holds is skipped.
      copied += sqlite3_changes(fresh);
      if (rowid == INT64_MAX) return copied;
      start = rowid + 1;
    }
    if (result == SQLITE_DONE) return copied;
    const std::optional<int64_t> next = NextReadableRowid(select.get(), start);
    if (!next) return copied;
    start = *next;
  }
  return copied;
}

}  // namespace

std::string DescribeUnusableFile(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return "";
  if (!S_ISLNK(status.st_mode)) return KindOf(status.st_mode);
  struct stat target {};
  if (stat(path.c_str(), &target) != 0) {
    if (errno == ELOOP) return "a looping link";
    if (errno == ENOENT || errno == ENOTDIR) return "a dangling link";
    return "";
  }
  if (S_ISREG(target.st_mode)) return "";
  return "a link to " + KindOf(target.st_mode);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FindForeignTable(sqlite3* database, const UserSchema& schema) {
  Statement kinds(database, "select type from sqlite_master where name = ?1 collate nocase");
  if (kinds.get() == nullptr) return "";
  for (const UserTableSchema& table : schema) {
    sqlite3_reset(kinds.get());
    sqlite3_bind_text(kinds.get(), 1, table.name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(kinds.get()) == SQLITE_ROW) {
      const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(kinds.get(), 0));
      // No text is no answer (out of memory), not another kind.
      if (kind != nullptr && std::strcmp(kind, "table") != 0) return table.name + " is not a table";
    }
    const std::optional<std::string> columns = ColumnsOf(database, table.name);
    if (columns && !columns->empty() && !ExpectedColumns(table).empty() && *columns != ExpectedColumns(table))
      return "table " + table.name + " has other columns";
  }
  return "";
}

int64_t CarryRows(sqlite3* damaged, sqlite3* fresh, const UserSchema& schema, std::string& problem) {
  if (!Exec(fresh, "BEGIN", problem)) return -1;
  int64_t carried = 0;
  bool written = true;
  for (const UserTableSchema& table : schema) {
    for (const std::string& statement : table.statements)
      written = written && Exec(fresh, statement, problem);
  }
  for (const UserTableSchema& table : schema) {
    if (!written) break;
    const std::string& expected = ExpectedColumns(table);
    if (expected.empty() || ColumnsOf(damaged, table.name) != expected) continue;
    const int columns = static_cast<int>(std::count(expected.begin(), expected.end(), ',')) + 1;
    const int64_t copied = CopyTable(damaged, fresh, table.name, columns, problem);
    written = copied >= 0;
    carried += copied >= 0 ? copied : 0;
  }
  if (written && Exec(fresh, "COMMIT", problem)) return carried;
  std::string ignored;
  Exec(fresh, "ROLLBACK", ignored);
  return -1;
}
