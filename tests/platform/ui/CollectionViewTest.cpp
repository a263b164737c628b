// The collection view and its flow layout, the segmented control and the
// translucent panel: packing rows, reuse, reload, selection, and segments
// that scroll and report only the user's changes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiFixture.h"

namespace tavrini::ui {
namespace {

// Serves one section whose item count and widths come from widths. Each item is 40 points high
// with zero spacing, so items pack edge to edge. Each cell is tagged with its row plus one, and
// made counts data-source requests, apart from the factory calls the fixture counts.
struct Grid : CollectionViewDataSource, CollectionViewDelegate {
  long numberOfItemsInSection(CollectionView&, long) override { return static_cast<long>(widths.size()); }
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view,
                                                             const IndexPath& path) override {
    ++made;
    auto cell = view.dequeueReusableCell("cell", path);
    cell->setTag(static_cast<int>(path.row) + 1);
    return cell;
  }
  void didSelectItemAtIndexPath(CollectionView&, const IndexPath& path) override {
    selected.push_back(path.row);
  }
  std::optional<Size> sizeForItemAtIndexPath(CollectionView&, const IndexPath& path) override {
    return Size{widths[path.row], 40};
  }
  std::optional<double> minimumInteritemSpacingForSection(CollectionView&, long) override { return 0; }
  std::optional<double> minimumLineSpacingForSection(CollectionView&, long) override { return 0; }
  std::vector<double> widths;
  std::vector<long> selected;
  int made = 0;
};

class CollectionViewTest : public test::UiTest {
 protected:
  // Replaces the shared grid's widths, so a second grid made in one test changes what the first
  // reports. layoutIfNeeded runs so that frames and visible cells exist before the test queries
  // them.
  std::shared_ptr<CollectionView> makeGrid(std::vector<double> widths, Rect frame = Rect(0, 0, 250, 120)) {
    grid.widths = std::move(widths);
    auto view = std::make_shared<CollectionView>(frame, std::make_shared<CollectionViewFlowLayout>());
    view->setDataSource(&grid);
    view->setCollectionDelegate(&grid);
    view->registerCell("cell", [this] {
      ++factoryCalls;
      return std::make_shared<CollectionViewCell>();
    });
    view->layoutIfNeeded();
    return view;
  }
  Grid grid;
  int factoryCalls = 0;
};

TEST_F(CollectionViewTest, RowsPackLeftToRightAndTheContentHeightFollows) {
  // 62.5-point units: four to a row; a wider item starts the next row.
  auto view = makeGrid({62.5, 125, 62.5, 62.5, 187.5, 250, 62.5});
  // 62.5 + 125 + 62.5 fill the 250-point first row, and 62.5 + 187.5 fill the second. 250 takes
  // the third alone, and the last item opens a fourth at y 120, so the content is 4 × 40 = 160
  // high.
  const Rect expected[] = {{0, 0, 62.5, 40},      {62.5, 0, 125, 40}, {187.5, 0, 62.5, 40}, {0, 40, 62.5, 40},
                           {62.5, 40, 187.5, 40}, {0, 80, 250, 40},   {0, 120, 62.5, 40}};
  for (long i = 0; i < 7; ++i) EXPECT_EQ(*view->frameForItemAtIndexPath({0, i}), expected[i]) << i;
  EXPECT_EQ(view->contentSize(), Size(250, 160));
  EXPECT_FALSE(view->frameForItemAtIndexPath({0, 7}).has_value());

  // Seven fractional cells still share one row.
  auto seven = makeGrid(std::vector<double>(8, 384.0 / 7), Rect(0, 0, 384, 100));
  EXPECT_DOUBLE_EQ(seven->frameForItemAtIndexPath({0, 6})->y(), 0);
  EXPECT_DOUBLE_EQ(seven->frameForItemAtIndexPath({0, 7})->y(), 40);
}

TEST_F(CollectionViewTest, OnlyVisibleItemsHaveCellsAndScrolledOutCellsAreReused) {
  // Four 62.5-point items fit in each row. The 120-point view shows rows 0 to 2, which hold items
  // 0 to 11.
  auto view = makeGrid(std::vector<double>(40, 62.5));  // 10 rows, 3 visible
  EXPECT_EQ(view->visibleCells().size(), 12u);
  EXPECT_NE(view->cellForItemAtIndexPath({0, 11}), nullptr);
  EXPECT_EQ(view->cellForItemAtIndexPath({0, 12}), nullptr);
  int created = factoryCalls;

  // An offset of 280 shows 280..400, which is rows 7 to 9, or items 28 to 39. Item 39 carries tag
  // 40 from the data source.
  view->setContentOffset({0, 280});
  EXPECT_EQ(view->cellForItemAtIndexPath({0, 0}), nullptr);
  auto cell = view->cellForItemAtIndexPath({0, 39});
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->tag(), 40);
  EXPECT_EQ(cell->indexPath(), (IndexPath{0, 39}));
  EXPECT_EQ(factoryCalls, created);  // the cells that left were handed out again
}

TEST_F(CollectionViewTest, ReloadAsksAgainAndInvalidationReappliesSizes) {
  auto view = makeGrid({62.5, 62.5});
  grid.widths = {125, 125, 125};
  // The count keeps its old value until reloadData asks again. After that, three 125-point items
  // put two on row 0 and the third at y 40.
  EXPECT_EQ(view->numberOfItemsInSection(0), 2);
  view->reloadData();
  view->layoutIfNeeded();
  EXPECT_EQ(view->numberOfItemsInSection(0), 3);
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 2})->y(), 40);

  grid.widths = {62.5, 62.5, 62.5};
  // Invalidating without a reload keeps the count of three but asks for sizes again, and three
  // 62.5-point items fit on row 0.
  view->collectionViewLayout().invalidateLayout();
  view->layoutIfNeeded();
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 2})->y(), 0);
}

TEST_F(CollectionViewTest, ATapSelectsADragDoesNot) {
  auto window = std::make_shared<Window>(Rect(0, 0, 250, 120));
  auto view = makeGrid(std::vector<double>(40, 62.5));
  window->addSubview(view);
  // Point (70, 50) lies in column 1 (62.5..125) of row 1 (40..80), so item 4 + 1 = 5 is selected.
  window->tap({70, 50});
  EXPECT_EQ(grid.selected, std::vector<long>{5});

  // The touch moves up 60 points. The content scrolls, and the ended touch selects nothing.
  window->touchBegan({70, 100});
  window->touchMoved({70, 60});
  window->touchEnded({70, 40});
  EXPECT_EQ(grid.selected.size(), 1u);
  EXPECT_GT(view->contentOffset().y, 0);
}

TEST_F(CollectionViewTest, SegmentsScrollWhenTheyDoNotFitAndReportOnlyTheUsersChanges) {
  std::vector<std::string> titles;
  for (int i = 0; i < 22; ++i) titles.push_back("类别" + std::to_string(i));
  auto window = std::make_shared<Window>(Rect(0, 0, 256, 35));
  auto bar = std::make_shared<SegmentedControl>(titles, Rect(0, 0, 256, 35));
  bar->setSegmentEdgeInset({0, 2, 0, 2});
  bar->setSelectionStyle(SegmentedControl::SelectionStyle::FullWidthStripe);
  bar->setSelectionIndicatorLocation(SegmentedControl::SelectionIndicatorLocation::Up);
  window->addSubview(bar);
  int changes = 0;
  bar->addTarget(this, "changed:", ValueChanged, [&](Control&) { ++changes; });

  EXPECT_EQ(bar->selectedSegmentIndex(), 0);
  bar->layoutIfNeeded();
  // Twenty-two titles with 2-point insets need more than 256 points, so the segments scroll.
  EXPECT_GT(bar->scrollView().contentSize().width, 256);
  bar->setSelectedSegmentIndex(3);  // from code: no event
  EXPECT_EQ(changes, 0);
  Rect stripe = bar->selectionIndicatorFrame();
  Rect segment = bar->frameForSegment(3);
  // With the full-width stripe placed up, the indicator sits at y 0 and spans exactly the selected
  // segment.
  EXPECT_EQ(stripe.y(), 0);
  EXPECT_EQ(stripe.x(), segment.x());
  EXPECT_EQ(stripe.width(), segment.width());

  // Tapping the selected segment sends no event. Tapping another sends one and moves the
  // selection.
  window->tap({bar->frameForSegment(3).midX(), 17});  // the selected one
  EXPECT_EQ(changes, 0);
  window->tap({bar->frameForSegment(1).midX(), 17});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(bar->selectedSegmentIndex(), 1);

  // Dragging the titles reaches the last one.
  window->touchBegan({250, 17});
  window->touchMoved({150, 17});
  window->touchMoved({0, 17});
  window->touchEnded({0, 17});
  EXPECT_GT(bar->scrollView().contentOffset().x, 0);
  EXPECT_EQ(changes, 1);

  // Titles that fit share the width.
  SegmentedControl few({"甲", "乙"}, Rect(0, 0, 200, 30));
  // Two titles that fit split the 200 points evenly, so the second starts at 100.
  EXPECT_DOUBLE_EQ(few.frameForSegment(1).x(), 100);
}

TEST_F(CollectionViewTest, TranslucentPanelFillsItsContentView) {
  VisualEffectView blur(BlurEffectStyle::Light, Rect(0, 0, 320, 150));
  // The light style gives a background alpha below 1. After a resize and layout, the content view
  // fills the new bounds.
  EXPECT_LT(blur.backgroundColor().alpha, 1);
  blur.setFrame({0, 0, 480, 100});
  blur.layoutIfNeeded();
  EXPECT_EQ(blur.contentView().frame(), Rect(0, 0, 480, 100));
}

}  // namespace
}  // namespace tavrini::ui
