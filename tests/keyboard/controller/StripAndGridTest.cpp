// The strip's tools, the dismiss key (hide the keyboard, or open the grid),
// picks in the grid, and taps the strip never sends.
#include "tests/keyboard/controller/ControllerFixture.h"

namespace {

using namespace controllertest;
using tavrini::host::HostRequest;

constexpr const char* kDismissKey = "touch 300 17";

TEST_F(ControllerTest, DismissKeyHidesTheKeyboardOrOpensTheGrid) {
  Start();
  Run({kDismissKey});
  EXPECT_EQ(Host().requests().back(), HostRequest::Dismiss);
  EXPECT_TRUE(Keyboard().cands()->isHidden());

  Type("64426");
  const Words words = Strip();
  Run({kDismissKey});
  KeyboardViewController& keyboard = Keyboard();
  EXPECT_TRUE(Shown(*keyboard.cands()));
  EXPECT_TRUE(keyboard.wordPicker->isHidden());
  EXPECT_TRUE(keyboard.t9Layout()->isHidden());
  EXPECT_EQ(keyboard.splitLbl()->text(), "ni'hao");
  EXPECT_EQ(keyboard.cands()->inputMode, InputMode::ChineseABC);

  // A partial pick keeps the grid open, the complete one closes it.
  Run({"cell 你"});
  EXPECT_TRUE(Shown(*keyboard.cands()));
  EXPECT_EQ(Text(), "");
  Run({"cell 好"});
  EXPECT_EQ(Text(), "你好");
  EXPECT_TRUE(keyboard.cands()->isHidden());
  EXPECT_TRUE(Shown(*keyboard.wordPicker));
  EXPECT_TRUE(Shown(*keyboard.t9Layout()));
  EXPECT_EQ(Strip(), (Words{"吗", "啊"}));
}

TEST_F(ControllerTest, GridBackKeyAndBackspace) {
  Start();
  Type("64");
  Run({kDismissKey});
  Run({"key ⌫"});
  EXPECT_EQ(Keyboard().ime().t9Code, "6");
  EXPECT_TRUE(Shown(*Keyboard().cands())) << "the grid is refilled";
  Run({"key 返回"});
  EXPECT_TRUE(Keyboard().cands()->isHidden());
  EXPECT_TRUE(Shown(*Keyboard().t9Layout()));
  Run({kDismissKey, "key ⌫"});
  EXPECT_TRUE(Keyboard().cands()->isHidden()) << "ending the composition closes the grid";
  EXPECT_TRUE(Shown(*Keyboard().wordPicker));
}

TEST_F(ControllerTest, StripToolsOpenAndClosePanels) {
  Start();
  Run({"cand ⌨"});
  ASSERT_NE(Keyboard().alertView, nullptr);
  EXPECT_FALSE(Keyboard().curKeyLayout->isUserInteractionEnabled());
  Run({"cand ⌨"});
  EXPECT_EQ(Keyboard().alertView, nullptr);
  Run({"wait 0.5"});  // the popup shrinks away
  EXPECT_TRUE(Keyboard().curKeyLayout->isUserInteractionEnabled());
  Run({"cand ☸"});
  EXPECT_NE(Keyboard().settingView, nullptr);
  Run({"cand ⌨"});
  EXPECT_EQ(Keyboard().settingView, nullptr) << "one panel at a time";
  EXPECT_NE(Keyboard().alertView, nullptr);
  EXPECT_EQ(Strip(), (Words{"⌨", "☸"}));
  EXPECT_EQ(Text(), "");
}

TEST_F(ControllerTest, GlobeKeyAsksForTheNextKeyboard) {
  Start();
  Run({"key 🌐"});
  EXPECT_EQ(Host().requests().back(), HostRequest::NextKeyboard);
}

TEST_F(ControllerTest, StripIndexesOutsideTheListAreIgnored) {
  Start();
  Type("64");
  const Words words = Strip();
  for (std::int64_t index :
       {std::int64_t{-1}, static_cast<std::int64_t>(words.size()), std::int64_t{1} << 40}) {
    Keyboard().wordPickerDidSelectWordAtIndex(*Keyboard().wordPicker, index);
  }
  EXPECT_EQ(Strip(), words);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Keyboard().wordPickerWordAtIndex(*Keyboard().wordPicker, 999), "");
}

}  // namespace
