// User defaults on disk: absent keys, persistence across a new process,
// damaged files, and where the standard defaults live.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/foundation/Folders.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/platform/foundation/TestHelpers.h"
#include "tests/support/Descriptors.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platformtest::ScopedEnv;
using tavrini::platform::PlistValue;
using tavrini::platform::UserDefaults;
using tavrini::test::NoDescriptorLeft;
using tavrini::test::ReadFile;
using tavrini::test::TempDir;
using tavrini::test::WriteFile;

// Absent keys read as 0, false and no object. Setters change only memory until synchronize writes
// the file, and a fresh instance on the same path sees the saved values.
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
    // A key set and then removed before the save is absent after reloading.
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
  // After the save, only defaults.plist is left in the folder, so any temporary file used for the
  // write is gone.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST(UserDefaultsTest, DamagedFileReadsEmptyAndIsReplacedAtTheNextSave) {
  // Garbage bytes, truncated XML, and a well-formed list whose root is an array instead of a
  // dictionary all read as empty defaults. The next save overwrites them.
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

// A file that cannot be read (another user's, no descriptor left) is not
// damaged: no save replaces what the user chose in it, and what is set
// meanwhile goes over it once it can be read.
TEST(UserDefaultsTest, AFileThatCannotBeReadIsNeverSavedOver) {
  TempDir dir;
  const fs::path file = dir.path() / "defaults.plist";
  {
    UserDefaults stored(file);
    stored.setInteger("InputMode", 2);
    stored.setInteger("CharacterSet", 1);
    ASSERT_TRUE(stored.synchronize());
  }
  // Keeps the exact bytes, to show later that the refused saves left the file untouched.
  const std::string before = ReadFile(file);
  std::unique_ptr<UserDefaults> defaults;
  // Captures standard error to check that exactly one read message and one save message are
  // printed.
  testing::internal::CaptureStderr();
  {
    // While in scope, opening the file fails with EMFILE, which is the reason named in the
    // expected messages.
    const NoDescriptorLeft limit;
    defaults = std::make_unique<UserDefaults>(file);
  }
  // The unreadable file gives the starting value 0 for a key it actually holds.
  EXPECT_EQ(defaults->integerForKey("InputMode"), 0);
  defaults->setInteger("KeyboardType", 1);
  {
    const NoDescriptorLeft limit;
    EXPECT_FALSE(defaults->synchronize());
    // A second refused save prints nothing more, since the captured error text holds only one
    // "cannot save" line.
    EXPECT_FALSE(defaults->synchronize());
  }
  EXPECT_EQ(ReadFile(file), before);
  defaults->removeObject("CharacterSet");
  // Once the file can be read, the save combines its stored values with the changes made
  // meanwhile. InputMode 2 survives from the file, KeyboardType 1 is added and CharacterSet is
  // removed, as the checks below show.
  EXPECT_TRUE(defaults->synchronize());
  const std::string reason = std::strerror(EMFILE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tavrini: cannot read user defaults " + file.string() + ": " + reason +
                "; the settings start from their defaults, and the file is not saved over until it can be "
                "read\n"
                "tavrini: cannot save user defaults: " +
                file.string() + " still cannot be read (" + reason +
                "), and a save would replace what it holds; the settings hold until the keyboard ends\n");
  UserDefaults again(file);
  EXPECT_EQ(again.integerForKey("InputMode"), 2);
  EXPECT_EQ(again.integerForKey("KeyboardType"), 1);
  EXPECT_FALSE(again.objectForKey("CharacterSet"));
}

TEST(UserDefaultsTest, SaveFailureIsReportedAndValuesStayInMemory) {
  TempDir dir;
  // A regular file sits where the parent folder should be, so the save cannot create the path.
  WriteFile(dir.path() / "blocker", "a file where a folder should be");
  UserDefaults defaults(dir.path() / "blocker" / "defaults.plist");
  defaults.setInteger("AddressCount", 3);
  EXPECT_FALSE(defaults.synchronize());
  // A failed save keeps the value in memory.
  EXPECT_EQ(defaults.integerForKey("AddressCount"), 3);
}

TEST(UserDefaultsTest, StandardDefaultsLiveBesideTheDocumentsFolder) {
  TempDir dir;
  ScopedEnv home("TAVRINI_HOME", (dir.path() / "home").string());
  // Drops the shared instance so the next standard() call picks up the TAVRINI_HOME set just
  // above.
  UserDefaults::resetStandard();
  EXPECT_EQ(UserDefaults::standard().file(), dir.path() / "home.defaults.plist");
  UserDefaults::standard().setInteger("InputMode", 2);
  ASSERT_TRUE(UserDefaults::standard().synchronize());
  UserDefaults::resetStandard();
  // After a reset, the shared instance reads back from the file the value saved before it.
  EXPECT_EQ(UserDefaults::standard().integerForKey("InputMode"), 2);
  EXPECT_NE(ReadFile(dir.path() / "home.defaults.plist").find("InputMode"), std::string::npos);
  // Reset again so later tests do not get an instance tied to this test's temporary folder.
  UserDefaults::resetStandard();
}

}  // namespace
