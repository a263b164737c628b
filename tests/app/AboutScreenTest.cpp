// The About screen: its frames for several view sizes, its looks, its one
// row, its quiet toolbar, and a render for a person to look at.
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/ViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Render.h"
#include "platform/ui/Toolbar.h"
#include "tests/app/AppFixture.h"

namespace tavrini::app::test {
namespace {

using ui::Rect;

// The About screen with its view made at a given frame, as a container
// would hand it over at load time.
class FramedAbout : public ViewController {
 public:
  // Creates the root view at the frame given to the constructor, so everything the About screen
  // builds after loading sees that frame.
  explicit FramedAbout(Rect frame) : frame_(frame) {}
  void loadView() override { setView(std::make_shared<ui::View>(frame_)); }

 private:
  Rect frame_;
};

// Searches only direct subviews and returns the first Toolbar, or nullptr.
ui::Toolbar* toolbarOf(ui::View& view) {
  for (auto& sub : view.subviews()) {
    if (auto* bar = dynamic_cast<ui::Toolbar*>(sub.get())) return bar;
  }
  return nullptr;
}

// Expected frames for one view frame. Only the origin of the logo is listed because its size is
// always 90 by 90, and only the tops of the labels because each is as wide as the table and 30
// high.
struct FrameCase {
  const char* name;
  Rect view;
  Rect table;
  Rect toolbar;
  ui::Point logo;
  double nameTop;
  double versionTop;
};

class AboutFrames : public AppTest, public ::testing::WithParamInterface<FrameCase> {};

// The toolbar is 50 high and lies along the bottom, and the table fills the rest. For 320 by 568
// that gives a table height of 518 and a toolbar at y 518.
TEST_P(AboutFrames, TableToolbarAndRowFollowTheViewAtLoadTime) {
  const FrameCase& c = GetParam();
  auto about = std::make_shared<FramedAbout>(c.view);
  ui::View& view = about->view();
  ASSERT_TRUE(about->tableView());
  ui::DataTableView& table = *about->tableView();
  EXPECT_EQ(table.frame(), c.table);
  ui::Toolbar* toolbar = toolbarOf(view);
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(toolbar->frame(), c.toolbar);
  // The toolbar comes after the table, so it lies over it where they meet.
  ASSERT_EQ(view.subviews().size(), 2u);
  EXPECT_EQ(view.subviews()[0].get(), &table);

  auto cell = table.cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(cell);
  ui::View& content = cell->contentView();
  const double w = c.table.width();
  // Worked for Phone320: logo x 115 = (320 − 90) / 2, logo y 119 = 518 / 2 − 140, name top 209 =
  // 119 + 90, version top 239 = 209 + 30. Phone375Fractions gives 142.5 and 168.5, so fractions
  // must survive.
  EXPECT_EQ(content.viewWithTag(ViewController::kLogoTag)->frame(), (Rect{c.logo.x, c.logo.y, 90, 90}));
  EXPECT_EQ(content.viewWithTag(ViewController::kNameTag)->frame(), (Rect{0, c.nameTop, w, 30}));
  EXPECT_EQ(content.viewWithTag(ViewController::kVersionTag)->frame(), (Rect{0, c.versionTop, w, 30}));
}

// The third argument names each instance after its case, so a failure reads as
// Sizes/AboutFrames/...Phone320 and the like.
INSTANTIATE_TEST_SUITE_P(
    Sizes, AboutFrames,
    ::testing::Values(
        FrameCase{"Phone320", {0, 0, 320, 568}, {0, 0, 320, 518}, {0, 518, 320, 50}, {115, 119}, 209, 239},
        FrameCase{"Phone375Fractions",
                  {0, 0, 375, 667},
                  {0, 0, 375, 617},
                  {0, 617, 375, 50},
                  {142.5, 168.5},
                  258.5,
                  288.5},
        // The table takes the view's origin, the toolbar does not.
        FrameCase{
            "BelowStatusBar", {0, 20, 320, 548}, {0, 20, 320, 498}, {0, 498, 320, 50}, {115, 109}, 199, 229}),
    [](const auto& info) { return std::string(info.param.name); });

using AboutScreen = AppTest;

TEST_F(AboutScreen, TitleRowAndLooks) {
  auto about = std::make_shared<ViewController>();
  // The table exists only once view() has loaded the screen.
  EXPECT_FALSE(about->tableView());
  ui::View& view = about->view();
  EXPECT_EQ(about->title(), "关于");
  ui::DataTableView& table = *about->tableView();
  EXPECT_EQ(table.style(), ui::TableViewStyle::Plain);
  EXPECT_EQ(table.separatorStyle(), ui::TableViewSeparatorStyle::None);
  EXPECT_EQ(table.numberOfSections(), 1);
  for (int section : {0, 1, 7, -1}) EXPECT_EQ(about->numberOfRowsInSection(table, section), 1) << section;

  auto cell = table.cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->reuseIdentifier(), "cell");
  EXPECT_EQ(cell->backgroundColor(), ui::Color::whiteColor());
  auto* name = dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(ViewController::kNameTag));
  auto* version = dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(ViewController::kVersionTag));
  ASSERT_TRUE(name && version);
  EXPECT_EQ(name->text(), "岚木输入法");
  EXPECT_EQ(name->font(), ui::Font::systemFont(24));
  EXPECT_EQ(name->textColor(), ui::Color::rgb255(6, 112, 222));
  EXPECT_EQ(name->textAlignment(), ui::TextAlignment::Center);
  EXPECT_EQ(version->text(), "V1.0 Beta for ios8");
  EXPECT_EQ(version->font(), ui::Font::systemFont(16));
  EXPECT_EQ(version->textColor(), ui::Color::gray());
  EXPECT_EQ(version->textAlignment(), ui::TextAlignment::Center);

  ui::Toolbar* toolbar = toolbarOf(view);
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(toolbar->backgroundColor(), ui::Color::whiteColor());
  EXPECT_FALSE(toolbar->isUserInteractionEnabled());
  ASSERT_EQ(toolbar->items().size(), 1u);
  const ui::BarButtonItem& item = toolbar->items()[0];
  EXPECT_FALSE(item.title.empty());
  EXPECT_EQ(item.title.find('\n'), std::string::npos);
  EXPECT_EQ(item.style, ui::BarButtonItemStyle::Plain);
  EXPECT_EQ(item.tintColor, ui::Color::gray());
  EXPECT_FALSE(item.action);
  EXPECT_EQ(toolbar->buttonForItem(0)->currentTitleColor(), ui::Color::gray());
}

// The image cache is cleared on each pass so that the logo loaded, or found missing, on the
// previous pass is not reused. The logo file is a plain 90-by-90 render written into the fixture's
// bundle folder. With or without it, the content view holds the same three subviews.
TEST_F(AboutScreen, LogoComesFromTheBundleAndItsAbsenceLeavesTheRestInPlace) {
  for (bool present : {false, true}) {
    SCOPED_TRACE(present);
    ui::Image::clearCache();
    if (present) {
      ASSERT_TRUE(ui::renderToPNG(*std::make_shared<ui::View>(Rect{0, 0, 90, 90}),
                                  root.path() / "bundle" / "app_logo.png", 1));
    }
    auto about = std::make_shared<ViewController>();
    about->view();
    auto cell = about->tableView()->cellForRowAtIndexPath({0, 0});
    auto* logo = dynamic_cast<ui::ImageView*>(cell->contentView().viewWithTag(ViewController::kLogoTag));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->image() != nullptr, present);
    EXPECT_EQ(cell->contentView().subviews().size(), 3u);
  }
}

// Three reloads, each with a layout pass, must hand back the same cell, and configuring it again
// must not stack up extra logos or labels.
TEST_F(AboutScreen, AReusedCellKeepsOneLogoAndTwoLabels) {
  auto about = std::make_shared<ViewController>();
  about->view();
  ui::DataTableView& table = *about->tableView();
  auto first = table.cellForRowAtIndexPath({0, 0});
  for (int i = 0; i < 3; ++i) {
    table.reloadData();
    table.layoutIfNeeded();
  }
  auto again = table.cellForRowAtIndexPath({0, 0});
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->contentView().subviews().size(), 3u);
}

// The row starts at the table's top, so a tap at y 20 lands on it and selects it.
TEST_F(AboutScreen, TapsOnTheRowOnlyHighlightItAndTheToolbarTakesNone) {
  ui::Window window({0, 0, 320, 568});
  auto about = std::make_shared<ViewController>();
  window.setRootViewController(about);
  window.makeKeyAndVisible();
  ui::DataTableView& table = *about->tableView();
  window.tap({160, 20});
  EXPECT_EQ(table.indexPathForSelectedRow(), (ui::IndexPath{0, 0}));
  EXPECT_TRUE(table.cellForRowAtIndexPath({0, 0})->isSelected());

  // The toolbar takes no touch: one on it lands on the screen's own view.
  ui::View* hit = window.viewAt({30, 540});
  // The toolbar does not take user interaction, so hit testing passes over it. A tap there must
  // leave the selection as it was.
  EXPECT_FALSE(hit && hit->isDescendantOf(toolbarOf(about->view())));
  window.tap({30, 540});
  EXPECT_EQ(table.indexPathForSelectedRow(), (ui::IndexPath{0, 0}));
}

// The launched app as the screen shows it, kept in the build for a person to look at.
TEST_F(AboutScreen, RendersInsideTheNavigationController) {
  // Points the image loader at the built bundle so that the real logo is drawn.
  ui::Image::setBundleFolder(TAVRINI_BUILD_BUNDLE);
  ui::Application application(std::make_unique<AppDelegate>());
  ASSERT_TRUE(application.launch());
  ui::Window& window = *static_cast<AppDelegate*>(application.delegate())->window();
  std::filesystem::create_directories(TAVRINI_RENDER_DIR);
  const auto file = std::filesystem::path(TAVRINI_RENDER_DIR) / "about.png";
  ASSERT_TRUE(ui::renderToPNG(window, file));
  auto image = ui::renderToImage(window);
  // 640 by 1136 pixels is 320 by 568 points at two pixels a point.
  EXPECT_EQ(image.pixelWidth(), 640);
  EXPECT_EQ(image.pixelHeight(), 1136);

  // Below the bar (64 points), the row's name label sits at 209 + 64 in the
  // product's blue; the bar's title is dark on the light bar.
  auto rowHas = [&](double y, double x0, double x1, auto test) {
    // Steps every half point, which at 2x is every pixel along the line.
    for (double x = x0; x < x1; x += 0.5) {
      if (test(image.pixelAt({x, y}))) return true;
    }
    return false;
  };
  // Adding 15 samples the middle of the 30-high label, placed below the 64-point bar.
  EXPECT_TRUE(rowHas(64 + 209 + 15, 100, 220, [](ui::Color c) { return c.blue > 0.7 && c.red < 0.4; }));
  // The bar starts under the 20-point status bar and is 44 high, so 20 + 22 is its middle line.
  EXPECT_TRUE(rowHas(20 + 22, 130, 190, [](ui::Color c) { return c.red < 0.3 && c.green < 0.3; }));
  // The version line is gray, the toolbar's notice too, on white.
  EXPECT_TRUE(rowHas(64 + 239 + 15, 100, 220, [](ui::Color c) { return c.red < 0.8 && c.red > 0.3; }));
  // 568 − 25 is the middle of the 50-high toolbar at the bottom.
  EXPECT_TRUE(rowHas(568 - 25, 12, 200, [](ui::Color c) { return c.red < 0.8 && c.red > 0.3; }));
}

}  // namespace
}  // namespace tavrini::app::test
