// The simulated host: text edits by user-perceived characters, the lifecycle
// order a keyboard sees, sizing from height constraints, requests, the
// lexicon answer, and touches reaching views through hit testing.
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/host/Host.h"
#include "platform/host/LayoutConstraint.h"
#include "platform/ui/Button.h"

namespace {

using namespace tavrini;
using host::Host;
using host::InterfaceOrientation;
using host::LayoutAttribute;
using host::LayoutConstraint;
using host::LayoutRelation;

// Each case starts from its own string and deletes once, so the expected text is the input minus
// exactly one user-perceived character, however many code points or bytes that character spans; an
// empty buffer stays empty.
TEST(TextBufferTest, DeleteBackwardRemovesOneUserPerceivedCharacter) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"", ""},
      {"a", ""},
      {"ab", "a"},
      {"中文", "中"},
      {"ok👍🏽", "ok"},          // emoji with a skin-tone modifier
      {"x👨‍👩‍👧", "x"},  // joined family
      {"🇨🇳🇫🇷", "🇨🇳"},                // flags
      {"cafe\xcc\x81", "caf"},       // e with a combining acute
      {"line\r\n", "line"},          // CR LF is one character
  };
  // A fresh buffer per case keeps one case's text from leaking into the next, and streaming the
  // input names the failing case.
  for (const auto& c : cases) {
    host::TextBuffer buffer;
    buffer.setText(c.before);
    buffer.deleteBackward();
    EXPECT_EQ(buffer.text(), c.after) << c.before;
  }
}

// Records the calls a keyboard receives and sizes itself with a height
// constraint, as a keyboard does.
class RecordingController : public host::InputViewController {
 public:
  // Not owned: it points at the fixture's log, which is declared before the host and so outlives
  // every controller the host builds.
  std::vector<std::string>* log;
  // Kept across appearances so that each viewWillAppear reactivates the same constraint instead of
  // adding another; the height test counts on exactly one constraint from the controller.
  std::shared_ptr<LayoutConstraint> height;
  std::vector<std::string> lexicon;
  int taps = 0;

  explicit RecordingController(std::vector<std::string>* out) : log(out) {}

  void loadView() override {
    log->push_back("loadView");
    // The 216 height here is overridden: the tests expect 251, the constraint's constant, after
    // layout.
    setView(std::make_shared<ui::View>(ui::Rect(0, 0, 320, 216)));
  }
  void viewDidLoad() override {
    log->push_back("viewDidLoad");
    auto button = std::make_shared<ui::Button>(ui::Rect(10, 10, 40, 40));
    // Counts only releases inside the button, which is why dragging out before releasing leaves
    // the count unchanged.
    button->addTarget(this, "tap:", ui::TouchUpInside, [this](ui::Control&) { ++taps; });
    // Reports through the controller, as a keyboard's layouts do.
    auto hold = std::make_shared<ui::LongPressGestureRecognizer>();
    // Only the Failed state is logged, so the stop test can see a hold that was cut short.
    hold->addTarget(this, "hold:", [this](ui::GestureRecognizer& r) {
      if (r.state() == ui::GestureState::Failed) log->push_back("hold failed");
    });
    button->addGestureRecognizer(hold);
    view()->addSubview(button);
  }
  void viewWillAppear(bool) override {
    log->push_back("viewWillAppear");
    if (!height) {
      // A constant height with no second item: 0 times nothing plus 251.
      height = LayoutConstraint::constraintWithItem(view(), LayoutAttribute::Height, LayoutRelation::Equal,
                                                    nullptr, LayoutAttribute::NotAnAttribute, 0, 251);
    }
    LayoutConstraint::activateConstraints({height});
  }
  void viewDidAppear(bool) override {
    log->push_back("viewDidAppear");
    requestSupplementaryLexiconWithCompletion([this](const host::Lexicon& answer) {
      // Cleared first so a later answer replaces the list rather than appending to it.
      lexicon.clear();
      for (const auto& entry : answer.entries) lexicon.push_back(entry.documentText);
    });
  }
  void viewWillDisappear(bool) override { log->push_back("viewWillDisappear"); }
  void viewDidDisappear(bool) override { log->push_back("viewDidDisappear"); }
  void viewDidLayoutSubviews() override { log->push_back("viewDidLayoutSubviews"); }
  void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) override {
    log->push_back("rotate");
  }
};

class HostTest : public ::testing::Test {
 protected:
  // Resetting the main run loop on both sides keeps pending work and advanced time from one test
  // out of the next.
  void SetUp() override { platform::RunLoop::main().reset(); }
  void TearDown() override { platform::RunLoop::main().reset(); }

  // The cast holds because the factory below only builds RecordingController; it yields null once
  // the host has stopped.
  RecordingController* Controller() { return static_cast<RecordingController*>(host_.controller()); }

  std::vector<std::string> log_;
  // The host calls this factory for each controller it builds, so a restart gets a fresh
  // controller with taps at zero.
  Host host_{[this] { return std::make_unique<RecordingController>(&log_); }};
};

TEST_F(HostTest, LifecycleRunsInThePlatformOrderAndSizesFromTheConstraint) {
  host_.start();
  EXPECT_EQ(log_, (std::vector<std::string>{"loadView", "viewDidLoad", "viewWillAppear",
                                            "viewDidLayoutSubviews", "viewDidAppear"}));
  // Width 320 in portrait; height 251 comes from the constraint, not the 216 the view was created
  // with.
  EXPECT_EQ(host_.keyboardView()->frame(), ui::Rect(0, 0, 320, 251));
  EXPECT_TRUE(host_.isVisible());

  log_.clear();
  host_.disappear();
  // The second call logs nothing, so the expected list holds a single disappear pair.
  host_.disappear();  // already gone: nothing more
  host_.appear();
  EXPECT_EQ(log_, (std::vector<std::string>{"viewWillDisappear", "viewDidDisappear", "viewWillAppear",
                                            "viewDidLayoutSubviews", "viewDidAppear"}));
}

TEST_F(HostTest, RotationNotifiesThenResizes) {
  host_.start();
  log_.clear();
  host_.rotate(InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(log_, (std::vector<std::string>{"rotate", "viewDidLayoutSubviews"}));
  // Landscape gives a width of 480, against 320 in portrait.
  EXPECT_EQ(host_.keyboardView()->frame().width(), 480);
  EXPECT_EQ(host_.controller()->interfaceOrientation(), InterfaceOrientation::LandscapeLeft);

  // A hidden keyboard gets no notice; it meets the new width when it appears.
  host_.disappear();
  log_.clear();
  host_.rotate(InterfaceOrientation::Portrait);
  EXPECT_EQ(log_, (std::vector<std::string>{}));
  host_.appear();
  EXPECT_EQ(host_.keyboardView()->frame().width(), 320);
}

TEST_F(HostTest, TheLatestActiveHeightWinsAndDeactivatedOnesStopCounting) {
  host_.start();
  // A second height constraint on the same view with 197, activated after the controller's 251.
  auto landscape = LayoutConstraint::constraintWithItem(host_.keyboardView(), LayoutAttribute::Height,
                                                        LayoutRelation::Equal, nullptr,
                                                        LayoutAttribute::NotAnAttribute, 0, 197);
  LayoutConstraint::activateConstraints({landscape});
  host_.layout();
  EXPECT_EQ(host_.keyboardHeight(), 197);
  // Two active: the controller's 251 and this one.
  EXPECT_EQ(LayoutConstraint::activeConstraintsFor(host_.keyboardView(), LayoutAttribute::Height).size(), 2u);
  landscape->setActive(false);
  host_.layout();
  EXPECT_EQ(host_.keyboardHeight(), 251);
  landscape.reset();
  // With the landscape constraint deactivated and released, only the controller's remains.
  EXPECT_EQ(LayoutConstraint::activeConstraintsFor(host_.keyboardView(), LayoutAttribute::Height).size(), 1u);
}

TEST_F(HostTest, LexiconAnswersOnTheRunLoopAndNeverReachesAGoneController) {
  // Set before start so the request made in viewDidAppear already sees these names; the check
  // right after start shows the answer has been delivered by then.
  host_.setContacts({"张三", "李四"});
  host_.start();
  EXPECT_EQ(Controller()->lexicon, (std::vector<std::string>{"张三", "李四"}));
  EXPECT_EQ(host_.requests(), std::vector<host::HostRequest>{host::HostRequest::SupplementaryLexicon});

  // A request still pending when the keyboard goes is dropped.
  host_.disappear();
  // The completion fails the test if it ever runs; runPending below would deliver anything still
  // queued.
  host_.controller()->requestSupplementaryLexiconWithCompletion([](const host::Lexicon&) { FAIL(); });
  host_.stop();
  host_.runPending();
  EXPECT_EQ(host_.controller(), nullptr);
}

TEST_F(HostTest, StoppingCancelsTheTouchesStillDownWhileTheKeyboardIsThere) {
  host_.start();
  // (20, 20) lies inside the button at (10, 10) with size 40, so the hold recognizer starts
  // tracking.
  host_.press({20, 20});
  log_.clear();
  host_.stop();
  EXPECT_EQ(host_.window().activeTouchCount(), 0u);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.front(), "hold failed");
  // The same finger again, and time for a hold: nothing reaches the gone one.
  host_.start();
  log_.clear();
  host_.press({200, 200});
  platform::RunLoop::main().advance(1);
  host_.release();
  EXPECT_EQ(log_, std::vector<std::string>{});
}

TEST_F(HostTest, TouchesReachControlsThroughHitTestingAndRequestsAreRecorded) {
  host_.start();
  // The first tap lands on the button, the second on the bare view.
  host_.tap({20, 20});
  host_.tap({200, 200});  // on the plain view: no control
  EXPECT_EQ(Controller()->taps, 1);
  host_.press({20, 20});
  // Dragging to (200, 200) leaves the button before release, so TouchUpInside never fires.
  host_.move({200, 200});
  host_.release();
  EXPECT_EQ(Controller()->taps, 1) << "released outside the button";

  host_.controller()->advanceToNextInputMode();
  host_.controller()->dismissKeyboard();
  EXPECT_EQ(host_.requests().back(), host::HostRequest::Dismiss);
  // Index 0 is the lexicon request from viewDidAppear, index 1 the advance, index 2 the dismiss.
  EXPECT_STREQ(host::HostRequestName(host_.requests()[1]), "next-keyboard");
  // A long session keeps only the latest requests, so that printing them
  // costs the same at its end as at its start.
  for (std::size_t i = 0; i < 3 * host::Host::kKeptRequests; ++i)
    host_.controller()->advanceToNextInputMode();
  host_.controller()->dismissKeyboard();
  // Older entries are dropped once the cap is reached, leaving the newest, the Dismiss, last.
  EXPECT_EQ(host_.requests().size(), host::Host::kKeptRequests);
  EXPECT_EQ(host_.requests().back(), host::HostRequest::Dismiss);

  host_.controller()->textDocumentProxy()->insertText("好");
  EXPECT_EQ(host_.text(), "好");
  host_.restart();
  EXPECT_EQ(host_.text(), "好") << "the host's text outlives the keyboard";
  host_.disappear();
  host_.tap({20, 20});
  // Controller() now returns the controller built by the restart, so its count covers only taps
  // since then.
  EXPECT_EQ(Controller()->taps, 0) << "a hidden keyboard takes no touches";
}

}  // namespace
