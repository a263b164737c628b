// View helpers: stacking, frames in other views, moving and showing views,
// fades, named layouts.
#include <gtest/gtest.h>

#include <vector>

#include "keyboard/model/ViewExtensions.h"
#include "platform/foundation/RunLoop.h"

namespace tavrini::keyboard {
namespace {

using ui::Rect;
using ui::View;

// Each test starts on a freshly reset main run loop and resets it again afterwards, so fades
// scheduled by one test are not advanced by the next.
class ViewExtensionsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::RunLoop::main().reset(); }
  void TearDown() override { platform::RunLoop::main().reset(); }
};

// Every helper returns the view it was given, so the checks compare addresses; on a view with no
// superview, bringToFront, sendToBack, dismiss and showInView with a null target all leave it
// unattached.
TEST_F(ViewExtensionsTest, StackingAndDismissingAreSafeWithoutASuperview) {
  auto lone = std::make_shared<View>();
  EXPECT_EQ(&bringToFront(*lone), lone.get());
  EXPECT_EQ(&sendToBack(*lone), lone.get());
  dismiss(*lone);
  EXPECT_EQ(&showInView(*lone, nullptr), lone.get());
  EXPECT_EQ(lone->superview(), nullptr);

  auto parent = std::make_shared<View>();
  auto a = std::make_shared<View>(), b = std::make_shared<View>();
  parent->addSubview(a);
  parent->addSubview(b);
  // With a added before b, a starts first in the list; bringing it to the front makes it the last
  // subview, and sending it back makes it the first again.
  bringToFront(*a);
  EXPECT_EQ(parent->subviews().back(), a);
  sendToBack(*a);
  EXPECT_EQ(parent->subviews().front(), a);

  auto other = std::make_shared<View>();
  showInView(*a, other.get());  // moves from its old superview, to the front
  EXPECT_EQ(a->superview(), other.get());
  // Moving a to another view takes it out of parent's list, leaving only b there.
  EXPECT_EQ(parent->subviews().size(), 1u);
  dismiss(*a);
  EXPECT_EQ(a->superview(), nullptr);
}

TEST_F(ViewExtensionsTest, MoveToViewKeepsThePlaceOnScreen) {
  auto window = std::make_shared<View>(Rect(0, 0, 320, 216));
  auto from = std::make_shared<View>(Rect(10, 20, 100, 100));
  auto to = std::make_shared<View>(Rect(150, 50, 100, 100));
  auto moving = std::make_shared<View>(Rect(5, 5, 30, 30));
  window->addSubview(from);
  window->addSubview(to);
  from->addSubview(moving);

  // The window rectangle adds each superview's origin: (10, 20) + (5, 5) gives (15, 25); in to's
  // coordinates that point is 15 − 150 = −135 and 25 − 50 = −25.
  EXPECT_EQ(frameInWindow(*moving), Rect(15, 25, 30, 30));
  EXPECT_EQ(frameInView(*moving, to.get()), Rect(-135, -25, 30, 30));
  moveToView(*moving, to.get());
  EXPECT_EQ(moving->superview(), to.get());
  // The new frame is in to's coordinates, so the view stays where it was on screen.
  EXPECT_EQ(moving->frame(), Rect(-135, -25, 30, 30));
  EXPECT_EQ(frameInWindow(*moving), Rect(15, 25, 30, 30));

  // No target: stays in its superview, taking its window rectangle as frame.
  moveToView(*moving, nullptr);
  EXPECT_EQ(moving->superview(), to.get());
  EXPECT_EQ(moving->frame(), Rect(15, 25, 30, 30));

  // Into its own subtree: refused.
  auto inner = std::make_shared<View>(Rect(1, 1, 2, 2));
  moving->addSubview(inner);
  moveToView(*moving, inner.get());
  EXPECT_EQ(moving->superview(), to.get());
  EXPECT_EQ(moving->frame(), Rect(15, 25, 30, 30));
}

TEST_F(ViewExtensionsTest, FadesChangeOnlyAlphaAndReportFinished) {
  auto parent = std::make_shared<View>();
  auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
  parent->addSubview(view);
  std::vector<bool> done;
  // The two times add up to 0.4 s, so the fade ends during the second advance of 0.2 s, and the
  // completion is called once, with true.
  fadeOutWithDuration(*view, 0.3, 0.1, [&](bool f) { done.push_back(f); });
  platform::RunLoop::main().advance(0.2);
  EXPECT_GT(view->presentationAlpha(), 0.5);  // ease-in: slow at first
  platform::RunLoop::main().advance(0.2);
  EXPECT_EQ(done, std::vector<bool>{true});
  // Fading out only lowers alpha to 0: the view keeps its superview and is not hidden.
  EXPECT_EQ(view->alpha(), 0);
  EXPECT_EQ(view->superview(), parent.get());
  EXPECT_FALSE(view->isHidden());
  fadeInDuration(*view, 0.3, 0, nullptr);  // no completion is fine
  platform::RunLoop::main().advance(0.3);
  EXPECT_EQ(view->presentationAlpha(), 1);
}

TEST_F(ViewExtensionsTest, NamedLayoutsMakeTheirViewsAndUnknownNamesNone) {
  // The name maps to a factory that loadFromNibNamed calls on each load, so two loads give two
  // distinct views, and a name never registered gives null.
  registerNib("Cell", [] {
    auto v = std::make_shared<View>();
    v->setTag(999);
    return v;
  });
  auto cell = loadFromNibNamed("Cell");
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->tag(), 999);
  EXPECT_NE(loadFromNibNamed("Cell"), cell);
  EXPECT_EQ(loadFromNibNamed("Missing"), nullptr);
}

}  // namespace
}  // namespace tavrini::keyboard
