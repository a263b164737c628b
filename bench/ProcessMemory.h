// What the benchmarks count as a process's memory: its dirty pages (private
// and shared), which a phone charges against a keyboard; clean pages of the
// program and its mapped files can be dropped at any time and are not counted.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace tavrini::bench {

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

}  // namespace tavrini::bench
