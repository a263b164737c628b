// The nine-key pad: its fields before the build, its keys and list in both
// orientations, every key's and row's event, the work-mode key, reset and
// reload, and rows that lose their data while pressed.
#include <gtest/gtest.h>

#include "keyboard/layouts/LayoutParts.h"
#include "keyboard/layouts/T9KeyLayout.h"
#include "tests/keyboard/layouts/LayoutFixture.h"

namespace tavrini::keyboard::test {
namespace {

using ui::Rect;

// The pad's default list data, expected before the build and again after reset().
const std::vector<std::string> kPunctuation = {"，", "。", "？", "！", "...", "：", "；", "～"};

class T9KeyLayoutTest : public LayoutTest {
 protected:
  // setKeyboardStyle is the call that builds the list and keys here (a pad from the constructor
  // alone has neither), so the orientation flag is set before it.
  std::shared_ptr<T9KeyLayout> build(Rect frame, bool landscape, KeyboardStyle style = KeyboardStyle::White) {
    auto pad = std::make_shared<T9KeyLayout>(frame);
    pad->isLandscape = landscape;
    pad->setKeyboardStyle(style);
    return pad;
  }
  std::string rowText(T9KeyLayout& pad, std::size_t row) {
    ui::View* content = pad.tblleft->contentViewForRow(row);
    return content ? listRowText(*content) : "<none>";
  }
};

TEST_F(T9KeyLayoutTest, BeforeTheBuildThereIsNoListAndNoKey) {
  auto pad = std::make_shared<T9KeyLayout>(Rect(0, 0, 320, 216));
  EXPECT_EQ(pad->tblleft, nullptr);
  EXPECT_EQ(pad->tbldata, kPunctuation);
  EXPECT_TRUE(pad->bOrigin);
  ASSERT_EQ(pad->stringListT9.size(), 16u);
  // Key seven's default texts, which getWorkModeKey(false) puts back later.
  EXPECT_EQ(pad->stringListT9[7], (std::vector<std::string>{"^_^", ""}));
  EXPECT_EQ(pad->stringListT9[13], (std::vector<std::string>{"0", "␣"}));
  EXPECT_TRUE(pad->buttons().empty());
  EXPECT_EQ(pad->keyboardType, KeyboardType::Unknown);
  // The calls that need the build do nothing before it.
  pad->getWorkModeKey(true);
  // Each of these needs the list or the keys, so before the build they must return without adding
  // a subview.
  pad->reset();
  pad->setNeedsLayout();
  pad->layoutIfNeeded();
  EXPECT_TRUE(pad->subviews().empty());
}

TEST_F(T9KeyLayoutTest, KeysAndListFollowTheFormulasInBothOrientations) {
  struct Case {
    Rect frame;
    bool landscape;
    const KeyCase (&keys)[17];
    Frame list;
  };
  const Case cases[] = {{Rect(0, 0, 320, 216), false, kT9Portrait, kT9PortraitList},
                        {Rect(0, 0, 480, 162), true, kT9Landscape, kT9LandscapeList}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.landscape ? "landscape" : "portrait");
    auto pad = build(c.frame, c.landscape);
    expectKeys(*pad, c.keys);
    expectFrame(pad->tblleft->frame(), c.list, "list");
    EXPECT_EQ(pad->subviews().front(), pad->tblleft);  // the list lies under the keys

    // Rotated: the next layout pass gives the frames of a pad built that way.
    const Case& other = &c == &cases[0] ? cases[1] : cases[0];
    pad->setFrame(other.frame);
    pad->isLandscape = other.landscape;
    pad->setNeedsLayout();
    pad->layoutIfNeeded();
    expectKeys(*pad, other.keys);
    expectFrame(pad->tblleft->frame(), other.list, "rotated list");
  }

  // The spot checks of a wide landscape pad: 568 x 162.
  auto wide = build(Rect(0, 0, 568, 162), true);
  EXPECT_EQ(wide->keyWidth(), 114);
  EXPECT_EQ(wide->keyHeight(), 35);
  expectFrame(wide->tblleft->frame(), {6, 3, 81, 117}, "list");
  // Space spans 240 to 448 and return 454 to 562: a 6-point gap between them and 6 points to the
  // right edge, the same as the list's left inset.
  expectFrame(wide->buttons()[15]->frame(), {240, 126, 208, 30}, "space");
  expectFrame(wide->buttons()[16]->frame(), {454, 126, 108, 30}, "return");
  // The flag decides, not the shape: the same frame with portrait values.
  wide->isLandscape = false;
  EXPECT_EQ(wide->topPadding(), 6);
  // Portrait width for a 568-point frame: 568 - 50 - 24 - 47 = 447, over 3 gives 149, against 114
  // with the flag set.
  EXPECT_EQ(wide->keyWidth(), (568.0 - 50 - 24 - 47) / 3);
}

TEST_F(T9KeyLayoutTest, BuildSetsModeTypeListLookAndKeyWiring) {
  for (KeyboardStyle style : {KeyboardStyle::Black, KeyboardStyle::White}) {
    auto pad = build(Rect(0, 0, 320, 216), false, style);
    EXPECT_EQ(pad->inputMode, InputMode::ChineseABC);
    EXPECT_EQ(pad->keyboardType, KeyboardType::T9);
    // setKeyboardStyle builds but does not store its argument: a White build still reads Black.
    EXPECT_EQ(pad->keyboardStyle, KeyboardStyle::Black);  // left as it was
    expectKeys(*pad, kT9Portrait);

    ui::ListView& list = *pad->tblleft;
    EXPECT_EQ(list.numberOfCells(), 8u);
    // 41 points per row: the 40-point label plus the 1-point separator checked in the row test.
    EXPECT_EQ(list.cellHeight(), 41);
    EXPECT_EQ(list.delegate(), pad.get());
    EXPECT_EQ(list.tableView().separatorStyle(), ui::TableViewSeparatorStyle::None);
    EXPECT_EQ(list.tableView().cornerRadius(), 3);
    EXPECT_TRUE(ui::test::near(list.tableView().backgroundColor(), ui::Color::rgb255(184, 196, 206)));

    auto keys = pad->buttons();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Keys 0 to 11 and 15, the space key, carry one long-press recogniser; 12 to 14 and 16 carry
      // none.
      const bool held = i <= 11 || i == 15;
      ASSERT_EQ(keys[i]->gestureRecognizers().size(), held ? 1u : 0u) << i;
      if (held) {
        EXPECT_EQ(keys[i]->gestureRecognizers()[0]->targets()[0].action, kLongPressAction);
      }
      EXPECT_EQ(keys[i]->actionsForTarget(pad.get(), ui::TouchUpInside),
                std::vector<std::string>{"btnKeyButtonClick:"});
      EXPECT_EQ(keys[i]->contentEdgeInsets().left, i >= 12 ? 1 : 0) << i;
      EXPECT_EQ(keys[i]->KType, KeyboardType::T9);
    }
  }
}

TEST_F(T9KeyLayoutTest, EveryKeyReportsItselfOnTapAndItsRecogniserOnHold) {
  for (bool landscape : {false, true}) {
    auto pad = build(landscape ? Rect(0, 0, 480, 162) : Rect(0, 0, 320, 216), landscape);
    host(pad);
    auto keys = pad->buttons();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      SCOPED_TRACE("key " + std::to_string(i));
      recorder.clear();
      tap(*keys[i]);
      ASSERT_EQ(recorder.clicks.size(), 1u);
      EXPECT_EQ(recorder.clicks[0].sender, keys[i].get());
      EXPECT_EQ(recorder.clicks[0].type, KeyboardType::T9);
      EXPECT_EQ(recorder.clicks[0].cType, ControlType::Button);
      // The portrait table serves both orientations: only frames differ, not texts.
      EXPECT_EQ(recorder.clicks[0].digtal, kT9Portrait[i].digtal);
      EXPECT_EQ(recorder.clicks[0].letters, kT9Portrait[i].letters);

      recorder.clear();
      hold(*keys[i]);
      if (i <= 11 || i == 15) {
        // With a recogniser, the hold replaces the tap: two presses, Began then Ended, and no
        // click.
        EXPECT_TRUE(recorder.clicks.empty());  // the hold cancelled the tap
        ASSERT_EQ(recorder.presses.size(), 2u);
        EXPECT_EQ(recorder.presses[0].state, ui::GestureState::Began);
        EXPECT_EQ(recorder.presses[1].state, ui::GestureState::Ended);
        for (const auto& press : recorder.presses) {
          EXPECT_EQ(press.sender, keys[i].get());
          EXPECT_EQ(press.type, KeyboardType::T9);
          EXPECT_EQ(press.cType, ControlType::Button);
        }
      } else {
        // Without a recogniser, a hold reports as one ordinary tap.
        EXPECT_TRUE(recorder.presses.empty());
        EXPECT_EQ(recorder.clicks.size(), 1u);
      }
    }
  }
}

TEST_F(T9KeyLayoutTest, WorkModeKeyRetitlesKeySevenOnly) {
  auto pad = build(Rect(0, 0, 320, 216), false);
  host(pad);
  auto key = pad->buttons()[7];
  pad->getWorkModeKey(true);
  // A repeated call leaves the key as one call does.
  pad->getWorkModeKey(true);
  EXPECT_EQ(key->Digtal, "清空");
  EXPECT_EQ(key->lblDigtal->text(), "清空");
  EXPECT_EQ(key->Letters, "");
  tap(*key);
  ASSERT_EQ(recorder.clicks.size(), 1u);
  EXPECT_EQ(recorder.clicks[0].digtal, "清空");

  pad->getWorkModeKey(false);
  // false restores the default texts from stringListT9[7].
  EXPECT_EQ(key->Digtal, "^_^");
  EXPECT_EQ(key->lblDigtal->text(), "^_^");
  // Nothing else moved.
  expectKeys(*pad, kT9Portrait);
}

TEST_F(T9KeyLayoutTest, RowsShowTheirDataAndReportTheirContentView) {
  auto pad = build(Rect(0, 0, 320, 216), false);
  host(pad);
  // Only four rows are checked: eight 41-point rows take 328 points, more than the 216-point pad,
  // so later rows may have no content view.
  for (std::size_t row = 0; row < 4; ++row) EXPECT_EQ(rowText(*pad, row), kPunctuation[row]);

  ui::View* content = pad->tblleft->contentViewForRow(1);
  ASSERT_NE(content, nullptr);
  // A 40-point label over a one-point line, in a 41-point row.
  expectFrame(content->viewWithTag(kRowLabelTag)->frame(), {0, 0, 50, 40}, "row label");
  // The row is 50 points wide: the label fills the top 40 points, the separator the last one.
  expectFrame(content->viewWithTag(kRowSeparatorTag)->frame(), {0, 40, 50, 1}, "row line");
  window->tap(centerOf(*content));
  ASSERT_EQ(recorder.clicks.size(), 1u);
  EXPECT_EQ(recorder.clicks[0].sender, content);
  EXPECT_EQ(listRowText(*recorder.clicks[0].sender), "。");
  EXPECT_EQ(recorder.clicks[0].type, KeyboardType::T9);
  EXPECT_EQ(recorder.clicks[0].cType, ControlType::Table);

  // Three readings while the list keeps eight cells: the extra cells keep
  // their old text and report nothing.
  pad->tbldata = {"a", "b", "c"};
  pad->bOrigin = false;
  pad->tblleft->reloadData();
  EXPECT_EQ(rowText(*pad, 2), "c");
  // Row 3 has no datum and keeps "！", kPunctuation[3], from before the reload; its tap must report
  // nothing.
  EXPECT_EQ(rowText(*pad, 3), "！");
  recorder.clear();
  window->tap(centerOf(*pad->tblleft->contentViewForRow(3)));
  EXPECT_TRUE(recorder.clicks.empty());

  // reset: punctuation, bOrigin and the count at once, the cells at reload.
  pad->reset();
  EXPECT_EQ(pad->tbldata, kPunctuation);
  EXPECT_TRUE(pad->bOrigin);
  EXPECT_EQ(pad->tblleft->numberOfCells(), 8u);
  EXPECT_EQ(rowText(*pad, 0), "a");
  pad->tblleft->reloadData();
  EXPECT_EQ(rowText(*pad, 0), "，");
}

TEST_F(T9KeyLayoutTest, ARowThatLosesItsDataWhilePressedReportsNothing) {
  auto pad = build(Rect(0, 0, 320, 216), false);
  host(pad);
  ui::Point row2 = centerOf(*pad->tblleft->contentViewForRow(2));
  // The finger goes down on row 2 while it has data; data and cell count shrink to one before the
  // finger lifts.
  window->touchBegan(row2);
  // The controller swaps in one reading while the finger is down.
  pad->tbldata = {"a"};
  pad->bOrigin = false;
  pad->tblleft->setNumberOfCells(1);
  pad->tblleft->reloadData();
  window->touchEnded(row2);
  EXPECT_TRUE(recorder.clicks.empty());
  EXPECT_EQ(pad->tblleft->contentViewForRow(2), nullptr);

  // The same with data shorter than the cell count.
  pad->tblleft->setNumberOfCells(8);
  pad->tblleft->reloadData();
  window->tap(centerOf(*pad->tblleft->contentViewForRow(2)));
  EXPECT_TRUE(recorder.clicks.empty());
  window->tap(centerOf(*pad->tblleft->contentViewForRow(0)));
  ASSERT_EQ(recorder.clicks.size(), 1u);
  EXPECT_EQ(listRowText(*recorder.clicks[0].sender), "a");
}

TEST_F(T9KeyLayoutTest, ReloadMakesOneRowPerPerceivedCharacter) {
  auto pad = std::make_shared<T9KeyLayout>(Rect(0, 0, 320, 216));
  struct Case {
    std::string text;
    std::vector<std::string> rows;
  };
  // Rows follow what reads as one character: "e" with a combining accent is one row, so is the
  // four-byte globe emoji, and an empty text gives no rows.
  const Case cases[] = {{"", {}}, {"ab", {"a", "b"}}, {"e\u0301x", {"e\u0301", "x"}}, {"中🌐", {"中", "🌐"}}};
  for (const Case& c : cases) {
    // bOrigin is set true before each call so the check below shows reload itself clears it.
    pad->bOrigin = true;
    EXPECT_EQ(pad->reload(c.text), c.rows) << c.text;
    EXPECT_EQ(pad->tbldata, c.rows);
    EXPECT_FALSE(pad->bOrigin);
  }
}

}  // namespace
}  // namespace tavrini::keyboard::test
