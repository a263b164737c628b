// What the store does with a "UserData.db" that cannot serve as it is: it
// tells what stands at the path when that is no file, finds a table of ours
// with other columns, and fills a fresh database with the rows of the old
// one that still read.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

// One table of the user database: its name and the statements that make it
// (the table, then its indexes), each creating only what is missing.
struct UserTableSchema {
  std::string name;
  std::vector<std::string> statements;
};
using UserSchema = std::vector<UserTableSchema>;

// What stands at `path` when SQLite cannot use it as a file: "a folder", "a
// pipe", "a socket", "a device", "a link to a folder" (and so on), "a
// dangling link" or "a looping link". Empty for a regular file, a link to
// one, nothing at all, or a path that cannot be looked at (the open then says
// why).
std::string DescribeUnusableFile(const std::string& path);

// The folder of `path` ("." when it names none).
std::string FolderOf(const std::string& path);

// The first table of `schema` that `database` holds with other columns than
// the schema gives it, or whose name it uses for something else than a table:
// "table NAME has other columns" or "NAME is not a table". Empty when there
// is none; a schema that cannot be read is left to the damage checks.
std::string FindForeignTable(sqlite3* database, const UserSchema& schema);

// Makes the tables of `schema` in `fresh` (an empty database) and copies into
// it, in one transaction, every row of those tables in `damaged` that still
// reads; tables that `damaged` holds with other columns are left out. Rows in
// damaged pages are skipped and the reading goes on after them. The number
// of rows copied, or -1 when `fresh` could not be written (why in `problem`).
int64_t CarryRows(sqlite3* damaged, sqlite3* fresh, const UserSchema& schema, std::string& problem);
