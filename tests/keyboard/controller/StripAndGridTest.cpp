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

TEST_F(ControllerTest, ANewListStartsTheStripAtItsFirstWord) {
  Start();
  // Names that read "ni hao ma" make the list of 6442662 wider than the strip.
  Run({"contacts 你好吗,尼好吗,你号马,尼号马", "hide", "show"});
  auto offset = [&] {
    const std::string state = Run({"state"});
    const auto begin = state.find("\noffset\t") + 8;
    return std::stod(state.substr(begin, state.find('\n', begin) - begin));
  };
  const char* kDrag = "drag 200 25 20 25";
  Type("6442662");
  Run({kDrag});
  const double scrolled = offset();
  EXPECT_GT(scrolled, 50);
  // The same composition keeps it, with a shorter code or a longer one.
  Run({"key ⌫"});
  EXPECT_EQ(offset(), scrolled);
  Type("2");
  EXPECT_EQ(offset(), scrolled);
  // Cleared, then typed anew: the first words are in sight again.
  Run({"key 清空"});
  EXPECT_EQ(offset(), 0) << "the tools in sight";
  Type("64");
  EXPECT_EQ(offset(), 0);
  EXPECT_EQ(Strip().front(), "你");

  // Association words after a commit are a list of their own, and so is
  // the next composition after them. These lists are too short to drag.
  Type("426");
  auto& row = Keyboard().wordPicker->scrollView();
  row.setContentOffset({100, 0});
  Keyboard().wordPickerDidSelectWordAtIndex(*Keyboard().wordPicker, 0);
  ASSERT_TRUE(Keyboard().ime().abcThinkMode);
  EXPECT_EQ(offset(), 0);
  row.setContentOffset({100, 0});
  Type("6");
  EXPECT_EQ(offset(), 0);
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
