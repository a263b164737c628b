// Scroll views: dragging within the content, a drag cancelling a tap on a
// button inside, paging, offsets made visible, animated offsets.
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiFixture.h"

namespace tavrini::ui::test {
namespace {

class ScrollViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    scroll = std::make_shared<ScrollView>(Rect(0, 0, 100, 200));
    scroll->setContentSize({100, 1000});
    window->addSubview(scroll);
    button = std::make_shared<Button>(Rect(0, 0, 100, 50));
    button->addTarget(this, "tapped:", TouchUpInside, [this](Control&) { ++taps; });
    scroll->addSubview(button);
  }

  void drag(Point from, Point to, int steps = 5) {
    window->touchBegan(from);
    for (int i = 1; i <= steps; ++i) {
      window->touchMoved({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    window->touchEnded(to);
  }

  std::shared_ptr<Window> window;
  std::shared_ptr<ScrollView> scroll;
  std::shared_ptr<Button> button;
  int taps = 0;
};

TEST_F(ScrollViewTest, DragScrollsWithinTheContentAndCancelsTheTap) {
  drag({50, 150}, {50, 20});
  EXPECT_EQ(scroll->contentOffset(), Point(0, 130));
  // Beyond the end the offset stops at content height minus visible height.
  drag({50, 190}, {50, -900});
  EXPECT_EQ(scroll->contentOffset(), Point(0, 800));
  // Nothing to scroll sideways: the x offset stays.
  drag({90, 100}, {0, 100});
  EXPECT_EQ(scroll->contentOffset().x, 0);

  scroll->setContentOffset({0, 0});
  drag({50, 25}, {50, 120});  // begins on the button, then drags
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(button->isHighlighted());
  drag({50, 25}, {55, 30});  // a small wobble is still a tap
  EXPECT_EQ(taps, 1);
}

TEST_F(ScrollViewTest, PagingEndsOnTheNearestPage) {
  scroll->setPagingEnabled(true);
  drag({50, 190}, {50, 60});  // 130 points: past half a page
  EXPECT_EQ(scroll->contentOffset(), Point(0, 200));
  drag({50, 100}, {50, 40});  // 60 points: back to the same page
  EXPECT_EQ(scroll->contentOffset(), Point(0, 200));
}

TEST_F(ScrollViewTest, DisabledScrollingLeavesTouchesToTheContent) {
  scroll->setScrollEnabled(false);
  drag({50, 10}, {50, 45});
  EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
  EXPECT_EQ(taps, 1);
}

TEST_F(ScrollViewTest, RectsAreScrolledIntoViewAndAnimatedOffsetsArrive) {
  scroll->scrollRectToVisible(Rect(0, 500, 100, 50));
  EXPECT_EQ(scroll->contentOffset(), Point(0, 350));
  scroll->scrollRectToVisible(Rect(0, 100, 100, 50));
  EXPECT_EQ(scroll->contentOffset(), Point(0, 100));

  scroll->setContentInset({10, 0, 20, 0});
  EXPECT_EQ(scroll->minimumContentOffset(), Point(0, -10));
  EXPECT_EQ(scroll->maximumContentOffset(), Point(0, 820));

  scroll->setContentOffset({0, 400}, true);
  EXPECT_EQ(scroll->contentOffset(), Point(0, 400));
  EXPECT_TRUE(scroll->hasAnimations());
  platform::RunLoop::main().advance(0.5);
  EXPECT_FALSE(scroll->hasAnimations());
}

}  // namespace
}  // namespace tavrini::ui::test
