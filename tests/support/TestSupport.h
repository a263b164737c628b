// Shared helpers of the test executables: a fresh temporary folder per test,
// the fixture folder, and the folder of the full dictionaries when they are built.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavrini::test {

// A folder created empty for one test and removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Path of `name` inside the folder, as a string.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Folder of the small fixtures (tests/fixtures).
std::filesystem::path FixturesDir();

// Folder of the full dictionaries built by the `dicts` target, or an empty path
// when they have not been built (tests on them are skipped then).
std::filesystem::path FullDictDir();

// Whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Writes `bytes` to `path`, replacing it.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// Ways a dictionary file in a home can be damaged that must neither hang nor
// abort a start: a folder, a pipe, a link to a device, a huge sparse file.
struct FileDamage {
  const char* what;
  void (*damage)(const std::filesystem::path& file);
};
const std::vector<FileDamage>& FileDamagesOfKind();

}  // namespace tavrini::test
