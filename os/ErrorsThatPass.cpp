// The system errors that may pass.
#include "os/ErrorsThatPass.h"

#include <limits.h>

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

bool NameTooLong(const std::string& path) {
  if (path.size() >= PATH_MAX) return true;
  size_t start = 0;
  // Measures each part before a slash: for "a//bc" the parts are 1 and 0 bytes long, and start
  // ends at 3.
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
    if (slash - start > NAME_MAX) return true;
    start = slash + 1;
  }
  // The part after the last slash has no slash after it and is measured here; a path ending in a
  // slash leaves 0.
  return path.size() - start > NAME_MAX;
}

bool ErrorMayPassOn(int error, const std::string& path) {
  // ENAMETOOLONG lasts for ErrorLasts, but passes here when no part of the path as given is too
  // long.
  return ErrorMayPass(error) || (error == ENAMETOOLONG && !NameTooLong(path));
}

}  // namespace tavrini::os
