// The list of fixed-height rows: cells only for the rows in sight and reused
// as rows scroll, taps with the previous row, drags that cancel a tap, and a
// count that shrinks while a row is pressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiFixture.h"

namespace tavrini::ui::test {
namespace {

struct Rows : ListViewDelegate {
  std::shared_ptr<View> makeTableCellView(ListView&, const Rect& rect) override {
    made.push_back(rect);
    auto label = std::make_shared<Label>(rect);
    return label;
  }
  void fillTableCell(ListView&, View& content, const IndexPath& path) override {
    filled.push_back(path.row);
    if (path.row < data.size()) static_cast<Label&>(content).setText(data[path.row]);
  }
  void tableCellSelected(ListView& list, View& selected, const IndexPath& path, View* deselected) override {
    taps.push_back({static_cast<Label&>(selected).text(), path.row, deselected});
    if (onTap) onTap(list);
  }
  struct Tap {
    std::string text;
    std::size_t row;
    View* previous;
  };
  std::vector<std::string> data;
  std::vector<Rect> made;
  std::vector<std::size_t> filled;
  std::vector<Tap> taps;
  std::function<void(ListView&)> onTap;
};

class ListViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    for (int i = 0; i < 20; ++i) rows.data.push_back("row " + std::to_string(i));
    window = std::make_shared<Window>(Rect(0, 0, 200, 300));
    list = std::make_shared<ListView>(Rect(10, 20, 60, 100), 20, 40);
    list->setDelegate(&rows);
    window->addSubview(list);
    window->layoutIfNeeded();
  }
  std::string shown(std::size_t row) {
    View* content = list->contentViewForRow(row);
    return content ? static_cast<Label*>(content)->text() : "<none>";
  }
  Point rowCenter(std::size_t row) {
    return list->tableView().convertPointToView({30, row * 40.0 + 10},
                                                nullptr);  // inside even a half-shown row
  }

  Rows rows;
  std::shared_ptr<Window> window;
  std::shared_ptr<ListView> list;
};

TEST_F(ListViewTest, CellsAreMadeForTheRowsInSightAndReusedAsTheListScrolls) {
  // 100 points of 40-point rows: rows 0, 1 and 2.
  EXPECT_EQ(rows.made.size(), 3u);
  EXPECT_EQ(rows.made[0], Rect(0, 0, 60, 40));
  EXPECT_EQ(shown(2), "row 2");
  EXPECT_EQ(list->contentViewForRow(3), nullptr);
  EXPECT_EQ(list->tableView().contentSize(), (Size{60, 800}));
  EXPECT_FALSE(list->tableView().showsVerticalScrollIndicator());

  list->tableView().setContentOffset({0, 400});
  EXPECT_EQ(shown(10), "row 10");
  EXPECT_EQ(shown(12), "row 12");
  EXPECT_EQ(list->contentViewForRow(0), nullptr);
  EXPECT_LE(list->cellsMade(), 4u);  // cells handed on, not made anew
  // The cell shows the row at its place: a tap there reports that row.
  window->tap(rowCenter(11));
  ASSERT_EQ(rows.taps.size(), 1u);
  EXPECT_EQ(rows.taps[0].text, "row 11");
  EXPECT_EQ(rows.taps[0].row, 11u);
}

TEST_F(ListViewTest, TapsReportThePreviousRowWhileItIsInSight) {
  window->tap(rowCenter(0));
  window->tap(rowCenter(2));
  window->tap(rowCenter(2));
  ASSERT_EQ(rows.taps.size(), 3u);
  EXPECT_EQ(rows.taps[0].previous, nullptr);
  EXPECT_EQ(rows.taps[1].previous, list->contentViewForRow(0));
  EXPECT_EQ(rows.taps[2].previous, nullptr);  // the same row again
  EXPECT_EQ(list->selectedRow(), 2u);

  list->tableView().setContentOffset({0, 400});
  window->tap(rowCenter(11));
  EXPECT_EQ(rows.taps.back().previous, nullptr);  // row 2 is out of sight
}

TEST_F(ListViewTest, ADragScrollsAndCancelsThePendingTap) {
  window->touchBegan(rowCenter(2));
  window->touchMoved({40, 100});
  window->touchMoved({40, 60});
  window->touchEnded({40, 60});
  EXPECT_TRUE(rows.taps.empty());
  EXPECT_GT(list->tableView().contentOffset().y, 0);
}

TEST_F(ListViewTest, ACountSetFromOutsideMovesTheEndAndReloadRefills) {
  list->tableView().setContentOffset({0, 680});  // the last rows
  rows.data = {"a", "b"};
  list->setNumberOfCells(2);
  EXPECT_EQ(list->tableView().contentSize().height, 80);
  list->reloadData();
  EXPECT_EQ(list->tableView().contentOffset().y, 0);  // back within the content
  EXPECT_EQ(shown(0), "a");
  EXPECT_EQ(shown(1), "b");
  EXPECT_EQ(list->contentViewForRow(2), nullptr);
  window->tap({40, 20 + 90});  // below the last row
  EXPECT_TRUE(rows.taps.empty());

  // Without a reload the rows on screen keep what they show.
  rows.data = {"c", "d"};
  list->setNumberOfCells(2);
  EXPECT_EQ(shown(0), "a");
  list->reloadData();
  EXPECT_EQ(shown(0), "c");
}

TEST_F(ListViewTest, ARowThatGoesWhilePressedReportsNothing) {
  window->touchBegan(rowCenter(2));
  list->setNumberOfCells(1);
  list->reloadData();
  window->touchEnded(rowCenter(2));
  EXPECT_TRUE(rows.taps.empty());

  // A delegate that shrinks the list from its own tap callback.
  list->setNumberOfCells(20);
  list->reloadData();
  rows.onTap = [](ListView& l) {
    l.setNumberOfCells(0);
    l.reloadData();
  };
  window->tap(rowCenter(1));
  window->tap(rowCenter(1));
  ASSERT_EQ(rows.taps.size(), 1u);
  EXPECT_EQ(list->selectedRow(), std::nullopt);
}

}  // namespace
}  // namespace tavrini::ui::test
