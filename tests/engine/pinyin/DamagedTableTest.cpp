// The character table "py.s.dat" replaced by something that is not a file of
// text: a start neither aborts nor hangs nor reads gigabytes; it says so and
// goes on without the table.
#include "LexiconFixture.h"

namespace {

namespace fs = std::filesystem;

TEST(DamagedCharTable, IsToldAndLeftOutInsteadOfAbortingOrHanging) {
  SolSingleton<CPinYinManager>::Singleton()->Init();
  for (const tavrini::test::FileDamage& c : tavrini::test::FileDamagesOfKind()) {
    tavrini::test::TempDir dir;
    const fs::path path = dir.path() / "py.s.dat";
    tavrini::test::WriteFile(path, "ni\t你\r\n");
    c.damage(path);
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
