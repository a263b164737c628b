/*
 * Implements the shared test helpers: a uniquely named temporary folder removed when destroyed,
 * the fixture and dictionary folders taken from environment variables with build-time defaults,
 * whole-file reading and replacing, and a fixed list of ways to damage a dictionary file.
 */
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tavrini::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavrini-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so pattern then holds the created folder's name.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // Errors are ignored so that the destructor never throws.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path FixturesDir() {
  const char* dir = std::getenv("TAVRINI_FIXTURES");
  return std::filesystem::path(dir ? dir : TAVRINI_DEFAULT_FIXTURES);
}

std::filesystem::path FullDictDir() {
  const char* dir = std::getenv("TAVRINI_DICT_DIR");
  if (dir == nullptr) dir = TAVRINI_DEFAULT_DICT_DIR;
  // A variable set empty turns the dictionaries off, so their tests skip.
  if (*dir == '\0') return {};
  std::filesystem::path path(dir);
  std::error_code ec;
  // Either file marks the folder as built; a failed check counts as absent.
  if (!std::filesystem::exists(path / "py.s.dat", ec) && !std::filesystem::exists(path / "wb.idx", ec)) {
    return {};
  }
  return path;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const std::vector<FileDamage>& FileDamagesOfKind() {
  namespace fs = std::filesystem;
  // Built once on the first call and returned by reference.
  static const std::vector<FileDamage> damages = {
      {"a folder",
       [](const fs::path& file) {
         fs::remove(file);
         fs::create_directories(file / "inner");
       }},
      {"a pipe",
       [](const fs::path& file) {
         fs::remove(file);
         ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
       }},
      {"a link to a device",
       [](const fs::path& file) {
         fs::remove(file);
         fs::create_symlink("/dev/zero", file);
       }},
      {"a huge sparse file", [](const fs::path& file) { fs::resize_file(file, 3ull << 30); }},
  };
  return damages;
}

}  // namespace tavrini::test
