// The archive that the keyboard extracts on first start.
#include <gtest/gtest.h>
#include <unzip.h>

#include <cstring>
#include <map>
#include <set>

#include "tests/support/TestSupport.h"
#include "tools/mkdict/Commands.h"

// The command under test, given the dictionary folder and then the archive path; the test reads 0
// as success and anything else as failure.
int RunAssets(const Args& args);

namespace {

// Each file holds "bytes of " (9 bytes) followed by its own name, so its size is 9 plus the name's
// length; for example, wb.idx is 15 bytes.
const char* const kFiles[] = {"py.s.dat", "py.s.idx", "py.u.v1.idx", "wb.idx",
                              "wb.dat",   "yy.idx",   "yy.dat",      "lx.dat"};

TEST(AssetsArchive, PacksEveryDictionaryTheListOfItsFilesAndAnEmptyUserFolder) {
  tavrini::test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "dict");
  for (const char* name : kFiles)
    tavrini::test::WriteFile(dir.path() / "dict" / name, std::string("bytes of ") + name);
  const std::string archive = dir.file("assets.zip");
  // The command's progress output is captured only so it stays out of the test log; its text is
  // never checked.
  testing::internal::CaptureStdout();
  ASSERT_EQ(RunAssets({dir.file("dict"), archive}), 0);
  testing::internal::GetCapturedStdout();

  unzFile zip = unzOpen(archive.c_str());
  ASSERT_NE(zip, nullptr);
  std::set<std::string> names;
  std::map<std::string, std::string> contents;
  // Directory entries come back as names ending in '/'. They are collected along with the files,
  // so the set can be compared whole.
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    char name[256] = {};
    unz_file_info info{};
    ASSERT_EQ(unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
    names.insert(name);
    const std::string entry(name);
    if (entry == "assets/dict/py.s.idx" || entry == "assets/files.lst") {
      // The buffer is sized from the entry's uncompressed size, and the read must return exactly
      // that many bytes.
      std::string content(info.uncompressed_size, '\0');
      ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
      EXPECT_EQ(unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size())),
                static_cast<int>(content.size()));
      unzCloseCurrentFile(zip);
      contents[entry] = content;
    }
  }
  unzClose(zip);
  EXPECT_EQ(contents["assets/dict/py.s.idx"], "bytes of py.s.idx");
  // Directory entries are expected as well, including the user folder and its MB subfolder, which
  // hold no files.
  std::set<std::string> expected{"assets/", "assets/dict/", "assets/user/", "assets/user/MB/",
                                 "assets/files.lst"};
  // The list names every file with its size, against which the keyboard
  // checks the archive before it installs it.
  std::string list;
  for (const char* name : kFiles) {
    expected.insert(std::string("assets/dict/") + name);
    // Each line is "<size> assets/dict/<name>" followed by LF, in the order of kFiles.
    list +=
        std::to_string(std::string("bytes of ").size() + std::strlen(name)) + " assets/dict/" + name + "\n";
  }
  EXPECT_EQ(names, expected);
  EXPECT_EQ(contents["assets/files.lst"], list);

  // A missing dictionary fails the command and leaves no archive behind.
  std::filesystem::remove(dir.path() / "dict" / "lx.dat");
  const std::string second = dir.file("second.zip");
  testing::internal::CaptureStderr();
  // Stderr must name the absent file, and the second archive must not exist afterwards.
  EXPECT_NE(RunAssets({dir.file("dict"), second}), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("lx.dat"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(second));
}

}  // namespace
