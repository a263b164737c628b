// First-start extraction of the dictionary archive and the folders it goes to.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tools/engine/Assets.h"

namespace {

namespace fs = std::filesystem;
using tavrini::console::DocumentsFolder;
using tavrini::console::PrepareAssets;
using tavrini::test::ReadFile;
using tavrini::test::TempDir;

using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes a zip archive; a name ending in "/" is a folder.
void MakeZip(const fs::path& path, const Entries& entries) {
  // The ASSERTs here return from MakeZip only, not from the calling test, so the caller goes on
  // with whatever archive was written; the failure still marks the test.
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, bytes] : entries) {
    zip_fileinfo info{};
    // Each entry is deflated at level 6 with no extra fields or comment; the name alone decides
    // whether the reader sees a folder.
    ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6),
              ZIP_OK);
    // Folder entries and other empty entries get no data written, only the opened and closed
    // entry.
    if (!bytes.empty()) {
      ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
    }
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  // Closing the archive writes its central directory; without this call an unzip would find no
  // entries.
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// The smallest archive that installs: the dictionary file under assets/dict/ (the "no dictionary
// folder" case shows that folder is required) and an empty assets/user/MB/ that extraction must
// still create.
const Entries kGoodArchive = {
    {"assets/", ""},      {"assets/dict/", ""},    {"assets/dict/py.s.dat", "ni\t你\n"},
    {"assets/user/", ""}, {"assets/user/MB/", ""},
};

// Looks only at the direct children of `documents`, for the ".assets-extract-" prefix that the
// interrupted-start test plants.
bool HasTemporaryFolder(const fs::path& documents) {
  for (const fs::directory_entry& entry : fs::directory_iterator(documents)) {
    if (entry.path().filename().string().starts_with(".assets-extract-")) return true;
  }
  return false;
}

TEST(AssetsTest, FirstStartExtractsOnceAndLaterStartsKeepTheFolder) {
  TempDir dir;
  const fs::path archive = dir.path() / "assets.zip";
  const fs::path documents = dir.path() / "Documents";
  MakeZip(archive, kGoodArchive);
  std::string error;
  ASSERT_TRUE(PrepareAssets(archive, documents, error)) << error;
  EXPECT_EQ(ReadFile(documents / "assets" / "dict" / "py.s.dat"), "ni\t你\n");
  EXPECT_TRUE(fs::is_directory(documents / "assets" / "user" / "MB"));
  EXPECT_FALSE(HasTemporaryFolder(documents));

  // The folder exists now: nothing is extracted again, even over a changed file.
  tavrini::test::WriteFile(documents / "assets" / "dict" / "py.s.dat", "changed");
  // With the archive gone, the second call can only succeed by not reading it, so a kept folder
  // proves nothing was extracted.
  fs::remove(archive);
  ASSERT_TRUE(PrepareAssets(archive, documents, error)) << error;
  EXPECT_EQ(ReadFile(documents / "assets" / "dict" / "py.s.dat"), "changed");
}

TEST(AssetsTest, InterruptedStartIsRetriedAndKeepsWhatTheUserFolderHolds) {
  TempDir dir;
  const fs::path archive = dir.path() / "assets.zip";
  const fs::path documents = dir.path() / "Documents";
  MakeZip(archive, kGoodArchive);
  // Left behind by a start that stopped half way: a temporary folder, and a
  // user folder that already holds the database.
  fs::create_directories(documents / ".assets-extract-abc123" / "assets" / "dict");
  // This half-written copy must not win: the check below expects the archive's bytes, not "half".
  tavrini::test::WriteFile(documents / ".assets-extract-abc123" / "assets" / "dict" / "py.s.dat", "half");
  fs::create_directories(documents / "assets" / "user" / "MB");
  tavrini::test::WriteFile(documents / "assets" / "user" / "MB" / "UserData.db", "learned");

  std::string error;
  // One call both throws away the leftover temporary folder and extracts again, and it must keep
  // the database already in the user folder.
  ASSERT_TRUE(PrepareAssets(archive, documents, error)) << error;
  EXPECT_EQ(ReadFile(documents / "assets" / "dict" / "py.s.dat"), "ni\t你\n");
  EXPECT_EQ(ReadFile(documents / "assets" / "user" / "MB" / "UserData.db"), "learned");
  EXPECT_FALSE(HasTemporaryFolder(documents));
}

TEST(AssetsTest, UnsafeOrDamagedArchiveInstallsNothing) {
  const struct {
    const char* what;
    std::optional<Entries> entries;  // none: not a zip at all
  } cases[] = {
      {"parent folder", Entries{{"assets/dict/py.s.dat", "x"}, {"../evil", "x"}}},
      {"parent inside", Entries{{"assets/dict/py.s.dat", "x"}, {"assets/../../evil", "x"}}},
      {"absolute", Entries{{"assets/dict/py.s.dat", "x"}, {"/tmp/evil", "x"}}},
      {"no dictionary folder", Entries{{"assets/user/", ""}}},
      {"not a zip", std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path archive = dir.path() / "assets.zip";
    const fs::path documents = dir.path() / "Documents";
    if (c.entries) {
      MakeZip(archive, *c.entries);
    } else {
      // The "not a zip" case: a few bytes with no archive behind them.
      tavrini::test::WriteFile(archive, "PK\x03\x04 but nothing after");
    }
    std::string error;
    EXPECT_FALSE(PrepareAssets(archive, documents, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_FALSE(fs::exists(documents / "assets" / "dict")) << c.what;
    // Both "../evil" and "assets/../../evil", taken from `documents`, would land at dir/evil, so
    // this one check covers both escapes.
    EXPECT_FALSE(fs::exists(dir.path() / "evil")) << c.what;
    EXPECT_FALSE(HasTemporaryFolder(documents)) << c.what;
  }
  TempDir dir;
  std::string error;
  // An archive that does not exist fails as well, with the Documents folder not yet made.
  EXPECT_FALSE(PrepareAssets(dir.path() / "missing.zip", dir.path() / "Documents", error));
}

TEST(AssetsTest, DocumentsFolderFollowsTheEnvironment) {
  // The values are copied into strings, since a later setenv of the same name can free the memory
  // getenv pointed at.
  const char* saved[] = {std::getenv("TAVRINI_HOME"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME")};
  const std::string savedText[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "",
                                   saved[2] ? saved[2] : ""};
  setenv("HOME", "/home/someone", 1);
  setenv("TAVRINI_HOME", "/data/tavrini-home", 1);
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  // The order is TAVRINI_HOME as it stands, then XDG_DATA_HOME with "tavrini" added, then
  // HOME/.local/share/tavrini.
  EXPECT_EQ(DocumentsFolder(), fs::path("/data/tavrini-home"));
  unsetenv("TAVRINI_HOME");
  EXPECT_EQ(DocumentsFolder(), fs::path("/data/xdg/tavrini"));
  // An empty XDG_DATA_HOME counts as unset, so the HOME fallback is used.
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(DocumentsFolder(), fs::path("/home/someone/.local/share/tavrini"));
  const char* names[] = {"TAVRINI_HOME", "XDG_DATA_HOME", "HOME"};
  // Each variable is put back, or unset where it was absent, so later tests in this process see
  // the environment they started with.
  for (int i = 0; i < 3; ++i) {
    if (saved[i] != nullptr) {
      setenv(names[i], savedText[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

}  // namespace
