// What failed SQLite results say.
#include "engine/store/SqlResults.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include "os/ErrorsThatPass.h"

namespace {

// A write to a descriptor open for reading only fails with EBADF. SQLite
// opens a file for reading only where it may not write it (a journal of
// another user, or one made read-only), and only then: the descriptors
// SQLite writes to are its own, and nothing else of the program touches
// them. So EBADF from SQLite's I/O is a permission on a file that someone
// else controls, which passes when that file goes or its mode changes; it
// is judged so at the failure, whether the file is still there when it is
// looked at or not (SQLite removes an empty journal it could not write).
bool ReadOnlyDescriptor(int result, int systemError) {
  return (result & 0xff) == SQLITE_IOERR && systemError == EBADF;
}

}  // namespace

WriteFate FateOfError(int error, const std::string& path) {
  return error == 0 || tavrini::os::ErrorMayPassOn(error, path) ? WriteFate::Failed : WriteFate::Lost;
}

WriteFate FateOfResult(int result, int systemError) {
  switch (result & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return WriteFate::HeldBack;
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
      return WriteFate::Failed;
    case SQLITE_IOERR:
      return result == SQLITE_IOERR_NOMEM || ReadOnlyDescriptor(result, systemError) ||
                     tavrini::os::ErrorMayPass(systemError)
                 ? WriteFate::Failed
                 : WriteFate::Lost;
    default:
      return WriteFate::Lost;
  }
}

bool ResultMayPass(int result, int systemError) {
  return FateOfResult(result, systemError) != WriteFate::Lost;
}

std::string ReasonOfResult(int result, int systemError, const std::string& message) {
  if (result == SQLITE_IOERR_NOMEM) return sqlite3_errstr(SQLITE_NOMEM);
  if (ReadOnlyDescriptor(result, systemError))
    return std::string("a file SQLite could open for reading only takes no write (") + std::strerror(EBADF) +
           ")";
  // SQLite's "disk I/O error" says less than the system's reason behind it.
  if (((result & 0xff) == SQLITE_IOERR || (result & 0xff) == SQLITE_CANTOPEN) && systemError != 0)
    return std::strerror(systemError);
  return message.empty() ? sqlite3_errstr(result) : message;
}
