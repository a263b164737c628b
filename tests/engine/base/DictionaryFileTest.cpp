// Opening dictionary files: only regular files of a sane size are read or
// mapped; anything else in their place is refused at once, with one line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/base/BaseTable.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Each damage from the support list is tried, plus one file made a byte longer than
// kMaxDictFileSize. Every one must make CreateFileMap return null with kErrorMapping. It must also
// write exactly one stderr line, with the path starting right after the 9-character prefix.
TEST(DictionaryFile, AnythingButARegularFileOfASaneSizeIsRefusedWithOneLine) {
  std::vector<tavrini::test::FileDamage> damages = tavrini::test::FileDamagesOfKind();
  // resize_file only sets the length without writing data, so this case is refused on size alone.
  damages.push_back({"a sparse file just past the limit", [](const fs::path& path) {
                       fs::resize_file(path, static_cast<uintmax_t>(kMaxDictFileSize) + 1);
                     }});
  for (const tavrini::test::FileDamage& damage : damages) {
    tavrini::test::TempDir dir;
    const fs::path path = dir.path() / "py.u.v1.idx";
    // The file is written first, so each damage acts on an existing file under a dictionary name.
    tavrini::test::WriteFile(path, "__TR__");
    damage.damage(path);
    CBaseTable table;
    int32_t error = 0;
    int32_t length = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(table.CreateFileMap(path.c_str(), &error, &length), nullptr) << damage.what;
    const std::string mapped = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, CBaseTable::kErrorMapping) << damage.what;
    EXPECT_EQ(mapped.find(path.string()), 9u) << damage.what << ": " << mapped;  // after "tavrini: "
    EXPECT_EQ(std::count(mapped.begin(), mapped.end(), '\n'), 1) << damage.what << ": " << mapped;

    int64_t size = 0;
    bool refused = false;
    testing::internal::CaptureStderr();
    // The refused flag tells a file that is there but rejected from a missing one, which the -1
    // alone cannot.
    EXPECT_EQ(OpenDictionaryFile(path.c_str(), false, size, &refused), -1) << damage.what;
    // Captured only to keep the line off the test log; its wording is already checked through
    // CreateFileMap above.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(refused) << damage.what;
  }
}

TEST(DictionaryFile, ARegularFileIsOpenedWithItsSize) {
  tavrini::test::TempDir dir;
  const fs::path path = dir.path() / "lx.dat";
  tavrini::test::WriteFile(path, std::string(100, 'x'));
  int64_t size = 0;
  bool refused = false;
  const int descriptor = OpenDictionaryFile(path.c_str(), true, size, &refused);
  ASSERT_GE(descriptor, 0);
  close(descriptor);
  // size is filled with the file's byte length, 100 here for 100 'x' bytes.
  EXPECT_EQ(size, 100);
  EXPECT_FALSE(refused);
  // Missing: not refused, simply not there.
  EXPECT_EQ(OpenDictionaryFile((dir.path() / "absent").c_str(), false, size, &refused), -1);
  EXPECT_FALSE(refused);
}

}  // namespace
