// User defaults on disk: absent keys, persistence across a new process,
// damaged files, and where the standard defaults live.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Folders.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/platform/foundation/TestHelpers.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platformtest::ScopedEnv;
using tavrini::platform::PlistValue;
using tavrini::platform::UserDefaults;
using tavrini::test::ReadFile;
using tavrini::test::TempDir;
using tavrini::test::WriteFile;

TEST(UserDefaultsTest, AbsentKeysReadZeroAndValuesLastIntoANewInstance) {
  TempDir dir;
  const fs::path file = dir.path() / "defaults.plist";
  {
    UserDefaults defaults(file);
    EXPECT_EQ(defaults.integerForKey("KeyboardType"), 0);
    EXPECT_FALSE(defaults.boolForKey("KeySoundState"));
    EXPECT_FALSE(defaults.objectForKey("KeyboardType"));
    defaults.setInteger("KeyboardType", -1);
    defaults.setBool("KeySoundState", true);
    defaults.setObject("Name", "文字");
    defaults.setInteger("Gone", 5);
    defaults.removeObject("Gone");
    EXPECT_EQ(defaults.integerForKey("KeyboardType"), -1);
    EXPECT_FALSE(fs::exists(file));  // nothing is written before synchronize
    ASSERT_TRUE(defaults.synchronize());
  }
  UserDefaults again(file);
  EXPECT_EQ(again.integerForKey("KeyboardType"), -1);
  EXPECT_TRUE(again.boolForKey("KeySoundState"));
  EXPECT_EQ(again.objectForKey("Name"), PlistValue("文字"));
  EXPECT_FALSE(again.objectForKey("Gone"));
  // The save leaves no temporary file behind.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST(UserDefaultsTest, DamagedFileReadsEmptyAndIsReplacedAtTheNextSave) {
  for (const std::string& damaged : {std::string("garbage\x01\x02"), std::string("<?xml"),
                                     std::string("<plist><array><integer>1</integer></array></plist>")}) {
    TempDir dir;
    const fs::path file = dir.path() / "defaults.plist";
    WriteFile(file, damaged);
    UserDefaults defaults(file);
    EXPECT_EQ(defaults.integerForKey("CharacterSet"), 0);
    defaults.setInteger("CharacterSet", 2);
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(UserDefaults(file).integerForKey("CharacterSet"), 2);
  }
}

TEST(UserDefaultsTest, SaveFailureIsReportedAndValuesStayInMemory) {
  TempDir dir;
  WriteFile(dir.path() / "blocker", "a file where a folder should be");
  UserDefaults defaults(dir.path() / "blocker" / "defaults.plist");
  defaults.setInteger("AddressCount", 3);
  EXPECT_FALSE(defaults.synchronize());
  EXPECT_EQ(defaults.integerForKey("AddressCount"), 3);
}

TEST(UserDefaultsTest, StandardDefaultsLiveBesideTheDocumentsFolder) {
  TempDir dir;
  ScopedEnv home("TAVRINI_HOME", (dir.path() / "home").string());
  UserDefaults::resetStandard();
  EXPECT_EQ(UserDefaults::standard().file(), dir.path() / "home.defaults.plist");
  UserDefaults::standard().setInteger("InputMode", 2);
  ASSERT_TRUE(UserDefaults::standard().synchronize());
  UserDefaults::resetStandard();
  EXPECT_EQ(UserDefaults::standard().integerForKey("InputMode"), 2);
  EXPECT_NE(ReadFile(dir.path() / "home.defaults.plist").find("InputMode"), std::string::npos);
  UserDefaults::resetStandard();
}

}  // namespace
