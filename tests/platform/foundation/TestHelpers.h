// Helpers for tests of code that reads the environment or unpacks archives:
// an environment variable set for one scope, a small zip writer, a small
// disk for a home, and another process holding the installation lock.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Zip.h"
#include "tests/support/Processes.h"

namespace platformtest {

// Sets (or, with nothing, unsets) an environment variable and puts the old
// value back at the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    Set(value);
  }
  ~ScopedEnv() { Set(m_old); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const std::optional<std::string>& value) const {
    if (value) {
      setenv(m_name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(m_name.c_str());
    }
  }
  std::string m_name;
  std::optional<std::string> m_old;
};

struct ZipEntry {
  std::string name;   // ending in "/" for a folder
  std::string bytes;  // for a link: the link's target
  bool link = false;
};

// Writes a zip archive of `entries`; links are marked as Unix symbolic links.
inline void MakeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const ZipEntry& entry : entries) {
    zip_fileinfo info{};
    const unsigned long mode = entry.link                  ? (S_IFLNK | 0777)
                               : entry.name.ends_with("/") ? (S_IFDIR | 0755)
                                                           : (S_IFREG | 0644);
    info.external_fa = mode << 16;
    constexpr uLong kMadeOnUnix = (3u << 8) | 20u;
    ASSERT_EQ(
        zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6,
                             0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeOnUnix, 0),
        ZIP_OK);
    if (!entry.bytes.empty()) {
      ASSERT_EQ(zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())),
                ZIP_OK);
    }
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// `entries` followed by the list of their files and sizes that the installer
// checks an archive against, as the dictionary compiler writes it.
inline std::vector<ZipEntry> WithList(std::vector<ZipEntry> entries) {
  std::string list;
  for (const ZipEntry& entry : entries) {
    if (!entry.link && !entry.name.ends_with("/"))
      list += std::to_string(entry.bytes.size()) + " " + entry.name + "\n";
  }
  entries.push_back({"assets/files.lst", list});
  return entries;
}

// A small file system of our own for a home, where a test can make the disk
// full or read-only for real; tests skip where mounting is not allowed.
class SmallDisk {
 public:
  explicit SmallDisk(const std::filesystem::path& at) : m_at(at) {
    std::filesystem::create_directories(at);
    m_mounted = mount("tavrini-test", at.c_str(), "tmpfs", 0, "size=512k") == 0;
  }
  ~SmallDisk() {
    if (m_mounted) umount2(m_at.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return m_mounted; }
  bool SetReadOnly(bool readOnly) {
    return mount(nullptr, m_at.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), "size=512k") == 0;
  }

 private:
  std::filesystem::path m_at;
  bool m_mounted = false;
};

// Another process that holds the installation lock of `documents` (an
// installer holds it exclusively while it extracts) until it is killed.
class OtherInstaller {
 public:
  explicit OtherInstaller(const std::filesystem::path& documents,
                          tavrini::os::LockMode mode = tavrini::os::LockMode::Exclusive) {
    int ready[2];
    if (pipe(ready) != 0) return;
    m_child = tavrini::test::ForkChild([&] {
      const auto lock = tavrini::platform::InstallLock::Take(
          documents, mode, tavrini::os::Clock::now() + std::chrono::seconds(5));
      if (!lock.Held() || write(ready[1], "x", 1) != 1) return 1;
      pause();
      return 0;
    });
    char byte = 0;
    if (m_child > 0 && read(ready[0], &byte, 1) != 1) Kill();
    close(ready[0]);
    close(ready[1]);
  }
  ~OtherInstaller() { Kill(); }
  bool Running() const { return m_child > 0; }
  void Kill() {
    if (m_child <= 0) return;
    kill(m_child, SIGKILL);
    waitpid(m_child, nullptr, 0);
    m_child = -1;
  }

 private:
  pid_t m_child = -1;
};

}  // namespace platformtest
