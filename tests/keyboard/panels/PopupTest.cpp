// The input-method popup: its layout as the keyboard shows it in both
// orientations, the marked method, animations, and taps (also while it is
// being dismissed).
#include <string>
#include <vector>

#include "keyboard/panels/OrvAlertView.h"
#include "platform/ui/Window.h"
#include "tests/keyboard/panels/PanelsFixture.h"

namespace tavrini::keyboard {
namespace {

using ui::Rect;

// Records each delegate call as a string. "shown" is added when the popup still has a superview at
// that moment, so the tests can tell whether a call came before or after removal.
struct Choices : OrvAlertViewDelegate {
  void OrvAlertViewDidAppear() override { log.push_back("appeared"); }
  void OrvAlertViewDidDisappear() override {
    log.push_back(std::string("gone") + (inView() ? " shown" : ""));
  }
  void OrvAlertViewCancelButtonClicked() override {
    log.push_back(std::string("1") + (inView() ? " shown" : ""));
  }
  void OrvAlertViewOtherButtonClicked() override { log.push_back("2"); }
  void OrvAlertViewThirdButtonClicked() override { log.push_back("3"); }
  void OrvAlertViewForthButtonClicked() override { log.push_back("4"); }
  // A null popup counts as not shown.
  bool inView() const { return popup && popup->superview(); }
  // Raw pointer; each keyboardPopup call overwrites it, and the popup it names must outlive any
  // delegate call.
  OrvAlertView* popup = nullptr;
  std::vector<std::string> log;
};

class PopupTest : public test::PanelTest {
 protected:
  // Before each test, writes a plain grey image and a blue "_choose" image for each of the four
  // methods, so the popup's buttons find their images by name.
  void SetUp() override {
    PanelTest::SetUp();
    for (const char* name : {"ime_pinyin_9", "ime_pinyin_26", "ime_wu_26", "ime_yingyu_26"}) {
      writeImage(std::string(name) + ".png", 40, 40, ui::Color::gray());
      writeImage(std::string(name) + "_choose.png", 40, 40, ui::Color::blueColor());
    }
  }
  // The popup as the keyboard opens it.
  std::shared_ptr<OrvAlertView> keyboardPopup(double width, std::int64_t selected) {
    // The last argument is the selected method. OnlyTheCurrentMethodShowsItsChosenImage shows it
    // is counted from 1.
    auto popup = std::make_shared<OrvAlertView>("输入法选择", "", "9键拼音", "26键拼音", "26键五笔",
                                                "26键英文", selected);
    popup->setCustomFrame({0, 36, width, 150});
    popup->hideSeperator = true;
    popup->setBackgroundColor(ui::Color::rgb255(219, 225, 230));
    popup->appearAnimationType = 8;
    popup->disappearAnimationType = 9;
    // The delegate is a plain pointer to the fixture's member, so it stays valid for the whole
    // test.
    popup->delegate = &choices;
    choices.popup = popup.get();
    return popup;
  }
  std::shared_ptr<ui::Image> shown(ui::Button& button) {
    return button.imageForState(ui::ControlStateNormal);
  }
  Choices choices;
};

TEST_F(PopupTest, KeyboardLayoutInBothOrientations) {
  for (double width : {320.0, 480.0}) {
    auto host = std::make_shared<ui::View>(Rect(0, 0, width, 251));
    auto popup = keyboardPopup(width, 1);
    popup->showInView(*host);
    // A custom frame is kept as given rather than measured and centred.
    EXPECT_EQ(popup->frame(), Rect(0, 36, width, 150));
    EXPECT_EQ(popup->titleLabel->frame(), Rect(10, 15, width - 20, 15));
    EXPECT_EQ(popup->titleLabel->text(), "输入法选择");
    EXPECT_DOUBLE_EQ(popup->messageLabel->frame().width(), width - 20);
    // Four 73.6-wide buttons span 294.4 and are centred. At width 320 the first starts at 12.8; at
    // 480 it starts at 92.8.
    double x0 = (width - 294.4) * 0.5;
    ui::Button* buttons[] = {popup->cancelButton.get(), popup->otherButton.get(), popup->thirdButton.get(),
                             popup->forthButton.get()};
    for (int i = 0; i < 4; ++i) {
      Rect frame = buttons[i]->frame();
      EXPECT_NEAR(frame.x(), x0 + i * 73.6, 1e-9);
      EXPECT_EQ(frame.y(), 50);
      EXPECT_EQ(frame.size, ui::Size(73.6, 79.5));
    }
    // With hideSeperator set, the vertical separator is left with an empty frame.
    EXPECT_TRUE(popup->verticalSeperator->frame().isEmpty());
    EXPECT_EQ(popup->ui::View::cornerRadius(), 4);
    EXPECT_EQ(popup->backgroundColor(), ui::Color::rgb255(219, 225, 230));
    EXPECT_EQ(popup->subviews().size(), 10u);
  }
}

TEST_F(PopupTest, OnlyTheCurrentMethodShowsItsChosenImage) {
  struct Case {
    std::int64_t selected;
    int marked;  // -1: none
  };
  // Selected 1 to 4 mark buttons 0 to 3. The values 0, 5 and -1 mark none, yet every button still
  // has its plain image.
  const Case cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {0, -1}, {5, -1}, {-1, -1}};
  const char* names[] = {"ime_pinyin_9", "ime_pinyin_26", "ime_wu_26", "ime_yingyu_26"};
  for (const Case& c : cases) {
    auto popup = keyboardPopup(320, c.selected);
    ui::Button* buttons[] = {popup->cancelButton.get(), popup->otherButton.get(), popup->thirdButton.get(),
                             popup->forthButton.get()};
    for (int i = 0; i < 4; ++i) {
      std::string expected = std::string(names[i]) + (i == c.marked ? "_choose.png" : ".png");
      // Asserted first, so a missing image stops the case before name() is called on it.
      ASSERT_TRUE(shown(*buttons[i]));
      EXPECT_EQ(shown(*buttons[i])->name(), expected) << c.selected;
    }
  }
}

TEST_F(PopupTest, WithoutACustomFrameThePopupIsMeasuredAndCentred) {
  auto host = std::make_shared<ui::View>(Rect(0, 0, 320, 251));
  // No custom frame, and no title for the fourth button.
  auto popup = std::make_shared<OrvAlertView>("标题", "", "a", "b", "c", std::nullopt, 0);
  popup->hideSeperator = false;
  popup->showInView(*host);
  double messageHeight = ui::Font::boldSystemFont(18).sizeOfText("", 294.4).height;
  // The height is the measured message height plus 89; the width is 294.4, centred in the 320-wide
  // host at x 12.8.
  EXPECT_DOUBLE_EQ(popup->frame().height(), messageHeight + 89);
  EXPECT_DOUBLE_EQ(popup->frame().x(), (320 - 294.4) / 2);
  EXPECT_DOUBLE_EQ(popup->frame().y(), (251 - popup->frame().height()) / 2);
  // The fourth button, given no title, gets an empty frame but is still added as a subview.
  EXPECT_TRUE(popup->forthButton->frame().isEmpty());  // no title: no frame, still a subview
  EXPECT_EQ(popup->forthButton->superview(), popup.get());
  double H = popup->frame().height();
  EXPECT_EQ(popup->horizontalSeperator->frame(), Rect(0, H - 44, 294.4, 0.5));
  EXPECT_EQ(popup->thirdVerticalSeperator->frame(), Rect(147.2, H - 44, 0.5, 44));
  EXPECT_EQ(popup->verticalSeperator->backgroundColor(), ui::Color::lightGray());
}

TEST_F(PopupTest, GrowsInReportsAndShrinksAwayAfterADelay) {
  auto host = std::make_shared<ui::View>(Rect(0, 0, 320, 251));
  auto popup = keyboardPopup(320, 2);
  popup->showInView(*host);
  EXPECT_EQ(popup->superview(), host.get());
  // Kinds 8 and 9: the popup starts at 0.01 scale, reaches identity within 0.31 s and reports
  // "appeared" once.
  EXPECT_NEAR(popup->presentationTransform().a, 0.01, 1e-9);
  platform::RunLoop::main().advance(0.31);
  EXPECT_TRUE(popup->presentationTransform().isIdentity());
  EXPECT_EQ(choices.log, std::vector<std::string>{"appeared"});

  popup->dismiss();
  platform::RunLoop::main().advance(0.19);
  // Dismissing first waits. The popup is untouched at 0.19 s, shrinking by 0.39 s while still
  // attached, and removed by 0.59 s.
  EXPECT_TRUE(popup->presentationTransform().isIdentity());  // still waiting
  platform::RunLoop::main().advance(0.2);
  EXPECT_LT(popup->presentationTransform().a, 1);
  EXPECT_EQ(popup->superview(), host.get());
  platform::RunLoop::main().advance(0.2);
  EXPECT_EQ(popup->superview(), nullptr);
}

TEST_F(PopupTest, KindsWithoutAnimationAndKindsThatStay) {
  struct Case {
    int appear, disappear;
    bool reported, removedAtOnce, staysAfter;
  };
  // Per case: appear kind 0 alone reports its appearance. Disappear kind 0 removes the popup at
  // once; kinds 2 and 8 leave it attached after a second; kind 1 removes it later. Appear kind 42
  // reports nothing.
  const Case cases[] = {{3, 0, false, true, false},
                        {9, 2, false, false, true},
                        {0, 8, true, false, true},
                        {42, 1, false, false, false}};
  for (const Case& c : cases) {
    // The fixture's log is reused for every case, so it is cleared here.
    choices.log.clear();
    auto host = std::make_shared<ui::View>(Rect(0, 0, 320, 251));
    auto popup = keyboardPopup(320, 1);
    popup->appearAnimationType = c.appear;
    popup->disappearAnimationType = c.disappear;
    popup->showInView(*host);
    platform::RunLoop::main().advance(1);
    EXPECT_EQ(!choices.log.empty(), c.reported) << c.appear;
    popup->dismiss();
    EXPECT_EQ(popup->superview() == nullptr, c.removedAtOnce) << c.disappear;
    platform::RunLoop::main().advance(1);
    EXPECT_EQ(popup->superview() != nullptr, c.staysAfter) << c.disappear;
  }
}

TEST_F(PopupTest, TapDismissesThenRunsTheActionAndTheDelegateWhileStillShown) {
  auto window = std::make_shared<ui::Window>(Rect(0, 0, 320, 251));
  auto popup = keyboardPopup(320, 1);
  std::vector<std::string> order;
  // The action records whether the popup was still attached when it ran.
  popup->cancelButtonAction = [&] { order.push_back(popup->superview() ? "action shown" : "action"); };
  popup->showInView(*window);
  platform::RunLoop::main().advance(0.5);

  Rect first = popup->cancelButton->frame();
  // Button frames are in popup coordinates, so the popup's 36-point offset is added to reach
  // window coordinates.
  window->tap({first.midX(), 36 + first.midY()});
  // A tap starts the dismissal, then runs the button's action and its delegate call while the
  // popup is still in the window.
  EXPECT_EQ(order, std::vector<std::string>{"action shown"});
  EXPECT_EQ(choices.log.back(), "1 shown");
  EXPECT_TRUE(popup->isDismissing());
  // The tapped button is highlighted with a 0.1-alpha background.
  EXPECT_NEAR(popup->cancelButton->backgroundColor().alpha, 0.1, 1e-9);

  // A second tap lands on the popup, still whole before it shrinks, and is
  // ignored.
  Rect third = popup->thirdButton->frame();
  // The dismissing popup is still hit-tested as whole, yet the tap on its third button adds
  // nothing to the log.
  EXPECT_EQ(window->viewAt({third.midX(), 36 + third.midY()}), popup->thirdButton.get());
  window->tap({third.midX(), 36 + third.midY()});
  EXPECT_EQ(choices.log, (std::vector<std::string>{"appeared", "1 shown"}));

  platform::RunLoop::main().advance(0.1);
  EXPECT_EQ(popup->cancelButton->backgroundColor().alpha, 0);
  // 0.49 s after the tap the popup is still attached; by 0.51 s it is removed.
  platform::RunLoop::main().advance(0.39);
  EXPECT_EQ(popup->superview(), window.get());
  platform::RunLoop::main().advance(0.02);
  EXPECT_EQ(popup->superview(), nullptr);
  // "gone" carries no "shown", so the delegate hears of the dismissal only after removal.
  EXPECT_EQ(choices.log.back(), "gone") << "told once it has left";
}

}  // namespace
}  // namespace tavrini::keyboard
