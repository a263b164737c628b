// What a failed SQLite result says, from the result and the system's error
// behind it alone: whether it may pass, and why it failed, for a line. What
// the files say besides (a journal that may not be written) is the guard's to
// judge (FileGuard.h), once for each failure.
#pragma once

#include <string>

// What becomes of a write that did not reach the file: another process
// held the file until the wait ended, it failed for a reason that may pass
// (both are worth trying again later), or for a lasting one (it is lost).
// A problem may also be none at all, or one that what refused the write
// noted and told already (a write of the tables' making that failed), which
// is not noted or told again.
enum class WriteFate { None, HeldBack, Failed, Lost, Told };

// Why a write did not reach the file and what becomes of it, decided once
// where the failure is met and handed up as it is. The fate says what it
// is; the reason is only for the line (it is given for HeldBack, Failed and
// Lost).
struct WriteProblem {
  WriteFate fate = WriteFate::None;
  std::string reason;

  explicit operator bool() const { return fate != WriteFate::None; }
};

// The fate of a write refused for `error` met on `path` (0: no system reason
// known, taken to pass; a name too long only through a link passes).
WriteFate FateOfError(int error, const std::string& path);

// The fate of a statement that failed with `result`, `systemError` being the
// system's error behind it (sqlite3_system_errno). Another process's lock
// holds it back; a full disk, a file or folder that may not be written or
// opened now, no memory, an I/O failure whose system error may pass, and a
// write to a file that SQLite could open for reading only (EBADF: see
// SqlResults.cpp), fail it for now; anything else (a malformed statement, a
// constraint, an I/O failure of a lasting kind) loses it. Never None or Told.
WriteFate FateOfResult(int result, int systemError);

// True when FateOfResult is not Lost.
bool ResultMayPass(int result, int systemError);

// Why `result` failed, for a line: the system's reason behind an I/O failure
// or a file that cannot be opened (a quota, no descriptor left), else
// `message` (SQLite's message of the statement) when given, else SQLite's
// text for the result.
std::string ReasonOfResult(int result, int systemError, const std::string& message = "");
