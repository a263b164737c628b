// Block animations on the virtual clock: model values at once, screen values
// along the curve, completions with their finished flag.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/Render.h"
#include "platform/ui/View.h"
#include "tests/platform/ui/UiFixture.h"

namespace tavrini::ui {
namespace {

using test::UiTest;

// Lasts one second after a half-second delay, on a linear curve. One second in, the run is
// halfway, so each value lies midway: alpha goes from 1 to 0.5, centre x from 50 to 87.5 (of 125),
// bounds width from 100 to 75 (of 50), and scale from 1 to 1.5 (of 2).
TEST_F(UiTest, AnimationBlendsAlphaFrameAndTransformOverTime) {
  auto& loop = platform::RunLoop::main();
  auto view = std::make_shared<View>(Rect(0, 0, 100, 100));
  std::vector<bool> done;
  animate(
      1.0, 0.5, AnimationCurveLinear,
      [&] {
        view->setAlpha(0);
        view->setFrame(Rect(100, 0, 50, 100));
        view->setTransform(AffineTransform::scale(2, 2));
      },
      [&](bool finished) { done.push_back(finished); });

  EXPECT_EQ(view->alpha(), 0);                        // the model value is the new one at once
  // The frame set first gives a 50 by 100 box centred at (125, 50). Scaling it by two around that
  // centre spans x 75..175 and y -50..150.
  EXPECT_EQ(view->frame(), Rect(75, -50, 100, 200));  // the scaled box around the new centre
  EXPECT_EQ(view->presentationAlpha(), 1);            // the screen waits out the delay
  loop.advance(0.5);
  EXPECT_EQ(view->presentationAlpha(), 1);
  loop.advance(0.5);
  EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-9);
  EXPECT_NEAR(view->presentationCenter().x, 87.5, 1e-9);
  EXPECT_NEAR(view->presentationBounds().width(), 75, 1e-9);
  EXPECT_NEAR(view->presentationTransform().a, 1.5, 1e-9);
  EXPECT_TRUE(done.empty());
  EXPECT_TRUE(animationsRunning());
  // Delay plus duration is 1.5 seconds, so this step ends the animation, and the completion
  // reports true.
  loop.advance(0.5);
  EXPECT_EQ(done, std::vector<bool>{true});
  EXPECT_FALSE(view->hasAnimations());
  EXPECT_FALSE(animationsRunning());
  EXPECT_EQ(view->presentationAlpha(), 0);
}

// For every curve, a time past 1 reads as 1. Ease-in-out meets linear at the midpoint but lags
// behind it early on.
TEST_F(UiTest, CurvesStartSlowOrEndSlow) {
  EXPECT_LT(animationCurveValue(AnimationCurveEaseIn, 0.5), 0.5);
  EXPECT_GT(animationCurveValue(AnimationCurveEaseOut, 0.5), 0.5);
  EXPECT_NEAR(animationCurveValue(AnimationCurveEaseInOut, 0.5), 0.5, 1e-6);
  EXPECT_LT(animationCurveValue(AnimationCurveEaseInOut, 0.2), 0.2);
  for (unsigned curve :
       {AnimationCurveEaseIn, AnimationCurveEaseOut, AnimationCurveEaseInOut, AnimationCurveLinear}) {
    EXPECT_NEAR(animationCurveValue(curve, 0), 0, 1e-6);
    EXPECT_NEAR(animationCurveValue(curve, 1), 1, 1e-6);
    EXPECT_NEAR(animationCurveValue(curve, 2), 1, 1e-6);
  }
}

// The first animate takes only a duration. Completions, whether cut or finished, come from the run
// loop after animate returns, so the log is read only after the loop has run.
TEST_F(UiTest, CutShortAnimationsCompleteUnfinishedAndNeverInsideAnimate) {
  auto& loop = platform::RunLoop::main();
  auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
  std::vector<std::string> log;
  animate(
      1, [&] { view->setAlpha(0.5); }, [&](bool f) { log.push_back(f ? "first done" : "first cut"); });
  loop.advance(0.5);
  // A newer animation of the same property starts from what is on screen.
  double shown = view->presentationAlpha();
  animate(
      1, 0, AnimationCurveLinear, [&] { view->setAlpha(0); },
      [&](bool f) { log.push_back(f ? "second done" : "second cut"); });
  EXPECT_NEAR(view->presentationAlpha(), shown, 1e-9);
  loop.runUntilIdle();
  EXPECT_EQ(log, std::vector<std::string>{"first cut"});

  // Removing the animations puts the screen value at the model value 0 at once. The second
  // completion, reporting false, still waits for the loop.
  view->removeAllAnimations();
  EXPECT_EQ(view->presentationAlpha(), 0);
  loop.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"first cut", "second cut"}));

  // Nothing to animate, or a view that goes away: the completion still comes.
  animate(
      0.2, [] {}, [&](bool f) { log.push_back(f ? "empty done" : "empty cut"); });
  {
    auto doomed = std::make_shared<View>();
    animate(
        0.2, [&] { doomed->setAlpha(0); }, [&](bool f) { log.push_back(f ? "gone done" : "gone cut"); });
  }
  // Neither new completion has come yet, not even for a view already destroyed. After 0.2 seconds,
  // the destroyed view's completion comes as cut, then the empty block's as finished.
  EXPECT_EQ(log.size(), 2u);
  loop.advance(0.2);
  EXPECT_EQ(log, (std::vector<std::string>{"first cut", "second cut", "gone cut", "empty done"}));
}

// Half-transparent black over white shows mid grey, within two steps of 255. At one second the box
// is fully transparent and only the white root shows.
TEST_F(UiTest, RenderShowsTheInBetweenAlpha) {
  auto root = std::make_shared<View>(Rect(0, 0, 10, 10));
  root->setBackgroundColor(Color::whiteColor());
  auto box = std::make_shared<View>(Rect(0, 0, 10, 10));
  box->setBackgroundColor(Color::black());
  root->addSubview(box);
  animate(1, 0, AnimationCurveLinear, [&] { box->setAlpha(0); });
  platform::RunLoop::main().advance(0.5);
  EXPECT_TRUE(test::near(renderToImage(*root).pixelAt({5, 5}), Color::white(0.5), 2.0 / 255));
  platform::RunLoop::main().advance(0.5);
  EXPECT_TRUE(test::near(renderToImage(*root).pixelAt({5, 5}), Color::whiteColor()));
}

}  // namespace
}  // namespace tavrini::ui
