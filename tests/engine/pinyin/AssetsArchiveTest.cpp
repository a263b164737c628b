// The archive that the keyboard extracts on first start.
#include <gtest/gtest.h>
#include <unzip.h>

#include <set>

#include "tests/support/TestSupport.h"
#include "tools/mkdict/Commands.h"

int RunAssets(const Args& args);

namespace {

const char* const kFiles[] = {"py.s.dat", "py.s.idx", "py.u.v1.idx", "wb.idx",
                              "wb.dat",   "yy.idx",   "yy.dat",      "lx.dat"};

TEST(AssetsArchive, PacksEveryDictionaryAndAnEmptyUserFolder) {
  tavrini::test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "dict");
  for (const char* name : kFiles)
    tavrini::test::WriteFile(dir.path() / "dict" / name, std::string("bytes of ") + name);
  const std::string archive = dir.file("assets.zip");
  testing::internal::CaptureStdout();
  ASSERT_EQ(RunAssets({dir.file("dict"), archive}), 0);
  testing::internal::GetCapturedStdout();

  unzFile zip = unzOpen(archive.c_str());
  ASSERT_NE(zip, nullptr);
  std::set<std::string> names;
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    char name[256] = {};
    unz_file_info info{};
    ASSERT_EQ(unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
    names.insert(name);
    if (std::string(name) == "assets/dict/py.s.idx") {
      std::string content(info.uncompressed_size, '\0');
      ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
      EXPECT_EQ(unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size())),
                static_cast<int>(content.size()));
      unzCloseCurrentFile(zip);
      EXPECT_EQ(content, "bytes of py.s.idx");
    }
  }
  unzClose(zip);
  std::set<std::string> expected{"assets/", "assets/dict/", "assets/user/", "assets/user/MB/"};
  for (const char* name : kFiles) expected.insert(std::string("assets/dict/") + name);
  EXPECT_EQ(names, expected);

  // A missing dictionary fails the command and leaves no archive behind.
  std::filesystem::remove(dir.path() / "dict" / "lx.dat");
  const std::string second = dir.file("second.zip");
  testing::internal::CaptureStderr();
  EXPECT_NE(RunAssets({dir.file("dict"), second}), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("lx.dat"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(second));
}

}  // namespace
