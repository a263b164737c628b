// The character table "py.s.dat" replaced by something that is not a file of
// text: a start neither aborts nor hangs nor reads gigabytes; it says so and
// goes on without the table.
#include <sys/stat.h>

#include "LexiconFixture.h"

namespace {

namespace fs = std::filesystem;

TEST(DamagedCharTable, IsToldAndLeftOutInsteadOfAbortingOrHanging) {
  const struct {
    const char* what;
    void (*make)(const fs::path& path);
  } cases[] = {
      {"a folder", [](const fs::path& path) { fs::create_directories(path / "inner"); }},
      {"a pipe", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
      {"a link to a device", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }},
      {"a sparse file of 3 GB",
       [](const fs::path& path) {
         tavrini::test::WriteFile(path, "ni\t你\r\n");
         fs::resize_file(path, 3ull << 30);
       }},
  };
  SolSingleton<CPinYinManager>::Singleton()->Init();
  for (const auto& c : cases) {
    tavrini::test::TempDir dir;
    const fs::path path = dir.path() / "py.s.dat";
    c.make(path);
    CSingleWordManager table;
    testing::internal::CaptureStderr();
    EXPECT_EQ(table.Init(path.c_str()), 1) << c.what;
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(path.string()), std::string::npos) << c.what << ": " << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.what << ": " << errors;
    EXPECT_EQ(table.GetIndexByWord("你"), "") << c.what;
  }
  SolSingleton<CPinYinManager>::Release();
}

}  // namespace
