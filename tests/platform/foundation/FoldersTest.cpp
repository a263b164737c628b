// Documents, bundle and defaults locations follow the environment; bundle
// resources are found by name and type.
#include <gtest/gtest.h>

#include "platform/foundation/Folders.h"
#include "tests/platform/foundation/TestHelpers.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platformtest::ScopedEnv;
using tavrini::platform::BundleFolder;
using tavrini::platform::DocumentsFolder;
using tavrini::platform::PathForResource;
using tavrini::platform::UserDefaultsFile;

// TAVRINI_HOME is chosen over XDG_DATA_HOME and HOME. The defaults file is named after the
// documents folder path with ".defaults.plist" appended, and a trailing slash is dropped first, so
// "/data/tavrini-home/" gives "/data/tavrini-home.defaults.plist" beside the folder rather than
// inside it.
TEST(FoldersTest, DocumentsFolderFollowsTheEnvironment) {
  ScopedEnv home("HOME", "/home/someone");
  ScopedEnv tavriniHome("TAVRINI_HOME", "/data/tavrini-home/");
  ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
  EXPECT_EQ(DocumentsFolder(), fs::path("/data/tavrini-home/"));
  EXPECT_EQ(UserDefaultsFile(), fs::path("/data/tavrini-home.defaults.plist"));
  {
    // With TAVRINI_HOME unset, the folder falls back to XDG_DATA_HOME plus "tavrini", and the
    // defaults file follows the same naming.
    ScopedEnv unset("TAVRINI_HOME", std::nullopt);
    EXPECT_EQ(DocumentsFolder(), fs::path("/data/xdg/tavrini"));
    EXPECT_EQ(UserDefaultsFile(), fs::path("/data/xdg/tavrini.defaults.plist"));
    // An empty XDG_DATA_HOME is treated like an unset one, so HOME/.local/share/tavrini is used.
    // The variables are restored in reverse order as the scopes end.
    ScopedEnv empty("XDG_DATA_HOME", "");
    EXPECT_EQ(DocumentsFolder(), fs::path("/home/someone/.local/share/tavrini"));
  }
}

TEST(FoldersTest, ResourcesAreFoundInTheBundleByNameAndType) {
  tavrini::test::TempDir dir;
  ScopedEnv bundle("TAVRINI_BUNDLE", dir.path().string());
  EXPECT_EQ(BundleFolder(), dir.path());
  tavrini::test::WriteFile(dir.path() / "EmojisList.plist", "x");
  tavrini::test::WriteFile(dir.path() / "assets.zip", "x");
  fs::create_directories(dir.path() / "folder.png");
  EXPECT_EQ(PathForResource("EmojisList", "plist"), dir.path() / "EmojisList.plist");
  // With an empty type, the name is used as the whole file name, extension included.
  EXPECT_EQ(PathForResource("assets.zip", ""), dir.path() / "assets.zip");
  EXPECT_EQ(PathForResource("EmojisList", "png"), std::nullopt);
  // A directory whose name matches does not count as a resource; only files are found.
  EXPECT_EQ(PathForResource("folder", "png"), std::nullopt);
  EXPECT_EQ(PathForResource("", ""), std::nullopt);
}

}  // namespace
