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

class WideListsTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    UseWideLists();
  }

  // The strip's, the grid's and the nine-key list's scroll offsets.
  double StripOffset() { return Keyboard().wordPicker->scrollView().contentOffset().x; }
  double GridOffset() { return Keyboard().cands()->cands->contentOffset().y; }
  double ListOffset() { return Keyboard().t9Layout()->tblleft->tableView().contentOffset().y; }
};

// Every new list, after a key, a pick, a row or a backspace, starts at its
// first word, however far the one before was scrolled; the grid starts at its
// top. A list that stayed scrolled hid the new list's best words.
TEST_F(WideListsTest, EveryNewListStartsAtItsFirstWord) {
  const char* kDrag = "drag 200 25 20 25";
  const std::vector<std::string> kNineKeyWoXiang = {"key 9", "key 6", "key 9", "key 4",
                                                    "key 2", "key 6", "key 4"};
  struct Case {
    const char* name;
    bool letters;
    std::vector<std::string> before;  // ends with the strip or the grid scrolled
    std::vector<std::string> action;
  };
  const auto with = [](std::vector<std::string> commands, std::initializer_list<std::string> more) {
    commands.insert(commands.end(), more);
    return commands;
  };
  const Case cases[] = {
      {"nine-key: 我 picked from the dragged strip", false, with(kNineKeyWoXiang, {kDrag}), {"cand 我"}},
      {"nine-key: a key after a drag", false, with(kNineKeyWoXiang, {kDrag}), {"key 4"}},
      {"nine-key: a row after a drag", false, with(kNineKeyWoXiang, {kDrag}), {"row wo"}},
      {"nine-key: a backspace after a drag", false, with(kNineKeyWoXiang, {kDrag}), {"key ⌫"}},
      {"letters: a pick from far right",
       true,
       {"key w", "key o", "key x", "key i", "key a", "key n", "key g", kDrag},
       {"cand 莴"}},
      {"letters: a key after a drag", true, {"key w", "key o", kDrag}, {"key x"}},
      {"letters: a complete pick after a drag",
       true,
       {"key w", "key o", "key x", "key i", "key a", "key n", "key g", kDrag},
       {"cand 我想"}},
      {"grid: a pick after a page down",
       true,
       {"key x", "key i", "key a", "key n", "key g", "key x", "key i", "key a", "key n", "key g",
        "touch 300 17", "key ↓"},
       {"cell 27"}},
      {"grid: a backspace after a page down",
       true,
       {"key x", "key i", "key a", "key n", "key g", "key x", "key i", "key a", "key n", "key g",
        "touch 300 17", "key ↓"},
       {"key ⌫"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    if (c.letters) Run({"cand ⌨", "wait 1", "popup 26键拼音", "wait 1"});
    for (const std::string& command : c.before) Run({command});
    const bool grid = Shown(*Keyboard().cands());
    ASSERT_GT(grid ? GridOffset() : StripOffset(), 50) << "scrolled before";
    for (const std::string& command : c.action) Run({command});
    EXPECT_EQ(StripOffset(), 0);
    if (grid) {
      EXPECT_EQ(GridOffset(), 0);
    }
    const auto& buttons = Keyboard().wordPicker->wordsButtons();
    ASSERT_FALSE(buttons.empty());
    EXPECT_GE(buttons.front()->frame().x(), StripOffset()) << "the first word in sight";
    simulator_.reset();
    Restart(false);
  }
}

// The same list drawn again, as the keyboard turns or comes back, stays where
// it was scrolled, in the strip and in the grid.
TEST_F(WideListsTest, TheSameListDrawnAgainKeepsItsOffset) {
  Start();
  Type("9694264");
  Run({"drag 200 25 20 25"});
  const double strip = StripOffset();
  ASSERT_GT(strip, 50);
  for (const char* command : {"hide", "show", "rotate landscape", "rotate portrait"}) {
    Run({command});
    EXPECT_EQ(StripOffset(), strip) << command;
  }
  Run({"key 清空"});
  Type("9426494264");
  Run({"touch 300 17", "key ↓"});
  const double grid = GridOffset();
  ASSERT_GT(grid, 50);
  for (const char* command : {"hide", "show", "rotate landscape", "rotate portrait"}) {
    Run({command});
    EXPECT_EQ(GridOffset(), grid) << command;
  }
}

// The nine-key pad's readings are a list too: new readings show from the first.
TEST_F(WideListsTest, NewReadingsShowFromTheFirst) {
  Start();
  Type("9694264");
  Run({"cand 我", "row zh"});
  EXPECT_EQ(ListOffset(), 0);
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
