// The number pad: geometry at both sizes and after a resize, every key's
// event, and its list rows, reported as the number pad's own.
#include <gtest/gtest.h>

#include "keyboard/layouts/LayoutParts.h"
#include "keyboard/layouts/NumberKeyLayout.h"
#include "tests/keyboard/layouts/LayoutFixture.h"

namespace tavrini::keyboard::test {
namespace {

using ui::Rect;

class NumberKeyLayoutTest : public LayoutTest {};

TEST_F(NumberKeyLayoutTest, KeysAndListFollowTheSizeAndMoveOnResize) {
  auto pad = std::make_shared<NumberKeyLayout>(Rect(0, 0, 320, 216));
  EXPECT_EQ(pad->keyboardType, KeyboardType::Number);
  EXPECT_EQ(pad->tbldata(), (std::vector<std::string>{"/", "+", "-", "*", ":", "=", "@", "_"}));
  expectKeys(*pad, kNumberPortrait);
  expectFrame(pad->tblleft->frame(), kNumberPortraitList, "list");
  EXPECT_EQ(pad->tblleft->numberOfCells(), 8u);
  EXPECT_EQ(pad->tblleft->tableView().separatorStyle(), ui::TableViewSeparatorStyle::None);
  EXPECT_EQ(pad->tblleft->tableView().cornerRadius(), 3);

  // Only the size matters: the orientation flag is not read.
  pad->isLandscape = true;
  pad->setFrame(Rect(0, 0, 480, 162));
  pad->setNeedsLayout();
  pad->layoutIfNeeded();
  expectKeys(*pad, kNumberLandscape);
  expectFrame(pad->tblleft->frame(), kNumberLandscapeList, "list");
}

TEST_F(NumberKeyLayoutTest, EveryKeyReportsItselfAndTheGridKeysTheirHolds) {
  auto pad = std::make_shared<NumberKeyLayout>(Rect(0, 0, 320, 216));
  host(pad);
  auto keys = pad->buttons();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE("key " + std::to_string(i));
    EXPECT_EQ(keys[i]->actionsForTarget(pad.get(), ui::TouchUpInside),
              std::vector<std::string>{"btnKeyButtonClick:"});
    recorder.clear();
    tap(*keys[i]);
    ASSERT_EQ(recorder.clicks.size(), 1u);
    EXPECT_EQ(recorder.clicks[0].sender, keys[i].get());
    EXPECT_EQ(recorder.clicks[0].type, KeyboardType::Number);
    EXPECT_EQ(recorder.clicks[0].cType, ControlType::Button);
    EXPECT_EQ(recorder.clicks[0].digtal, kNumberPortrait[i].digtal);

    recorder.clear();
    hold(*keys[i]);
    if (i < 16) {
      ASSERT_EQ(recorder.presses.size(), 2u);
      EXPECT_EQ(recorder.presses[0].type, KeyboardType::Number);
      EXPECT_EQ(recorder.presses[0].cType, ControlType::Button);
      EXPECT_TRUE(recorder.clicks.empty());
    } else {
      EXPECT_TRUE(recorder.presses.empty());  // "符" is only tapped
      EXPECT_EQ(recorder.clicks.size(), 1u);
    }
  }
}

TEST_F(NumberKeyLayoutTest, ARowTapReportsTheRowAsANumberPadRow) {
  auto pad = std::make_shared<NumberKeyLayout>(Rect(0, 0, 320, 216));
  host(pad);
  // "@" is the seventh row, below the fold: scroll it into sight first.
  ui::TableView& table = pad->tblleft->tableView();
  table.scrollRectToVisible({0, 6 * 41, 10, 41}, false);
  ui::View* row = pad->tblleft->contentViewForRow(6);
  ASSERT_NE(row, nullptr);
  window->tap(centerOf(*row));
  ASSERT_EQ(recorder.clicks.size(), 1u);
  EXPECT_EQ(recorder.clicks[0].sender, row);
  EXPECT_EQ(listRowText(*row), "@");
  EXPECT_EQ(recorder.clicks[0].type, KeyboardType::Number);
  EXPECT_EQ(recorder.clicks[0].cType, ControlType::Table);

  // A resize keeps the rows and the scroll position.
  ui::Point offset = table.contentOffset();
  pad->setFrame(Rect(0, 0, 480, 162));
  pad->setNeedsLayout();
  pad->layoutIfNeeded();
  EXPECT_EQ(table.contentOffset(), offset);
  EXPECT_EQ(listRowText(*pad->tblleft->contentViewForRow(6)), "@");
}

}  // namespace
}  // namespace tavrini::keyboard::test
