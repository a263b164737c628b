// Switching: the four input methods of the popup, "英" and "中" with the
// choice stored for the next start, the number pad and its way back, and
// the symbol panel from "符" and "^_^"; a main layout click, which does
// nothing.
#include "keyboard/model/Settings.h"
#include "tests/keyboard/controller/ControllerFixture.h"

namespace {

using namespace controllertest;
using tavrini::keyboard::Settings;

// One Start serves all four choices, so each choice switches away from whatever layout the
// previous choice left. The stored type is 1 for the letter keyboard and 0 for the nine-key pad,
// and the stored mode is 2 for Wubi, 0 for English and 1 for pinyin, as the table pairs them.
TEST_F(ControllerTest, EachPopupChoiceSwitchesStoresAndLeavesNoComposition) {
  const struct {
    const char* button;
    KeyboardType type;
    InputMode mode;
    long storedType, storedMode;
  } choices[] = {
      {"26键五笔", KeyboardType::ABC, InputMode::ChineseWB, 1, 2},
      {"26键英文", KeyboardType::ABC, InputMode::English, 1, 0},
      {"26键拼音", KeyboardType::ABC, InputMode::ChineseABC, 1, 1},
      {"9键拼音", KeyboardType::T9, InputMode::ChineseABC, 0, 1},
  };
  Start();
  for (const auto& choice : choices) {
    SCOPED_TRACE(choice.button);
    // Something composed on each pad, so that a stale code would show.
    Keyboard().ime().t9TypeDigit("6");
    Keyboard().ime().abcCode = "wq";
    Run({"cand ⌨"});
    ASSERT_NE(Keyboard().alertView, nullptr);
    Run({std::string("popup ") + choice.button});
    EXPECT_EQ(Keyboard().alertView, nullptr);
    EXPECT_EQ(Keyboard().curKeyLayout->keyboardType, choice.type);
    EXPECT_EQ(Keyboard().curKeyLayout->inputMode, choice.mode);
    EXPECT_TRUE(Shown(*Keyboard().curKeyLayout));
    EXPECT_EQ(Settings::sharedInstance().currentKeyboardType(), choice.storedType);
    EXPECT_EQ(Settings::sharedInstance().currentInputMode(), choice.storedMode);
    EXPECT_EQ(Keyboard().ime().abcCode, "");
    EXPECT_EQ(Strip(), (Words{"⌨", "☸"}));
    // Once the closing animation has run for a second, the current layout takes touches again;
    // while the popup is still closing, it does not.
    Run({"wait 1"});  // the popup's closing animation
    EXPECT_TRUE(Keyboard().curKeyLayout->isUserInteractionEnabled());
  }
  EXPECT_EQ(Keyboard().ime().t9Code, "") << "the nine-key code was cleared on the way";
}

// The popup is closed in two ways: by choosing English, and by tapping the keyboard tool a second
// time. Keys tapped at once and again 0.25 seconds later are swallowed, and a key types only after
// another 0.26 seconds. The second pass already starts in English, so the mode check holds for
// both passes.
TEST_F(ControllerTest, TapsWhileAClosedPopupShrinksAwayDoNothing) {
  Start();
  // Keys under the popup's title, under its buttons and below it, at the
  // start of the pause before it shrinks and while it shrinks.
  for (const char* closing : {"popup 26键英文", "cand ⌨"}) {
    SCOPED_TRACE(closing);
    Run({"cand ⌨", closing});
    for (const char* key : {"key q", "key a", "key ⏎", "wait 0.25", "key q", "key a", "key ⏎"}) Run({key});
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(Keyboard().curKeyLayout->inputMode, InputMode::English) << "no second choice";
    EXPECT_EQ(Keyboard().alertView, nullptr);
    Run({"wait 0.26", "key q"});
    EXPECT_EQ(Text(), "q");
    // Clearing the host text lets the second pass's "q" check start from an empty field.
    Host().setText("");
  }
}

// "英" drops the nine-key code and opens the letter keyboard in English. The choice is stored, so a
// restart comes back up on it.
TEST_F(ControllerTest, LanguageKeysSwitchAndARestartComesUpOnTheStoredLayout) {
  Start();
  Type("64");
  Run({"key 英"});
  EXPECT_EQ(Keyboard().curKeyLayout, Keyboard().key26Layout());
  EXPECT_EQ(Keyboard().curKeyLayout->inputMode, InputMode::English);
  EXPECT_EQ(Keyboard().ime().t9Code, "") << "nothing of the nine-key code stays behind";
  Run({"key q"});
  EXPECT_EQ(Text(), "q");

  Run({"restart"});
  EXPECT_EQ(Keyboard().curKeyLayout, Keyboard().key26Layout());
  EXPECT_EQ(Keyboard().curKeyLayout->inputMode, InputMode::English);
  // Key 28 is the language key, which shows "中" in English. It returns to the nine-key pad with
  // bOrigin set, and that choice also survives a restart.
  Run({"key #28"});  // "中"
  EXPECT_EQ(Keyboard().curKeyLayout, Keyboard().t9Layout());
  EXPECT_TRUE(Keyboard().t9Layout()->bOrigin);
  Run({"restart"});
  EXPECT_EQ(Keyboard().curKeyLayout, Keyboard().t9Layout());
  EXPECT_EQ(Settings::sharedInstance().currentInputMode(), 1);
}

// "123" drops the composition and opens the number pad, remembering the nine-key pad as the layout
// it came from.
TEST_F(ControllerTest, NumberPadTypesAndGoesBackToItsLayout) {
  Start();
  Type("64");
  Run({"key 123"});
  KeyboardViewController& keyboard = Keyboard();
  EXPECT_EQ(keyboard.curKeyLayout, keyboard.numbers());
  EXPECT_EQ(keyboard.fromKeyboardType(), KeyboardType::T9);
  EXPECT_EQ(Strip(), (Words{"⌨", "☸"})) << "the composition is dropped";
  // The space is erased by the backspace that follows it, so the result reads "5.+0".
  Run({"key 5", "key .", "row +", "key ␣", "key ⌫", "key 0"});
  EXPECT_EQ(Text(), "5.+0");
  EXPECT_EQ(keyboard.inputMethodMenuIndex(), 1) << "the popup marks the layout under the pad";
  EXPECT_EQ(Settings::sharedInstance().currentKeyboardType(), 0) << "the pad is never stored";
  Run({"key 返回"});
  EXPECT_EQ(keyboard.curKeyLayout, keyboard.t9Layout());
  EXPECT_TRUE(Shown(*keyboard.t9Layout()));
  EXPECT_TRUE(keyboard.numbers()->isHidden());
}

// Two rounds check that the panel opens correctly again after it is left. "符" opens on 常用, "^_^"
// opens on 表情, which is segment 3, and 返回 always returns to the nine-key pad with the strip shown.
TEST_F(ControllerTest, SymbolPanelOpensOnItsCategoryAndGoesBackTwice) {
  Start();
  KeyboardViewController& keyboard = Keyboard();
  for (int round = 0; round < 2; ++round) {
    Run({"key 符"});
    EXPECT_TRUE(Shown(*keyboard.symbols()));
    EXPECT_EQ(keyboard.symbols()->curCategory.value_or(""), "常用");
    EXPECT_TRUE(keyboard.wordPicker->isHidden());
    Run({"cell 0"});
    EXPECT_FALSE(Text().empty()) << "a symbol cell types its symbol";
    Run({"key 返回"});
    EXPECT_TRUE(keyboard.symbols()->isHidden());
    EXPECT_TRUE(Shown(*keyboard.t9Layout()));
    EXPECT_TRUE(Shown(*keyboard.wordPicker));

    Run({"key ^_^"});
    EXPECT_EQ(keyboard.symbols()->curCategory.value_or(""), "表情");
    EXPECT_EQ(keyboard.symbols()->tblBottom->selectedSegmentIndex(), 3);
    Run({"segment 常用"});
    EXPECT_EQ(keyboard.symbols()->tblBottom->selectedSegmentIndex(), 0);
    Run({"key 返回"});
    EXPECT_EQ(keyboard.curKeyLayout, keyboard.t9Layout());
    EXPECT_TRUE(Shown(*keyboard.t9Layout()));
  }
}

// The state dump is taken before and after the call, with one second of the main run loop advanced
// in between so any delayed work runs. The two dumps must match exactly.
TEST_F(ControllerTest, AMainLayoutClickChangesNothing) {
  Start();
  Host().setText("ab");
  Type("64");
  const std::string before = Run({"state"});
  Keyboard().doMainLayoutClick();
  tavrini::platform::RunLoop::main().advance(1);
  EXPECT_EQ(Run({"state"}), before);
}

}  // namespace
