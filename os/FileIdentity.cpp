// File identities and the names damaged files are set aside under.
#include "os/FileIdentity.h"

#include <sys/stat.h>

#include <ctime>

namespace tavrini::os {

FileIdentity FileIdentity::OfDescriptor(int descriptor) {
  struct stat status {};
  // A negative descriptor or a failed fstat gives the default identity, which is not present and
  // compares equal to any other absent one.
  if (descriptor < 0 || fstat(descriptor, &status) != 0) return {};
  return {true, status.st_dev, status.st_ino};
}

FileIdentity FileIdentity::AtPath(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return {};
  return {true, status.st_dev, status.st_ino};
}

std::string AsideName(const std::string& path) {
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // When localtime_r fails, the stamp stays empty and the name ends in ".damaged-".
  if (localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string aside = path + ".damaged-" + stamp;
  struct stat status {};
  // lstat does not follow links, so a dangling link still takes a name; the first taken name moves
  // on to "-2".
  for (int n = 2; lstat(aside.c_str(), &status) == 0; ++n) {
    aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
  }
  return aside;
}

}  // namespace tavrini::os
