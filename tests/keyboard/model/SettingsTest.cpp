// Settings: what a fresh installation reads, what lasts into a new process,
// and the keys under which the values are kept.
#include <gtest/gtest.h>

#include "keyboard/model/Settings.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/platform/foundation/TestHelpers.h"
#include "tests/support/TestSupport.h"

namespace {

using tavrini::keyboard::Settings;
using tavrini::platform::UserDefaults;

// `SetUp` and `TearDown` both reset the standard defaults, so values held in memory never pass
// from one test to the next.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { UserDefaults::resetStandard(); }
  void TearDown() override { UserDefaults::resetStandard(); }

  tavrini::test::TempDir dir_;
  // `home_` builds its path from `dir_`, which works because members are initialized in
  // declaration order; this points TAVRINI_HOME, and with it the defaults file, into a fresh
  // temporary folder.
  platformtest::ScopedEnv home_{"TAVRINI_HOME", (dir_.path() / "home").string()};
};

TEST_F(SettingsTest, FreshInstallationReadsZeroAndFalse) {
  Settings& settings = Settings::sharedInstance();
  // Keys that were never stored read as 0 for numbers and `false` for the sound state.
  EXPECT_EQ(settings.currentKeyboardType(), 0);
  EXPECT_EQ(settings.currentInputMode(), 0);
  EXPECT_EQ(settings.currentAddressCount(), 0);
  EXPECT_EQ(settings.currentCharacterSet(), 0);
  EXPECT_EQ(settings.currentKeyboardStyle(), 0);
  EXPECT_FALSE(settings.currentKeySoundState());
}

TEST_F(SettingsTest, StoredValuesLastIntoANewProcessUnderTheirKeys) {
  Settings& settings = Settings::sharedInstance();
  settings.storeKeyboardType(1);
  // A negative value is stored to show that the sign survives the round trip through the file.
  settings.storeInputMode(-1);
  settings.storeAddressCount(250);
  settings.storeCharacterSet(2);
  settings.storeKeySoundState(true);
  EXPECT_EQ(settings.currentCharacterSet(), 2);
  EXPECT_TRUE(settings.currentKeySoundState());

  // Every store is saved at once: a new process reads the file.
  UserDefaults::resetStandard();
  EXPECT_EQ(settings.currentKeyboardType(), 1);
  EXPECT_EQ(settings.currentInputMode(), -1);
  EXPECT_EQ(settings.currentAddressCount(), 250);
  EXPECT_EQ(settings.currentCharacterSet(), 2);
  EXPECT_TRUE(settings.currentKeySoundState());

  std::string error;
  const auto stored = tavrini::platform::ReadPropertyList(tavrini::platform::UserDefaultsFile(), error);
  ASSERT_TRUE(stored) << error;
  // The file itself is checked for the raw key names.
  for (const char* key : {"KeyboardType", "InputMode", "AddressCount", "CharacterSet", "KeySoundState"}) {
    EXPECT_NE(stored->find(key), nullptr) << key;
  }
  EXPECT_TRUE(stored->find("KeySoundState")->isBool());
  // KeyboardStyle was never stored, so its key is absent from the file.
  EXPECT_EQ(stored->find("KeyboardStyle"), nullptr);
  // Storing `false` must read back as `false`.
  settings.storeKeySoundState(false);
  EXPECT_FALSE(settings.currentKeySoundState());
}

}  // namespace
