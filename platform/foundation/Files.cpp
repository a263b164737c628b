// Whole-file reads and atomic writes with POSIX calls, so that the data is on
// disk before the rename makes it visible; folders whose place a file took.
#include "platform/foundation/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "os/FileIdentity.h"

namespace tavrini::platform {

namespace fs = std::filesystem;

namespace {

// A descriptor closed however the read that opened it ends, memory that
// runs out while its bytes grow included.
class ClosingDescriptor {
 public:
  // Takes `number` as open returned it (negative where it failed).
  explicit ClosingDescriptor(int number) : m_number(number) {}
  ~ClosingDescriptor() {
    if (m_number >= 0) ::close(m_number);
  }
  ClosingDescriptor(const ClosingDescriptor&) = delete;
  ClosingDescriptor& operator=(const ClosingDescriptor&) = delete;

  int number() const { return m_number; }

 private:
  int m_number;
};

}  // namespace

std::optional<std::string> ReadWholeFile(const fs::path& path) {
  int error = 0;
  return ReadWholeFile(path, error);
}

std::optional<std::string> ReadWholeFile(const fs::path& path, int& error) {
  error = 0;
  const ClosingDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.number() < 0) {
    error = errno;
    return std::nullopt;
  }
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(file.number(), buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<size_t>(got));
    } else if (got == 0) {
      return bytes;
    } else if (errno != EINTR) {
      error = errno;
      return std::nullopt;
    }
  }
}

std::string ReadSmallFile(const fs::path& path, uint64_t largest) {
  std::string bytes;
  const ClosingDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.number() < 0) return bytes;
  struct stat status {};
  if (::fstat(file.number(), &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<uint64_t>(status.st_size) <= largest) {
    bytes.resize(static_cast<size_t>(status.st_size));
    const ssize_t read = ::read(file.number(), bytes.data(), bytes.size());
    bytes.resize(read > 0 ? static_cast<size_t>(read) : 0);
  }
  return bytes;
}

std::vector<fs::directory_entry> FolderEntries(const fs::path& folder, std::error_code& ec) {
  std::vector<fs::directory_entry> entries;
  // A range-for would advance with the increment that throws.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  if (ec) entries.clear();
  return entries;
}

bool RemoveTree(const fs::path& path, std::error_code& ec) {
  ec.clear();
  const auto failed = [&ec](int error) {
    if (!ec) ec.assign(error, std::generic_category());
  };
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) failed(errno);
    return !ec;
  }
  if (S_ISDIR(status.st_mode)) {
    // Listed whole, and so closed, before anything in it is removed.
    std::error_code listed;
    const std::vector<fs::directory_entry> entries = FolderEntries(path, listed);
    if (listed) failed(listed.value());
    for (const fs::directory_entry& entry : entries) {
      std::error_code removed;
      if (!RemoveTree(entry.path(), removed)) failed(removed.value());
    }
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT) failed(errno);
  } else if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    failed(errno);
  }
  return !ec;
}

bool WriteFileAtomically(const fs::path& path, const std::string& bytes, std::string& error) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  if (ec) {
    error = "cannot create " + path.parent_path().string() + ": " + ec.message();
    return false;
  }
  std::string temporary = path.string() + ".tmp-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot create a temporary file beside " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  const char* data = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ok = false;
      break;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  if (ok) ok = ::fsync(fd) == 0;
  const int savedErrno = errno;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  error = "cannot write " + path.string() + ": " + std::strerror(ok ? errno : savedErrno);
  ::unlink(temporary.c_str());
  return false;
}

bool MakeFolderSettingAside(const fs::path& base, const fs::path& relative, std::string& line) {
  line.clear();
  std::error_code ec;
  // Each level from the top, so that a file in the place of a parent moves too.
  fs::path partial = base;
  for (const fs::path& part : relative) {
    partial /= part;
    // A link to a folder serves as the folder.
    if (!fs::exists(fs::symlink_status(partial, ec)) || fs::is_directory(fs::status(partial, ec))) continue;
    const std::string aside = os::AsideName(partial.string());
    if (::rename(partial.c_str(), aside.c_str()) != 0) {
      line = partial.string() + " is not a folder and cannot be moved aside: " + std::strerror(errno);
      return false;
    }
    line = partial.string() + " was not a folder: moved aside to " + aside;
    break;
  }
  fs::create_directories(base / relative, ec);
  return true;
}

}  // namespace tavrini::platform
