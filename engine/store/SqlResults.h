// What a failed SQLite result says, from the result and the system's error
// behind it alone: whether it may pass, and why it failed, for a line. What
// the files say besides (a journal that may not be written) is the guard's to
// judge (FileGuard.h), once for each failure.
#pragma once

#include <string>

// What becomes of a write that did not reach the file: another process
// held the file until the wait ended, it failed for a reason that may pass
// (both are worth trying again later), or for a lasting one (it is lost).
enum class WriteFate { HeldBack, Failed, Lost };

// Why a write did not reach the file and what becomes of it, decided once
// where the failure is met and handed up as it is. An empty reason is no
// problem at all.
struct WriteProblem {
  WriteFate fate = WriteFate::Failed;
  std::string reason;

  explicit operator bool() const { return !reason.empty(); }
};

// The fate of a write refused for `error` (0: no system reason known, taken
// to pass).
WriteFate FateOfError(int error);

// The fate of a statement that failed with `result`, `systemError` being the
// system's error behind it (sqlite3_system_errno). Another process's lock
// holds it back; a full disk, a file or folder that may not be written or
// opened now, no memory, and an I/O failure whose system error may pass,
// fail it for now; anything else (a malformed statement, a constraint, an
// I/O failure of a lasting kind) loses it.
WriteFate FateOfResult(int result, int systemError);

// True when FateOfResult is not Lost.
bool ResultMayPass(int result, int systemError);

// Why `result` failed, for a line: the system's reason behind an I/O failure
// or a file that cannot be opened (a quota, no descriptor left), else
// `message` (SQLite's message of the statement) when given, else SQLite's
// text for the result.
std::string ReasonOfResult(int result, int systemError, const std::string& message = "");
