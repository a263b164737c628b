// Installing an archive into a folder that may hold the user's files: the
// first start, a start after an interrupted one, a start over learned data, and
// archives that are damaged or try to write outside the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/foundation/Zip.h"
#include "tests/platform/foundation/TestHelpers.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platformtest::MakeZip;
using platformtest::ZipEntry;
using tavrini::platform::InstallArchive;
using tavrini::test::ReadFile;
using tavrini::test::TempDir;
using tavrini::test::WriteFile;

const fs::path kMarker = "assets/dict";

const std::vector<ZipEntry> kGoodArchive = {
    {"assets/", ""},      {"assets/dict/", ""},    {"assets/dict/py.s.dat", "ni\t你\n"},
    {"assets/user/", ""}, {"assets/user/MB/", ""}, {"assets/user/MB/UserData.db", "shipped"},
};

bool HasTemporaryFolder(const fs::path& documents) {
  for (const fs::directory_entry& entry : fs::directory_iterator(documents)) {
    if (entry.path().filename().string().starts_with(".extract-")) return true;
  }
  return false;
}

TEST(ZipTest, FirstStartInstallsOnceAndLaterStartsKeepTheFolder) {
  TempDir dir;
  const fs::path archive = dir.path() / "assets.zip";
  const fs::path documents = dir.path() / "Documents";
  MakeZip(archive, kGoodArchive);
  std::string error;
  ASSERT_TRUE(InstallArchive(archive, documents, kMarker, error)) << error;
  EXPECT_EQ(ReadFile(documents / "assets" / "dict" / "py.s.dat"), "ni\t你\n");
  EXPECT_EQ(ReadFile(documents / "assets" / "user" / "MB" / "UserData.db"), "shipped");
  EXPECT_FALSE(HasTemporaryFolder(documents));

  // Installed: nothing is extracted again, even over a changed file or without the archive.
  WriteFile(documents / "assets" / "dict" / "py.s.dat", "changed");
  fs::remove(archive);
  ASSERT_TRUE(InstallArchive(archive, documents, kMarker, error)) << error;
  EXPECT_EQ(ReadFile(documents / "assets" / "dict" / "py.s.dat"), "changed");
}

TEST(ZipTest, InterruptedStartIsRetriedAndTheUserFolderIsNeverOverwritten) {
  TempDir dir;
  const fs::path archive = dir.path() / "assets.zip";
  const fs::path documents = dir.path() / "Documents";
  MakeZip(archive, kGoodArchive);
  // Left by a start that stopped half way: its temporary folder, a user folder
  // holding learned data, and a part of the archive moved already.
  fs::create_directories(documents / ".extract-abc123" / "assets" / "dict");
  fs::create_directories(documents / "assets" / "user" / "MB");
  WriteFile(documents / ".extract-abc123" / "assets" / "dict" / "py.s.dat", "half");
  WriteFile(documents / "assets" / "user" / "MB" / "UserData.db", "learned");
  WriteFile(documents / "assets" / "user" / "notes", "mine");

  std::string error;
  ASSERT_TRUE(InstallArchive(archive, documents, kMarker, error)) << error;
  EXPECT_EQ(ReadFile(documents / "assets" / "dict" / "py.s.dat"), "ni\t你\n");
  EXPECT_EQ(ReadFile(documents / "assets" / "user" / "MB" / "UserData.db"), "learned");
  EXPECT_EQ(ReadFile(documents / "assets" / "user" / "notes"), "mine");
  EXPECT_FALSE(HasTemporaryFolder(documents));
}

TEST(ZipTest, UnsafeDamagedOrIncompleteArchiveInstallsNothing) {
  const ZipEntry dictionary = {"assets/dict/py.s.dat", "x"};
  const struct {
    const char* what;
    std::optional<std::vector<ZipEntry>> entries;  // none: not a zip at all
  } cases[] = {
      {"parent folder", std::vector<ZipEntry>{dictionary, {"../evil", "x"}}},
      {"parent inside", std::vector<ZipEntry>{dictionary, {"assets/../../evil", "x"}}},
      {"absolute", std::vector<ZipEntry>{dictionary, {"/tmp/evil", "x"}}},
      {"link", std::vector<ZipEntry>{{"assets/dict/evil", "../../../evil", true}, dictionary}},
      {"no dictionary folder", std::vector<ZipEntry>{{"assets/user/", ""}}},
      {"not a zip", std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path archive = dir.path() / "assets.zip";
    const fs::path documents = dir.path() / "Documents";
    if (c.entries) {
      MakeZip(archive, *c.entries);
    } else {
      WriteFile(archive, "PK\x03\x04 but nothing after");
    }
    std::string error;
    EXPECT_FALSE(InstallArchive(archive, documents, kMarker, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_FALSE(fs::exists(documents / "assets" / "dict")) << c.what;
    EXPECT_FALSE(fs::exists(dir.path() / "evil")) << c.what;
    EXPECT_FALSE(HasTemporaryFolder(documents)) << c.what;
  }

  TempDir dir;
  std::string error;
  EXPECT_FALSE(InstallArchive(dir.path() / "missing.zip", dir.path() / "Documents", kMarker, error));
  EXPECT_NE(error.find("missing.zip"), std::string::npos);
}

TEST(ZipTest, TruncatedArchiveFailsItsChecksumsAndInstallsNothing) {
  TempDir dir;
  const fs::path archive = dir.path() / "assets.zip";
  MakeZip(archive, {{"assets/dict/py.s.dat", std::string(4000, 'n')}});
  std::string bytes = ReadFile(archive);
  // Flip bytes in the middle of the compressed data, leaving the directory intact.
  for (size_t i = 40; i < 60 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  WriteFile(archive, bytes);
  std::string error;
  EXPECT_FALSE(InstallArchive(archive, dir.path() / "Documents", kMarker, error));
  EXPECT_FALSE(fs::exists(dir.path() / "Documents" / "assets" / "dict"));
}

}  // namespace
