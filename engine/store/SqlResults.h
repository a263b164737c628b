// What a failed SQLite result says (whether it may pass, and why it failed,
// for a line), and the one way the store prints a line: the layer below the
// guard of the file and the connection, which both use it.
#pragma once

#include <sqlite3.h>

#include <string>

// What becomes of a write that did not reach the file: another process
// held the file until the wait ended, it failed for a reason that may pass
// (both are worth trying again later), or for a lasting one (it is lost).
enum class WriteFate { HeldBack, Failed, Lost };

// The fate of a write refused for `error` (0: no system reason known, taken
// to pass).
WriteFate FateOfError(int error);

// Every line the store prints on standard error goes through here, as
// "tavrini: MESSAGE".
void ReportStoreProblem(const std::string& message);

// A statement that failed for a reason that may pass while the process runs:
// a full disk, a file or folder that may not be written now, no descriptor or
// memory left. Such a failure says nothing about the file's content. `handle`
// gives the system's error behind an I/O failure.
bool ResultMayPass(sqlite3* handle, int result);

// The fate of a statement that failed with `result`.
WriteFate FateOfResult(sqlite3* handle, int result);

// Why `result` failed, for a line: the system's reason behind an I/O failure
// or a file that cannot be opened (a quota, no descriptor left), the file or
// its journal that may not be written, else `message` (SQLite's message of
// the statement) when given, else SQLite's text for the result.
std::string ReasonOfResult(sqlite3* handle, int result, const std::string& message = "");
