// What the programs that measure the engine and the keyboard (the benches,
// tavrini-engine-bench) count as a process's memory: its dirty pages (private
// and shared), which a phone charges against a keyboard; clean pages of the
// program and its mapped files can be dropped at any time and are not counted.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tavrini::tools {

// Writes a file's pages still waiting in the page cache to disk. A program
// or dictionary written moments ago (by the build) is mapped with dirty
// pages, which the system counts as the process's own until they are written
// back: a megabyte or more that has nothing to do with what it allocates.
inline void SettleFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Settles the running program and every file in `folder` and its subfolders
// (may be empty).
inline void SettleMappedFiles(const std::filesystem::path& folder) {
  SettleFile("/proc/self/exe");
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return;
  // Advanced with the error code: a listing that fails part way settles
  // what it listed rather than throwing out of the measurement.
  std::filesystem::recursive_directory_iterator entry(folder, ec);
  for (; !ec && entry != std::filesystem::recursive_directory_iterator(); entry.increment(ec)) {
    std::error_code typeError;
    if (entry->is_regular_file(typeError)) SettleFile(entry->path());
  }
}

// Private_Dirty + Shared_Dirty of the whole process, in kB; 0 when the
// system does not tell.
inline long DirtyKilobytes() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  long total = 0;
  for (std::string line; std::getline(rollup, line);) {
    if (line.starts_with("Private_Dirty:") || line.starts_with("Shared_Dirty:")) {
      total += std::strtol(line.c_str() + line.find(':') + 1, nullptr, 10);
    }
  }
  return total;
}

}  // namespace tavrini::tools
