// Scrolling: dragging within the content, taps that still reach buttons in
// the content, paging, and scrolling from code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiFixture.h"

namespace tavrini::ui {
namespace {

// Content is 100×500 in a 100×200 scroll view placed at x = 10, so the vertical offset ranges over
// 0…300 and nothing scrolls sideways.
struct ScrollFixture : test::UiTest {
  void SetUp() override {
    UiTest::SetUp();
    window = std::make_shared<Window>(Rect(0, 0, 320, 216));
    scroll = std::make_shared<ScrollView>(Rect(10, 0, 100, 200));
    scroll->setContentSize({100, 500});
    window->addSubview(scroll);
    // The button spans content y 40…80; window x 50 is content x 40.
    button = std::make_shared<Button>(Rect(0, 40, 100, 40));  // in content coordinates
    button->addTarget(this, "rowTapped:", TouchUpInside, [this](Control&) { log.push_back("tap"); });
    button->addTarget(this, "rowCancelled:", TouchCancel, [this](Control&) { log.push_back("cancel"); });
    scroll->addSubview(button);
    // Records the vertical offset each time the scroll view reports a scroll.
    scroll->onScroll = [this](ScrollView& s) { offsets.push_back(s.contentOffset().y); };
  }
  void drag(Point from, Point to) {
    window->touchBegan(from);
    // The halfway move makes a drag of two steps before the touch ends.
    window->touchMoved({(from.x + to.x) / 2, (from.y + to.y) / 2});
    window->touchMoved(to);
    window->touchEnded(to);
  }
  std::shared_ptr<Window> window;
  std::shared_ptr<ScrollView> scroll;
  std::shared_ptr<Button> button;
  std::vector<std::string> log;
  std::vector<double> offsets;
};

TEST_F(ScrollFixture, DragStartedOnAButtonScrollsAndCancelsItsTouch) {
  // Dragging 50 points up moves the content by 50.
  drag({50, 60}, {50, 10});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 50}));
  EXPECT_EQ(log, std::vector<std::string>{"cancel"});
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_FALSE(offsets.empty());
  // The button has moved with the content.
  EXPECT_EQ(window->viewAt({50, 10}), button.get());
}

TEST_F(ScrollFixture, TapInTheContentStillReachesTheButton) {
  window->tap({50, 60});
  // A 5-point move stays under the pan's threshold, so this still counts as a tap.
  window->touchBegan({50, 60});
  window->touchMoved({55, 65});  // within the pan's 10 points
  window->touchEnded({55, 65});
  EXPECT_EQ(log, (std::vector<std::string>{"tap", "tap"}));
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollFixture, DraggingStaysWithinTheContentAndOnlyAlongScrollableAxes) {
  // The 1190-point drag is clamped to 500 − 200 = 300, and the sideways 30 points are ignored.
  drag({50, 190}, {80, -1000});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 300}));
  drag({50, 10}, {50, 1000});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  scroll->setScrollEnabled(false);
  drag({50, 190}, {50, 20});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollFixture, PagingSettlesOnTheNearestPage) {
  scroll->setPagingEnabled(true);
  // One page is the view's 200-point height. 130 points passes half a page, so the offset settles
  // on page 1.
  drag({50, 190}, {50, 60});  // 130 points: more than half a page
  platform::RunLoop::main().advance(0.3);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 200}));
  EXPECT_EQ(scroll->presentationBounds().origin, (Point{0, 200}));
  // This leaves 150 before settling, within half a page of 200, so it returns to 200.
  drag({50, 100}, {50, 150});  // back 50: stays
  platform::RunLoop::main().advance(0.3);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 200}));
}

TEST_F(ScrollFixture, ScrollingFromCode) {
  // The least scroll that shows the rect's bottom edge, 420, is 420 − 200 = 220.
  scroll->scrollRectToVisible(Rect(0, 380, 100, 40), false);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 220}));
  scroll->scrollRectToVisible(Rect(0, 300, 100, 40), false);  // already visible
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 220}));
  scroll->setContentOffset({0, 0}, true);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  // The offset jumps to its target at once, while the drawn bounds catch up as the run loop
  // advances.
  EXPECT_GT(scroll->presentationBounds().y(), 0);
  platform::RunLoop::main().advance(0.3);
  EXPECT_EQ(scroll->presentationBounds().y(), 0);
  // There is one entry per change of offset: none for the rect already visible and one for the
  // animated scroll.
  EXPECT_EQ(offsets, (std::vector<double>{220, 0}));
}

}  // namespace
}  // namespace tavrini::ui
