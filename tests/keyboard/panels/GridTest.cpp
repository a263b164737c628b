// The expanded candidate panel: the grid unit and cell widths, the geometry
// of grid and keys, paging, the first cell's font, and what is reported.
#include <string>
#include <vector>

#include "keyboard/panels/CandsLayout.h"
#include "keyboard/panels/GridCell.h"
#include "platform/ui/Window.h"
#include "tests/keyboard/panels/PanelsFixture.h"

namespace tavrini::keyboard {
namespace {

using ui::Rect;

// makePanel sets orientation and mode before initLayout because the grid unit depends on them, and
// lays out at once so the grid, cells and keys have frames to check.
class GridTest : public test::PanelTest {
 protected:
  std::shared_ptr<CandsLayout> makePanel(Rect frame, std::vector<std::string> words, bool landscape = false,
                                         InputMode mode = InputMode::ChineseABC) {
    auto panel = std::make_shared<CandsLayout>(frame);
    panel->isLandscape = landscape;
    panel->inputMode = mode;
    panel->delegate = &recorder;
    panel->initLayout(words);
    panel->layoutIfNeeded();
    return panel;
  }
  // The words 词0, 词1, … are short enough that each takes a single unit, four to a portrait row.
  std::vector<std::string> numbered(int n) {
    std::vector<std::string> words;
    for (int i = 0; i < n; ++i) words.push_back("词" + std::to_string(i));
    return words;
  }
};

TEST_F(GridTest, CellWidthClassesByMeasuredWidth) {
  struct Case {
    double textWidth, unit;
    bool wubi, landscape;
    double width;
  };
  // Widths just below a boundary stay in the smaller class, and widths at the boundary move up: in
  // portrait 62.4 gives 62.5 and 62.5 gives 125; in landscape the classes go 162, 270, 378 (3, 5
  // and 7 units of 54); wide text stops at 250 in portrait, 378 in landscape, and two units in the
  // wubi cases.
  const Case cases[] = {
      {0, 62.5, false, false, 62.5},      {62.4, 62.5, false, false, 62.5}, {62.5, 62.5, false, false, 125},
      {187.4, 62.5, false, false, 187.5}, {187.5, 62.5, false, false, 250}, {1000, 62.5, false, false, 250},
      {161.9, 54, false, true, 162},      {162, 54, false, true, 270},      {269.9, 54, false, true, 270},
      {270, 54, false, true, 378},        {5000, 54, false, true, 378},     {188.9, 189, true, true, 189},
      {189, 189, true, true, 378},        {900, 125, true, false, 250},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(CandsLayout::cellWidth(c.textWidth, c.unit, c.wubi, c.landscape), c.width)
        << c.textWidth << " in units of " << c.unit;
}

TEST_F(GridTest, UnitFollowsWidthModeAndOrientation) {
  struct Case {
    double width;
    bool landscape;
    InputMode mode;
    double unit;
  };
  // The unit divides the grid width: 250 / 4 = 62.5 in portrait and 378 / 7 = 54 in landscape;
  // wubi uses half the grid width, 125 and 189.
  const Case cases[] = {{320, false, InputMode::ChineseABC, 62.5},
                        {320, false, InputMode::ChineseWB, 125},
                        {480, true, InputMode::ChineseABC, 54},
                        {480, true, InputMode::ChineseWB, 189}};
  for (const Case& c : cases) {
    CandsLayout panel(Rect(0, 0, c.width, 200));
    panel.isLandscape = c.landscape;
    panel.inputMode = c.mode;
    EXPECT_DOUBLE_EQ(panel.itemSizeWidth(), c.unit);
  }
}

TEST_F(GridTest, GridAndKeyColumnInBothOrientations) {
  struct Case {
    Rect frame;
    bool landscape;
    Rect grid;
    double keyX, keyWidth, keyHeight;
  };
  // Portrait: 6 + 250 + 6 puts the keys at 262, and 262 + 52 + 6 = 320; height 239.5 − 12 = 227.5
  // = 4 × 52.375 + 3 × 6. Landscape: 6 + 378 + 6 = 390, and 173.5 = 4 × 38.875 + 3 × 6.
  const Case cases[] = {{Rect(0, 11.5, 320, 239.5), false, Rect(6, 6, 250, 227.5), 262, 52, 52.375},
                        {Rect(0, 11.5, 480, 185.5), true, Rect(6, 6, 378, 173.5), 390, 84, 38.875}};
  for (const Case& c : cases) {
    auto panel = makePanel(c.frame, numbered(3), c.landscape);
    EXPECT_EQ(panel->keyboardType, KeyboardType::Cand);
    EXPECT_EQ(panel->cands->frame(), c.grid);
    auto keys = panel->buttons();
    ASSERT_EQ(keys.size(), 4u);
    const char* texts[] = {"返回", "⌫", "↑", "↓"};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(keys[i]->Index, i);
      EXPECT_EQ(keys[i]->Digtal, texts[i]);
      EXPECT_EQ(keys[i]->KType, KeyboardType::Cand);
      EXPECT_EQ(keys[i]->frame(), Rect(c.keyX, 6 + i * (c.keyHeight + 6), c.keyWidth, c.keyHeight));
    }
  }
}

TEST_F(GridTest, NeverBuiltPanelLaysOutWithoutAGridAndRebuildingLeavesOneGridAndFourKeys) {
  auto fresh = std::make_shared<CandsLayout>(Rect(0, 0, 320, 239.5));
  // A panel that has never had initLayout lays out with no grid and no subviews.
  fresh->layoutIfNeeded();
  EXPECT_EQ(fresh->cands, nullptr);
  EXPECT_TRUE(fresh->subviews().empty());

  auto panel = makePanel(Rect(0, 0, 320, 239.5), numbered(100));
  panel->cands->setContentOffset({0, 400});
  // Building again replaces the old grid instead of adding one: five subviews (one grid and four
  // keys), the offset back at the top, and the new count of items.
  panel->initLayout(numbered(5));
  panel->layoutIfNeeded();
  EXPECT_EQ(panel->subviews().size(), 5u);
  EXPECT_EQ(panel->buttons().size(), 4u);
  EXPECT_EQ(panel->cands->contentOffset(), ui::Point(0, 0));
  EXPECT_EQ(panel->cands->numberOfItemsInSection(0), 5);
}

TEST_F(GridTest, PagingMovesOneGridHeightAndStopsAtTheEnds) {
  // 100 short words: 4 to a row of 40 points, 1000 points of content.
  auto panel = makePanel(Rect(0, 0, 320, 239.5), numbered(100));
  auto& grid = *panel->cands;
  ASSERT_DOUBLE_EQ(grid.contentSize().height, 1000);
  // The key handler is called directly, and the run loop is advanced a second so any scrolling it
  // scheduled has finished before the offset is read.
  auto tap = [&](int key) {
    panel->btnKeyButtonClick(*panel->buttons()[key]);
    platform::RunLoop::main().advance(1);
    return grid.contentOffset().y;
  };
  EXPECT_DOUBLE_EQ(tap(2), 0);  // "↑" at the top
  EXPECT_DOUBLE_EQ(tap(3), 227.5);
  EXPECT_DOUBLE_EQ(tap(3), 455);
  EXPECT_DOUBLE_EQ(tap(3), 682.5);
  EXPECT_DOUBLE_EQ(tap(3), 772.5);  // content height less bounds height
  EXPECT_DOUBLE_EQ(tap(3), 772.5);
  // Going up steps back from the clamped end, not from a page boundary: 772.5 − 227.5 = 545.
  EXPECT_DOUBLE_EQ(tap(2), 545);
  // The paging keys scroll the grid but are never reported to the delegate as clicks.
  EXPECT_TRUE(recorder.clicks.empty());

  // With no words there is nothing to scroll, so both keys leave the offset at zero.
  auto empty = makePanel(Rect(0, 0, 320, 239.5), {});
  empty->btnKeyButtonClick(*empty->buttons()[3]);
  empty->btnKeyButtonClick(*empty->buttons()[2]);
  platform::RunLoop::main().advance(1);
  EXPECT_EQ(empty->cands->contentOffset(), ui::Point(0, 0));
}

TEST_F(GridTest, FirstCellFontShrinksOnlyWhenItsWordIsWiderThanItsCell) {
  std::string longWord = "中华人民共和国中央人民政府万岁万岁万万岁";
  double measured = ui::Font::systemFont(17).sizeOfText(longWord).width;
  ASSERT_GT(measured, 250);
  auto panel = makePanel(Rect(0, 0, 320, 239.5), {longWord, longWord, "好"});
  auto first = panel->cands->cellForItemAtIndexPath({0, 0});
  auto second = panel->cands->cellForItemAtIndexPath({0, 1});
  ASSERT_TRUE(first && second);
  // The long word is capped at four units (250), and the 17-point font is scaled by 250 / measured
  // so the text fits; the second cell has the same word but keeps 17 points, since only the first
  // cell shrinks.
  EXPECT_EQ(first->frame().size, ui::Size(250, 40));
  EXPECT_NEAR(gridCellLabel(*first)->font().pointSize(), 17 * 250 / measured, 1e-9);
  EXPECT_DOUBLE_EQ(gridCellLabel(*second)->font().pointSize(), 17);
  EXPECT_EQ(gridCellLabel(*first)->text(), longWord);

  auto fits = makePanel(Rect(0, 0, 320, 239.5), {"你好"});
  EXPECT_DOUBLE_EQ(gridCellLabel(*fits->cands->cellForItemAtIndexPath({0, 0}))->font().pointSize(), 17);
}

TEST_F(GridTest, TappedCellIsReportedWithItsLabelAndLongPressesOnEveryKey) {
  auto window = std::make_shared<ui::Window>(Rect(0, 0, 320, 251));
  auto panel = makePanel(Rect(0, 11.5, 320, 239.5), {"你", "好", "世界"});
  window->addSubview(panel);
  Rect cell = *panel->cands->frameForItemAtIndexPath({0, 2});
  // The cell frame is in grid coordinates, so the tap adds the grid's origin of 6 and the panel's
  // offset of 11.5; the keys below sit directly in the panel and add only 11.5.
  window->tap({6 + cell.midX(), 11.5 + 6 + cell.midY()});
  ASSERT_EQ(recorder.clicks.size(), 1u);
  EXPECT_EQ(recorder.clicks[0].type, KeyboardType::Cand);
  EXPECT_EQ(recorder.clicks[0].cType, ControlType::UIButton);
  EXPECT_EQ(gridCellLabel(*recorder.clicks[0].sender)->text(), "世界");

  // "返回" is reported; a long press on "↑" is too, without paging.
  Rect back = panel->buttons()[0]->frame();
  window->tap({back.midX(), 11.5 + back.midY()});
  ASSERT_EQ(recorder.clicks.size(), 2u);
  EXPECT_EQ(recorder.clicks[1].sender, panel->buttons()[0].get());
  EXPECT_EQ(recorder.clicks[1].cType, ControlType::Button);
  Rect up = panel->buttons()[2]->frame();
  // Holding for 0.6 s of run-loop time before lifting counts as a long press, which lands in
  // presses and adds no click.
  window->touchBegan({up.midX(), 11.5 + up.midY()});
  platform::RunLoop::main().advance(0.6);
  window->touchEnded({up.midX(), 11.5 + up.midY()});
  ASSERT_FALSE(recorder.presses.empty());
  EXPECT_EQ(recorder.presses.back().sender, panel->buttons()[2].get());
  EXPECT_EQ(recorder.presses.back().type, KeyboardType::Cand);
  EXPECT_EQ(recorder.presses.back().cType, ControlType::Button);
  EXPECT_EQ(recorder.clicks.size(), 2u);
  EXPECT_EQ(panel->cands->contentOffset(), ui::Point(0, 0));
}

TEST_F(GridTest, NewDataShowsOnlyAfterAReload) {
  auto panel = makePanel(Rect(0, 0, 320, 239.5), {"甲"});
  // setupData changes the words the data source gives at once (two items, whatever section is
  // asked, 7 here), but the cells on screen keep showing 甲 until reloadData.
  panel->setupData({"乙", "丙"});
  panel->cands->layoutIfNeeded();
  EXPECT_EQ(gridCellLabel(*panel->cands->cellForItemAtIndexPath({0, 0}))->text(), "甲");
  EXPECT_EQ(panel->numberOfItemsInSection(*panel->cands, 7), 2);
  panel->cands->reloadData();
  panel->cands->layoutIfNeeded();
  EXPECT_EQ(gridCellLabel(*panel->cands->cellForItemAtIndexPath({0, 1}))->text(), "丙");
}

}  // namespace
}  // namespace tavrini::keyboard
