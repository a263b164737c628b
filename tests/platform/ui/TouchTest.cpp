// Hit testing, touch delivery through the responder chain, target-action of
// controls and the long press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiFixture.h"

namespace tavrini::ui {
namespace {

using test::UiTest;

// WideView widens its hit area horizontally only, so the Case table can test points just beside
// its frame.
class WideView : public View {
 public:
  using View::View;
  // insetBy(-5, 0) turns the frame's x range of 200..240 into 195..245, while y stays at 0..40. So
  // {195.1, 10} and {244.9, 39.9} hit the view, but {200, 40} lies on the excluded bottom edge.
  bool pointInside(Point p) const override { return bounds().insetBy(-5, 0).contains(p); }
};

// RecordingController stands at the end of a view's responder chain. It logs the tag of the view a
// touch hit, then the touch's end.
class RecordingController : public Responder {
 public:
  void touchesBegan(const Touch& touch) override {
    log.push_back("began on " + std::to_string(touch.view()->tag()));
  }
  void touchesEnded(const Touch&) override { log.push_back("ended"); }
  std::vector<std::string> log;
};

// tagged returns the same pointer it was given, so a view can be built and tagged in one
// expression.
std::shared_ptr<View> tagged(std::shared_ptr<View> v, int tag) {
  v->setTag(tag);
  return v;
}

TEST(HitTestTest, TopmostVisibleInteractiveViewWins) {
  auto window = std::make_shared<Window>(Rect(0, 0, 320, 216));
  auto back = tagged(std::make_shared<View>(Rect(0, 0, 100, 100)), 1);
  auto front = tagged(std::make_shared<View>(Rect(50, 0, 100, 100)), 2);
  auto wide = tagged(std::make_shared<WideView>(Rect(200, 0, 40, 40)), 3);
  auto label = tagged(std::make_shared<Label>(Rect(0, 0, 10, 10)), 4);
  window->addSubview(back);
  window->addSubview(front);
  window->addSubview(wide);
  front->addSubview(label);  // labels take no touches: the touch goes to `front`

  struct Case {
    Point p;
    // Traces through the table: 49.9 lies left of front's x of 50, so back gets it. 150 is front's
    // excluded right edge, which leaves only the window. 320 lies past the window's width, so
    // nothing is hit. {55, 5} falls on the label (front's 50 + 0..10), but labels take no touches.
    int tag;  // 0: the window itself, -1: nothing
  } cases[] = {
      {{60, 10}, 2},      {{49.9, 10}, 1}, {{150, 10}, 0},  {{195.1, 10}, 3},
      {{244.9, 39.9}, 3}, {{200, 40}, 0},  {{320, 10}, -1}, {{55, 5}, 2},
  };
  for (const auto& c : cases) {
    View* hit = window->viewAt(c.p);
    // The hit is mapped to the table's code: null to -1, the window to 0, any other view to its
    // tag.
    int tag = hit == nullptr ? -1 : hit == window.get() ? 0 : hit->tag();
    EXPECT_EQ(tag, c.tag) << c.p;
  }

  // Being hidden, having interaction disabled, and having an alpha of 0.005 each take front out of
  // hit testing, so the touch falls through to back. Each setting is undone before the next, so
  // only one applies at a time.
  front->setHidden(true);
  EXPECT_EQ(window->viewAt({60, 10}), back.get());
  front->setHidden(false);
  front->setUserInteractionEnabled(false);
  EXPECT_EQ(window->viewAt({60, 10}), back.get());
  front->setUserInteractionEnabled(true);
  front->setAlpha(0.005);
  EXPECT_EQ(window->viewAt({60, 10}), back.get());
  front->setAlpha(1);

  // A subview outside its parent's bounds is not reached.
  auto outside = std::make_shared<View>(Rect(160, 0, 10, 10));
  // `outside` spans x 160..170 in back's coordinates, beyond back's 100 points of width. No view
  // covers the point, so the window itself answers.
  back->addSubview(outside);
  EXPECT_EQ(window->viewAt({165, 5}), window.get());
}

// (20, 20) hits `plain`, and the touch climbs to root's controller with tag 2. The button consumes
// its touch, so nothing is logged for it. (300, 200) hits root itself, giving tag 1.
TEST_F(UiTest, TouchOnNoControlReachesTheViewControllerThroughTheChain) {
  auto window = std::make_shared<Window>(Rect(0, 0, 320, 216));
  auto root = tagged(std::make_shared<View>(Rect(0, 0, 320, 216)), 1);
  auto plain = tagged(std::make_shared<View>(Rect(10, 10, 50, 50)), 2);
  auto button = tagged(std::make_shared<Button>(Rect(100, 10, 50, 50)), 3);
  RecordingController controller;
  root->setViewController(&controller);
  window->addSubview(root);
  root->addSubview(plain);
  root->addSubview(button);

  window->tap({20, 20});
  window->tap({120, 20});  // the button keeps its touch
  window->tap({300, 200});
  EXPECT_EQ(controller.log, (std::vector<std::string>{"began on 2", "ended", "began on 1", "ended"}));
}

// ButtonFixture adds one target-action for each of six control events. Each action logs its name,
// with "+" when the button is highlighted at the moment the action runs. The action strings share
// a prefix so that actionsForTarget can be compared.
struct ButtonFixture : UiTest {
  void SetUp() override {
    UiTest::SetUp();
    window = std::make_shared<Window>(Rect(0, 0, 320, 216));
    button = std::make_shared<Button>(Rect(100, 100, 40, 40));
    window->addSubview(button);
    for (auto [event, name] : {std::pair{TouchDown, "down"},
                               {TouchUpInside, "upInside"},
                               {TouchUpOutside, "upOutside"},
                               {TouchDragExit, "exit"},
                               {TouchDragEnter, "enter"},
                               {TouchCancel, "cancel"}}) {
      button->addTarget(this, std::string("btnKeyButtonClick:") + name, event,
                        [this, name = std::string(name)](Control& sender) {
                          log.push_back(name + (sender.isHighlighted() ? "+" : ""));
                        });
    }
  }
  std::shared_ptr<Window> window;
  std::shared_ptr<Button> button;
  std::vector<std::string> log;
};

TEST_F(ButtonFixture, TapSendsDownThenUpInsideAndHighlightsOnlyWhilePressed) {
  window->touchBegan({110, 110});
  EXPECT_TRUE(button->isHighlighted());
  // The frame spans 100..140, so (139, 139) is still inside and the lift sends upInside. "down+"
  // shows the highlight is already on for TouchDown. The bare "upInside" shows it is cleared
  // before that action runs.
  window->touchEnded({139, 139});
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_EQ(log, (std::vector<std::string>{"down+", "upInside"}));
  EXPECT_EQ(button->actionsForTarget(this, TouchUpInside),
            (std::vector<std::string>{"btnKeyButtonClick:upInside"}));
}

TEST_F(ButtonFixture, DraggingOutAndBackThenLiftingOutsideSendsUpOutside) {
  window->touchBegan({110, 110});
  // 150 lies outside, which gives "exit" with the highlight already off. Coming back to 120 gives
  // "enter+". 140 is the excluded edge, so the next move exits again and lifting there gives
  // upOutside.
  window->touchMoved({150, 110});
  EXPECT_FALSE(button->isHighlighted());
  window->touchMoved({120, 110});
  EXPECT_TRUE(button->isHighlighted());
  window->touchMoved({140, 110});  // the right edge is outside
  window->touchEnded({140, 110});
  EXPECT_EQ(log, (std::vector<std::string>{"down+", "exit", "enter+", "exit", "upOutside"}));
}

TEST_F(ButtonFixture, CancelledTouchAndDisabledButtonSendNoTap) {
  window->touchBegan({110, 110});
  window->touchCancelled();
  button->setEnabled(false);
  window->tap({110, 110});
  // The cancel sends "cancel" instead of an up event, and the tap on the disabled button logs
  // nothing at all.
  EXPECT_EQ(log, (std::vector<std::string>{"down+", "cancel"}));

  button->setEnabled(true);
  // With an empty action name, this target's TouchDown action is removed, as the empty
  // actionsForTarget result confirms. The next tap therefore logs only "upInside".
  button->removeTarget(this, "", TouchDown);
  window->tap({110, 110});
  EXPECT_EQ(log.back(), "upInside");
  EXPECT_TRUE(button->actionsForTarget(this, TouchDown).empty());
}

TEST_F(ButtonFixture, ActionThatRemovesItsButtonFinishesSafely) {
  button->addTarget(this, "remove", TouchUpInside, [](Control& sender) { sender.removeFromSuperview(); });
  std::weak_ptr<Button> weak = button;
  // After the reset, the window's subview list is the only owner shown. The action removes the
  // button in the middle of its own dispatch, and the test checks that the button is then
  // destroyed.
  button.reset();
  window->tap({110, 110});
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(window->subviews().empty());
}

// LongPressFixture adds a long-press recogniser to the button, whose action logs "press" followed
// by the state name. The names are indexed by GestureState's underlying value, so their order must
// match the enum.
struct LongPressFixture : ButtonFixture {
  void SetUp() override {
    ButtonFixture::SetUp();
    press = std::make_shared<LongPressGestureRecognizer>();
    press->addTarget(this, "keyButtonhandleLongPressForGestureRecognizer:", [this](GestureRecognizer& r) {
      static const char* names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
      log.push_back(std::string("press ") + names[static_cast<int>(r.state())]);
    });
    button->addGestureRecognizer(press);
  }
  std::shared_ptr<LongPressGestureRecognizer> press;
};

TEST_F(LongPressFixture, RecognisedHoldCancelsTheTapAndReportsEveryState) {
  auto& loop = platform::RunLoop::main();
  window->touchBegan({110, 110});
  // Nothing fires at 0.49 s but it does by 0.51 s, so the threshold lies between the two. Once
  // recognised, the hold cancels the button's touch (losing its highlight); the move then reports
  // changed, the lift reports ended and no upInside follows. The recogniser ends back in Possible.
  loop.advance(0.49);
  EXPECT_EQ(log, (std::vector<std::string>{"down+"}));
  loop.advance(0.02);
  EXPECT_FALSE(button->isHighlighted());
  window->touchMoved({130, 130});
  window->touchEnded({130, 130});
  EXPECT_EQ(log,
            (std::vector<std::string>{"down+", "press began", "cancel", "press changed", "press ended"}));
  EXPECT_EQ(press->state(), GestureState::Possible);
}

TEST_F(LongPressFixture, ShortTapOrTooMuchMovementFailsAndTheTapStands) {
  auto& loop = platform::RunLoop::main();
  // A tap ends before the hold time, so the press fails before upInside is sent.
  window->tap({110, 110});
  EXPECT_EQ(log, (std::vector<std::string>{"down+", "press failed", "upInside"}));
  log.clear();

  window->touchBegan({110, 110});
  window->touchMoved({120, 110});  // 10 points: still allowed
  // The distance from (110, 110) is about √(10.5² + 0.5²) ≈ 10.51 points, past the allowed 10. The
  // press fails, and the one-second hold that follows recognises nothing.
  window->touchMoved({120.5, 110.5});
  loop.advance(1);
  window->touchEnded({120, 110});
  EXPECT_EQ(log, (std::vector<std::string>{"down+", "press failed", "upInside"}));
}

TEST_F(LongPressFixture, HoldEndsCancelledWhenTheTouchIsCancelled) {
  window->touchBegan({110, 110});
  // A cancel after recognition reports "cancelled" for the press, after the button's own cancel.
  platform::RunLoop::main().advance(0.5);
  window->touchCancelled();
  EXPECT_EQ(log, (std::vector<std::string>{"down+", "press began", "cancel", "press cancelled"}));
}

}  // namespace
}  // namespace tavrini::ui
