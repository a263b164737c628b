// Where the benchmarks find the dictionaries, and how a benchmark refuses to
// run without them: an engine started on a folder that lacks them answers
// with empty lists, three times faster in a fraction of the memory, and its
// figures would pass for the real ones.
//
// The full dictionaries are the folder named by TAVRINI_DICT_DIR, else the
// build's dict/ seen from the build or from bench/ inside it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/base/BaseTable.h"

namespace tavrini::bench {

// Why no archive of dictionaries is at `archive` (a bundle's assets.zip):
// empty when it is a file that can be read.
inline std::string MissingArchive(const std::filesystem::path& archive) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(archive, ec) && ::access(archive.c_str(), R_OK) == 0) return {};
  return "no dictionaries: cannot read " + archive.string() +
         "; build them with cmake --build BUILD --target dicts, or name a bundle in TAVRINI_BUNDLE";
}

// The folder of the full dictionaries; empty when none holds them all.
inline std::filesystem::path FullDictFolder() {
  std::vector<std::filesystem::path> candidates;
  if (const char* dir = std::getenv("TAVRINI_DICT_DIR"); dir != nullptr && *dir != '\0')
    candidates.emplace_back(dir);
  candidates.emplace_back("dict");
  candidates.emplace_back("../dict");
  for (const std::filesystem::path& dir : candidates) {
    if (::MissingDictionaries(dir).empty()) return dir;
  }
  return {};
}

// Why FullDictFolder() finds none; empty when it finds them.
inline std::string MissingFullDictionaries() {
  if (!FullDictFolder().empty()) return {};
  const char* dir = std::getenv("TAVRINI_DICT_DIR");
  std::error_code ec;
  const std::string missing = dir != nullptr && *dir != '\0' ? ::MissingDictionaries(dir)
                                                             : "no dictionaries in dict/ or ../dict/ of " +
                                                                   std::filesystem::current_path(ec).string();
  return missing +
         "; build them with cmake --build BUILD --target dicts and run from BUILD or BUILD/bench, or name "
         "their folder in TAVRINI_DICT_DIR";
}

// Ends the program when `missing` gives a reason: one line on stderr naming
// the program, and exit status 2.
inline void RefuseWhenMissing(const char* program, const std::string& missing) {
  if (missing.empty()) return;
  std::fprintf(stderr, "%s: %s\n", std::filesystem::path(program).filename().c_str(), missing.c_str());
  std::exit(2);
}

}  // namespace tavrini::bench
