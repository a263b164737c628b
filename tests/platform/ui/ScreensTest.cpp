// Screens and their containers: view controllers in a window, the navigation
// stack and its bar, the table view's rows and reused cells, the toolbar's
// items, and the application's states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/DataTableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toolbar.h"
#include "tests/platform/ui/UiFixture.h"

namespace tavrini::ui::test {
namespace {

// Records its lifecycle calls into a shared journal.
class JournalController : public ViewController {
 public:
  // `journal` is held by reference and must outlive the controller.
  JournalController(std::string name, std::vector<std::string>& journal)
      : name_(std::move(name)), journal_(journal) {}
  // The title set here is what the navigation bar shows for this controller.
  void viewDidLoad() override {
    journal_.push_back(name_ + " load");
    setTitle(name_);
  }
  void viewWillAppear(bool) override { journal_.push_back(name_ + " willAppear"); }
  void viewDidAppear(bool) override { journal_.push_back(name_ + " didAppear"); }
  void viewWillDisappear(bool) override { journal_.push_back(name_ + " willDisappear"); }
  void viewDidDisappear(bool) override { journal_.push_back(name_ + " didDisappear"); }

 private:
  std::string name_;
  // Shared with the test and not owned; every controller of a test appends to the same vector.
  std::vector<std::string>& journal_;
};

using Screens = UiTest;

TEST_F(Screens, NavigationStackLoadsLazilyShowsTitlesAndPassesAppearanceOn) {
  std::vector<std::string> journal;
  auto root = std::make_shared<JournalController>("root", journal);
  auto navigation = std::make_shared<NavigationController>(root);
  // Wrapping the root in a navigation controller does not load its view.
  EXPECT_FALSE(root->isViewLoaded());
  Window window({0, 0, 320, 568});
  window.setRootViewController(navigation);
  // Setting the root alone loads and shows nothing; that waits for makeKeyAndVisible.
  EXPECT_TRUE(journal.empty());
  window.makeKeyAndVisible();
  EXPECT_TRUE(window.isKeyWindow());
  EXPECT_EQ(journal, (std::vector<std::string>{"root load", "root willAppear", "root didAppear"}));
  EXPECT_EQ(navigation->navigationBar().title(), "root");
  // The root's view fills the whole 320×568 window.
  EXPECT_EQ(root->view().frame(), (Rect{0, 0, 320, 568}));
  EXPECT_EQ(root->navigationController(), navigation.get());

  journal.clear();
  auto second = std::make_shared<JournalController>("second", journal);
  // Without animation the whole exchange happens inside the call: the old top disappears before
  // the new one loads and appears.
  navigation->pushViewController(second, false);
  EXPECT_EQ(navigation->navigationBar().title(), "second");
  EXPECT_EQ(journal, (std::vector<std::string>{"root willDisappear", "root didDisappear", "second load",
                                               "second willAppear", "second didAppear"}));
  // The bar follows the top controller's title even after it has been pushed.
  second->setTitle("renamed");
  EXPECT_EQ(navigation->navigationBar().title(), "renamed");

  journal.clear();
  // Popping returns the popped controller and detaches it from the stack.
  EXPECT_EQ(navigation->popViewControllerAnimated(false), second);
  EXPECT_EQ(second->navigationController(), nullptr);
  EXPECT_EQ(navigation->popViewControllerAnimated(false), nullptr);  // never the root
  EXPECT_EQ(navigation->navigationBar().title(), "root");
  // On pop, the root appears again without a second load.
  EXPECT_EQ(journal, (std::vector<std::string>{"second willDisappear", "second didDisappear",
                                               "root willAppear", "root didAppear"}));
}

// A table's rows: a fixed count, cells counted as they are made.
class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  explicit Rows(int count) : count_(count) {}
  int numberOfRowsInSection(DataTableView&, int) override { return count_; }
  // Each cell is tagged with the row it serves, so a reused cell shows which row it now holds.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(DataTableView& table, IndexPath indexPath) override {
    ++asked;
    auto cell = table.dequeueReusableCell("row", indexPath);
    cell->setTag(indexPath.row);
    return cell;
  }
  void didSelectRowAtIndexPath(DataTableView&, IndexPath indexPath) override {
    selected.push_back(indexPath.row);
  }

  int asked = 0;
  std::vector<int> selected;
  // Only read by numberOfRowsInSection; every call reports the same count for any section.
  int count_;
};

TEST_F(Screens, TableKeepsCellsOnlyForRowsInSightAndReusesThem) {
  Rows rows(100);
  auto table = std::make_shared<DataTableView>(Rect{0, 0, 320, 220});
  int made = 0;
  // The factory counts the cells it makes, which lets the test check how many are reused.
  table->registerCellClass("row", [&made](const std::string& id) {
    ++made;
    return std::make_shared<TableViewCell>(id);
  });
  table->setDataSource(&rows);
  table->setDelegate(&rows);
  table->layoutIfNeeded();
  // 100 rows of 44 points give 4400.
  EXPECT_EQ(table->contentSize().height, 4400);
  // The 220-point height shows 220 / 44 = 5 rows at offset 0.
  EXPECT_EQ(table->visibleCells().size(), 5u);
  // Row 3 starts at 3 × 44 = 132.
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 3}), (Rect{0, 132, 320, 44}));
  // y = 133 falls in row 3, which spans 132…176.
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 133}), (IndexPath{0, 3}));
  // The last row, 99, spans 4356…4400, so 4400 hits no row.
  EXPECT_FALSE(table->indexPathForRowAtPoint({10, 4400}));
  // Row 100 is past the end and gets an empty rect.
  EXPECT_TRUE(table->rectForRowAtIndexPath({0, 100}).isEmpty());

  // Far down the list the same five cells (and one more for the row cut at
  // the edge) serve other rows.
  table->setContentOffset({0, 44 * 50 + 22});
  table->layoutIfNeeded();
  EXPECT_LE(made, 6);
  auto cell = table->cellForRowAtIndexPath({0, 51});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->tag(), 51);
  EXPECT_EQ(cell->frame(), (Rect{0, 44 * 51, 320, 44}));
  // Row 0 has scrolled out of sight, so no cell is kept for it.
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0}));

  // An identifier nobody registered still gives a row.
  EXPECT_TRUE(table->dequeueReusableCell("unknown", {0, 0}));
}

TEST_F(Screens, TableSelectsATappedRowButNotADraggedOne) {
  Rows rows(3);
  Window window({0, 0, 320, 300});
  auto table = std::make_shared<DataTableView>(Rect{0, 0, 320, 300});
  // No cell class is registered here; rows still get cells because unregistered identifiers yield
  // one.
  table->setDataSource(&rows);
  table->setDelegate(&rows);
  window.addSubview(table);
  // y = 50 lies in row 1, which spans 44…88.
  window.tap({100, 50});
  EXPECT_EQ(rows.selected, std::vector<int>{1});
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
  window.touchBegan({100, 100});
  // The touch at y = 100 lands in row 2 (88…132), which highlights until the touch ends.
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isHighlighted());
  // Ending in row 0 selects nothing and clears row 2's highlight.
  window.touchEnded({100, 10});
  EXPECT_EQ(rows.selected, std::vector<int>{1});
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2})->isHighlighted());
  // The three rows end at y = 132.
  window.tap({100, 200});  // below the last row
  EXPECT_EQ(rows.selected, std::vector<int>{1});
}

TEST_F(Screens, ToolbarLaysItemsFromTheLeftAndRunsTheirActions) {
  Window window({0, 0, 320, 50});
  auto toolbar = std::make_shared<Toolbar>(Rect{0, 0, 320, 50});
  window.addSubview(toolbar);
  int taps = 0;
  BarButtonItem quiet;
  quiet.title = "Notice";
  // This item has no action; its own tint colours its title.
  quiet.tintColor = Color::gray();
  BarButtonItem action;
  action.title = "Go";
  action.action = [&taps] { ++taps; };
  toolbar->setItems({quiet, action}, true);
  toolbar->layoutIfNeeded();
  Button* first = toolbar->buttonForItem(0);
  Button* second = toolbar->buttonForItem(1);
  ASSERT_TRUE(first && second && !toolbar->buttonForItem(2));
  EXPECT_EQ(first->frame().x(), Toolbar::kMargin);
  EXPECT_GT(second->frame().x(), first->frame().maxX());
  // An item's tintColor overrides the toolbar's; an item without one takes the toolbar's.
  EXPECT_EQ(first->currentTitleColor(), Color::gray());
  EXPECT_EQ(second->currentTitleColor(), toolbar->tintColor());
  window.tap(first->frame().center());
  window.tap(second->frame().center());
  // Only the item with an action counts a tap; tapping the other does nothing.
  EXPECT_EQ(taps, 1);
}

class StateJournal : public ApplicationDelegate {
 public:
  explicit StateJournal(std::vector<std::string>& journal) : journal_(journal) {}
  // A non-null options pointer is recorded differently. The false returned here is what launch()
  // hands back.
  bool didFinishLaunchingWithOptions(Application&, const LaunchOptions* options) override {
    journal_.push_back(options ? "launch with options" : "launch");
    return false;
  }
  void applicationWillResignActive(Application&) override { journal_.push_back("resign"); }
  void applicationDidEnterBackground(Application&) override { journal_.push_back("background"); }
  void applicationWillEnterForeground(Application&) override { journal_.push_back("foreground"); }
  void applicationDidBecomeActive(Application&) override { journal_.push_back("active"); }
  void applicationWillTerminate(Application&) override { journal_.push_back("terminate"); }

 private:
  std::vector<std::string>& journal_;
};

TEST_F(Screens, ApplicationReportsEachMoveOnceAndInOrder) {
  std::vector<std::string> journal;
  // The application owns its delegate; the journal is shared by reference.
  Application application(std::make_unique<StateJournal>(journal));
  // The constructed application is the one shared() reports.
  EXPECT_EQ(Application::shared(), &application);
  LaunchOptions options{{"url", "x:"}};
  EXPECT_FALSE(application.launch(&options));  // the delegate's answer
  application.enterForeground();               // not in the background: nothing
  application.enterBackground();
  // A second move into the background is not reported again.
  application.enterBackground();
  application.enterForeground();
  application.terminate();
  // Terminating twice is reported once.
  application.terminate();
  EXPECT_EQ(journal, (std::vector<std::string>{"launch with options", "active", "resign", "background",
                                               "foreground", "active", "terminate"}));
}

}  // namespace
}  // namespace tavrini::ui::test
