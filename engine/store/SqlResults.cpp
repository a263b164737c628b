// What failed SQLite results say.
#include "engine/store/SqlResults.h"

#include <sqlite3.h>

#include <cstring>

#include "os/ErrorsThatPass.h"

WriteFate FateOfError(int error) {
  return error == 0 || tavrini::os::ErrorMayPass(error) ? WriteFate::Failed : WriteFate::Lost;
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
      return result == SQLITE_IOERR_NOMEM || tavrini::os::ErrorMayPass(systemError) ? WriteFate::Failed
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
  // SQLite's "disk I/O error" says less than the system's reason behind it.
  if (((result & 0xff) == SQLITE_IOERR || (result & 0xff) == SQLITE_CANTOPEN) && systemError != 0)
    return std::strerror(systemError);
  return message.empty() ? sqlite3_errstr(result) : message;
}
