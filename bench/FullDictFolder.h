// Where the Google Benchmark programs find the full dictionaries: the folder
// named by TAVRINI_DICT_DIR, else the build's dict/ seen from the build or
// from bench/ inside it; empty when none holds them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tavrini::bench {

inline std::filesystem::path FullDictFolder() {
  std::vector<std::filesystem::path> candidates;
  if (const char* dir = std::getenv("TAVRINI_DICT_DIR"); dir != nullptr && *dir != '\0')
    candidates.emplace_back(dir);
  candidates.emplace_back("dict");
  candidates.emplace_back("../dict");
  for (const std::filesystem::path& dir : candidates) {
    std::error_code ec;
    if (std::filesystem::exists(dir / "py.u.v1.idx", ec)) return dir;
  }
  return {};
}

}  // namespace tavrini::bench
