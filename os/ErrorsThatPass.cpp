// The system errors that may pass.
#include "os/ErrorsThatPass.h"

#include <cerrno>

namespace tavrini::os {

bool ShortOfResources(int error) {
  return error == EMFILE || error == ENFILE || error == ENOMEM || error == EAGAIN;
}

bool ErrorLasts(int error) {
  switch (error) {
    case ENAMETOOLONG:
    case EINVAL:
    case EBADF:
    case EFAULT:
    case ENOSYS:
    case EOPNOTSUPP:
      return true;
    default:
      return false;
  }
}

bool ErrorMayPass(int error) {
  return error != 0 && !ErrorLasts(error);
}

}  // namespace tavrini::os
