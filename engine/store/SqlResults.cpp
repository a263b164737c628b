// What failed SQLite results say, and the store's lines.
#include "engine/store/SqlResults.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os/ErrorsThatPass.h"
#include "os/HeldLines.h"

namespace {

// SQLite opens a journal that it may not write (another user's, or one
// made read-only) for reading only: its first write to it fails with EBADF,
// and the writes after it find the database read-only. A journal it may not
// remove fails its removal. Each is a permission on the journal, which
// passes once the journal goes or its mode changes. What to say of it, or
// empty for any other failure.
std::string JournalProblem(sqlite3* handle, int result) {
  if (handle == nullptr) return "";
  const int error = (result & 0xff) == SQLITE_IOERR ? sqlite3_system_errno(handle) : 0;
  const bool removal = result == SQLITE_IOERR_DELETE;
  const bool readOnly = (result & 0xff) == SQLITE_READONLY && sqlite3_db_readonly(handle, "main") == 0;
  if (error != EBADF && !removal && !readOnly) return "";
  const char* database = sqlite3_db_filename(handle, "main");
  if (database == nullptr || *database == '\0') return "";
  const std::string journal = std::string(database) + "-journal";
  // SQLite does not keep the system's reason of a removal that failed.
  if (removal) return "its journal " + journal + " cannot be removed";
  // The journal as it is now says why, unless it has gone since.
  const int descriptor = open(journal.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  const int refused = descriptor < 0 ? errno : 0;
  if (descriptor >= 0) close(descriptor);
  const bool permission = refused == EACCES || refused == EPERM || refused == EROFS;
  if (readOnly && !permission) return "";
  return "its journal " + journal + " may not be written" +
         (permission ? " (" + std::string(std::strerror(refused)) + ")" : std::string());
}

}  // namespace

WriteFate FateOfError(int error) {
  return error == 0 || tavrini::os::ErrorMayPass(error) ? WriteFate::Failed : WriteFate::Lost;
}

WriteFate FateOfResult(sqlite3* handle, int result) {
  if ((result & 0xff) == SQLITE_BUSY || (result & 0xff) == SQLITE_LOCKED) return WriteFate::HeldBack;
  return ResultMayPass(handle, result) ? WriteFate::Failed : WriteFate::Lost;
}

bool ResultMayPass(sqlite3* handle, int result) {
  switch (result & 0xff) {
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
      return true;
    case SQLITE_IOERR:
      return result == SQLITE_IOERR_NOMEM || !JournalProblem(handle, result).empty() ||
             (handle != nullptr && tavrini::os::ErrorMayPass(sqlite3_system_errno(handle)));
    default:
      return false;
  }
}

std::string ReasonOfResult(sqlite3* handle, int result, const std::string& message) {
  if (result == SQLITE_IOERR_NOMEM) return sqlite3_errstr(SQLITE_NOMEM);
  const std::string journal = JournalProblem(handle, result);
  if (!journal.empty()) return journal;
  // SQLite opens a database file that it may not write for reading only,
  // and says of it only that the database is read-only.
  if (result == SQLITE_READONLY && handle != nullptr && sqlite3_db_readonly(handle, "main") == 1)
    return "the file itself is read-only";
  const int error = handle != nullptr ? sqlite3_system_errno(handle) : 0;
  // SQLite's "disk I/O error" says less than the system's reason behind it.
  if (((result & 0xff) == SQLITE_IOERR || (result & 0xff) == SQLITE_CANTOPEN) && error != 0)
    return std::strerror(error);
  return message.empty() ? sqlite3_errstr(result) : message;
}

void ReportStoreProblem(const std::string& message) {
  tavrini::os::HeldLines::Say(message);
}
