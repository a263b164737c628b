// What failed SQLite results say, and the store's lines.
#include "engine/store/SqlResults.h"

#include <cstring>

#include "os/ErrorsThatPass.h"
#include "os/HeldLines.h"

bool ResultMayPass(sqlite3* handle, int result) {
  switch (result & 0xff) {
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
      return true;
    case SQLITE_IOERR:
      return result == SQLITE_IOERR_NOMEM ||
             (handle != nullptr && tavrini::os::ErrorMayPass(sqlite3_system_errno(handle)));
    default:
      return false;
  }
}

std::string ReasonOfResult(sqlite3* handle, int result) {
  if (result == SQLITE_IOERR_NOMEM) return sqlite3_errstr(SQLITE_NOMEM);
  const int error = handle != nullptr ? sqlite3_system_errno(handle) : 0;
  if (((result & 0xff) == SQLITE_IOERR || (result & 0xff) == SQLITE_CANTOPEN) && error != 0)
    return std::strerror(error);
  return sqlite3_errstr(result);
}

void ReportStoreProblem(const std::string& message) {
  tavrini::os::HeldLines::Say(message);
}
