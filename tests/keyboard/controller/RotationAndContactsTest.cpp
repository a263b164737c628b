// Rotation (height, frames, an open popup laid out again, exactly one height
// while hidden) and the import of the host's contact names.
#include <sqlite3.h>

#include "keyboard/model/Settings.h"
#include "platform/host/LayoutConstraint.h"
#include "tests/keyboard/controller/ControllerFixture.h"

namespace {

using namespace controllertest;
using tavrini::host::LayoutAttribute;
using tavrini::host::LayoutConstraint;
using tavrini::ui::Rect;

// Counts the height constraints that are active on the keyboard view; each rotation must leave
// exactly one.
std::size_t ActiveHeights(KeyboardViewController& keyboard) {
  return LayoutConstraint::activeConstraintsFor(keyboard.view(), LayoutAttribute::Height).size();
}

TEST_F(ControllerTest, RotationResizesTheKeyboardAndAnOpenPopup) {
  Start();
  // The ⌨ cell opens the popup before the rotation, so the test can check the open popup is laid
  // out again.
  Run({"cand ⌨", "rotate landscape"});
  KeyboardViewController& keyboard = Keyboard();
  EXPECT_TRUE(keyboard.isLandscape);
  // In landscape, 197 is the 35-point strip plus the 162-point key area, matching the layout
  // frames below; portrait gives 251.
  EXPECT_EQ(Host().keyboardHeight(), 197);
  EXPECT_EQ(ActiveHeights(keyboard), 1u);
  EXPECT_EQ(keyboard.t9Layout()->frame(), Rect(0, 35, 480, 162));
  EXPECT_EQ(keyboard.key26Layout()->frame(), Rect(0, 35, 480, 162));
  EXPECT_TRUE(keyboard.t9Layout()->isLandscape);
  ASSERT_NE(keyboard.alertView, nullptr);
  EXPECT_EQ(keyboard.alertView->frame(), Rect(0, 35, 480, 150));
  EXPECT_EQ(keyboard.view()->subviews().back(), keyboard.alertView) << "in front of the keys";

  Run({"rotate portrait"});
  EXPECT_EQ(Host().keyboardHeight(), 251);
  EXPECT_FALSE(keyboard.isLandscape);
}

TEST_F(ControllerTest, ARotationWhileHiddenLeavesExactlyOneHeight) {
  Start();
  // The rotation happens while the keyboard is hidden; showing it again must replace the old
  // height rather than add another.
  Run({"hide", "rotate landscape", "show"});
  EXPECT_EQ(ActiveHeights(Keyboard()), 1u);
  EXPECT_EQ(Host().keyboardHeight(), 197);
  EXPECT_TRUE(Keyboard().isLandscape);
  Run({"hide", "rotate portrait", "show"});
  EXPECT_EQ(ActiveHeights(Keyboard()), 1u);
  EXPECT_EQ(Host().keyboardHeight(), 251);
}

TEST_F(ControllerTest, ContactsAreImportedOnlyWhenTheirNumberChanged) {
  tavrini::keyboard::Settings& settings = tavrini::keyboard::Settings::sharedInstance();
  settings.storeKeyboardType(1);
  settings.storeInputMode(1);
  Start();
  EXPECT_EQ(settings.currentAddressCount(), 0) << "no contacts, nothing stored";

  // The names are imported when the keyboard appears and their count, 2, is stored.
  Run({"contacts 马时,国人", "hide", "show"});
  EXPECT_EQ(settings.currentAddressCount(), 2);
  Type("mashi");
  EXPECT_TRUE(modeltest::Contains(Strip(), "马时")) << "a contact name is a candidate";
  Run({"key #31"});

  // The same number of names: no import, the old names stay.
  Run({"contacts 时马,国人", "hide", "show"});
  Type("shima");
  EXPECT_FALSE(modeltest::Contains(Strip(), "时马"));
  Run({"key #31"});

  // No names: the stored count drops to 0.
  Run({"contacts", "hide", "show"});
  EXPECT_EQ(settings.currentAddressCount(), 0);
}

// An import that the engine could not store leaves the count as it was, so
// the next appearance tries again.
TEST_F(ControllerTest, ContactsThatCouldNotBeStoredAreImportedAgain) {
  tavrini::keyboard::Settings& settings = tavrini::keyboard::Settings::sharedInstance();
  settings.storeKeyboardType(1);
  settings.storeInputMode(1);
  Start();
  auto execute = [this](const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(UserDatabase().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  };
  // Every insert into PhoneBookV1 now aborts, so the import fails and the stored count stays 0.
  execute("create trigger NoMa before insert on PhoneBookV1 begin select raise(abort, 'refused'); end;");
  Run({"contacts 马时,国人", "hide", "show"});
  EXPECT_EQ(settings.currentAddressCount(), 0);

  // Once the trigger is gone, the stored 0 differs from the two names, so the next appearance
  // imports them.
  execute("drop trigger NoMa;");
  Run({"hide", "show"});
  EXPECT_EQ(settings.currentAddressCount(), 2);
  Type("mashi");
  EXPECT_TRUE(modeltest::Contains(Strip(), "马时"));
}

}  // namespace
