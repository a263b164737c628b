// A disk that cannot give or take a file, for the tests of what a carry of
// learned counts or a write of the user database does then: this file's
// source stands in for the system's `open`, `faccessat`, `msync` and writes in every test
// program it is built into (a program adds it to its own sources, so that the
// stand-ins are always linked in).
#pragma once

#include <string>

namespace testfiles {

// While armed, opening the file at `refused` fails with `error` (the next
// `refusals` opens, or every one while `refusals` is negative; only the opens
// for writing when `writesOnly` is set, as for a file that the process may
// read but not write, which file modes cannot make of it when it runs as
// root; or the removals of it instead of the opens when `removals` is
// set; an access check for writing is refused as such an open is, without
// using up a refusal), and every msync fails with EIO when `failMsync` is set; msyncs are
// counted. Every other call goes to the system's own.
struct FailingFiles {
  std::string refused;
  int error = 0;
  int refusals = -1;
  bool failMsync = false;
  int msyncs = 0;
  bool writesOnly = false;
  bool removals = false;
  // The opens and removals refused so far.
  int refusedSoFar = 0;
};

// The armed failures, or nullptr for none.
extern FailingFiles* g_failing;

// While armed, a write (write, pwrite, pwrite64) to a file whose path begins
// with `prefix` (is `prefix`, when `whole` is set) fails with `error`
// (ENOSPC for a full disk, EDQUOT for a quota).
struct UnwritableFiles {
  std::string prefix;
  int error = 0;
  bool whole = false;
};

extern UnwritableFiles* g_unwritable;

}  // namespace testfiles
