// Which file stands somewhere: a file that another process replaced by
// rename is another file, though its path is the same.
#pragma once

#include <sys/types.h>

#include <string>

namespace tavrini::os {

struct FileIdentity {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;

  // The file open at `descriptor`; nothing for a closed one.
  static FileIdentity OfDescriptor(int descriptor);
  // What `path` leads to, links followed; nothing when nothing is there.
  static FileIdentity AtPath(const std::string& path);

  bool operator==(const FileIdentity& other) const {
    return present == other.present && (!present || (device == other.device && inode == other.inode));
  }
};

// A free name beside `path` for a damaged file set aside:
// "<path>.damaged-YYYYMMDD-HHMMSS", with "-2", "-3", ... when that is taken.
std::string AsideName(const std::string& path);

}  // namespace tavrini::os
