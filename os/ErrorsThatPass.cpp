// The system errors that may pass.
#include "os/ErrorsThatPass.h"

#include <cerrno>

namespace tavrini::os {

bool ShortOfResources(int error) {
  return error == EMFILE || error == ENFILE || error == ENOMEM || error == EAGAIN;
}

bool ErrorMayPass(int error) {
  if (ShortOfResources(error)) return true;
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EINTR:
    case ENOLCK:
    case EACCES:
    case EPERM:
    case EROFS:
      return true;
    default:
      return false;
  }
}

}  // namespace tavrini::os
