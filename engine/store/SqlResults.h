// What a failed SQLite result says (whether it may pass, and why it failed,
// for a line), and the one way the store prints a line: the layer below the
// guard of the file and the connection, which both use it.
#pragma once

#include <sqlite3.h>

#include <string>

// Every line the store prints on standard error goes through here, as
// "tavrini: MESSAGE".
void ReportStoreProblem(const std::string& message);

// A statement that failed for a reason that may pass while the process runs:
// a full disk, a file or folder that may not be written now, no descriptor or
// memory left. Such a failure says nothing about the file's content. `handle`
// gives the system's error behind an I/O failure.
bool ResultMayPass(sqlite3* handle, int result);

// Why `result` failed, for a line: the system's reason behind an I/O failure
// or a file that cannot be opened (a quota, no descriptor left), else SQLite's.
std::string ReasonOfResult(sqlite3* handle, int result);
