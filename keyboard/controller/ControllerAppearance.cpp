// Appearance: the height for the orientation, the contact import, timers
// stopped and hidden views taken out before the keyboard goes, and every
// subview placed after each layout pass.
#include "keyboard/controller/KeyboardViewController.h"
#include "keyboard/model/ViewExtensions.h"
#include "platform/foundation/RunLoop.h"

namespace tavrini::keyboard {

namespace {
// Seconds after the keyboard appears: its first frame is drawn by then, and a
// first touch comes later still.
constexpr double kTextWarmUpDelay = 0.05;
}  // namespace

void KeyboardViewController::viewWillAppear(bool animated) {
  host::InputViewController::viewWillAppear(animated);
  restoreSubviews();
  // A rotation while the keyboard was away sent no notice, so the height of
  // the old orientation may still be active: exactly one may be.
  if (host::InterfaceOrientationIsLandscape(interfaceOrientation())) {
    isLandscape = true;
    layoutLandscape();
  } else {
    isLandscape = false;
    layoutPortrait();
  }
}

void KeyboardViewController::viewDidAppear(bool animated) {
  host::InputViewController::viewDidAppear(animated);
  AddressToLexcion();
  // Once the keyboard has shown its first frame, and before a finger can
  // reach it, the text of the strip is made ready; the task needs nothing of
  // the controller.
  if (!textWarmedUp_) {
    textWarmedUp_ = true;
    platform::RunLoop::main().dispatchAfter(kTextWarmUpDelay, [] { VelWordPicker::warmUpText(); });
  }
}

void KeyboardViewController::viewWillDisappear(bool animated) {
  host::InputViewController::viewWillDisappear(animated);
  cancelBackspaceTimers();
  cancelTipTimers();
  // Hidden views leave the tree while the keyboard is away;
  // restoreSubviews() puts them back before it shows again.
  const std::vector<std::shared_ptr<ui::View>> snapshot = view()->subviews();
  for (const auto& subview : snapshot) {
    if (subview->isHidden()) subview->removeFromSuperview();
  }
}

void KeyboardViewController::restoreSubviews() {
  if (!wordPicker) return;  // not built yet
  ui::View* main = view();
  // Bottom to top, as start-up stacks them; popups and the tip stay on top.
  const std::vector<std::shared_ptr<ui::View>> order = {splitLbl(), t9Layout(), key26Layout(), numbers(),
                                                        cands(),    symbols(),  dimissBtn(),   wordPicker};
  std::size_t index = 0;
  for (const auto& subview : order) {
    if (subview->superview() != main) main->insertSubview(subview, index);
    ++index;
  }
}

void KeyboardViewController::textWillChange() {}

void KeyboardViewController::textDidChange() {}

void KeyboardViewController::viewDidLayoutSubviews() {
  host::InputViewController::viewDidLayoutSubviews();
  ui::View* main = view();
  const double width = main->frame().width();
  const double height = main->frame().height();
  splitLbl()->setFrame({0, 0, width, splitHeight});
  if (wordPicker) wordPicker->setFrame({0, 0, width - dimissBtnWidth, wordPickerHeight});
  dimissBtn()->setFrame({width - dimissBtnWidth, 0, dimissBtnWidth, wordPickerHeight});

  const bool landscape = host::InterfaceOrientationIsLandscape(interfaceOrientation());
  const std::pair<KeyboardBase*, ui::Rect> layouts[] = {
      {numbers().get(), {0, wordPickerHeight, width, height - wordPickerHeight}},
      {cands().get(), {0, splitHeight, width, height - splitHeight}},
      {symbols().get(), {0, 0, width, height}},
      {t9Layout().get(), {0, wordPickerHeight, width, height - wordPickerHeight}},
      {key26Layout().get(), {0, wordPickerHeight, width, height - wordPickerHeight}},
  };
  for (const auto& [layout, rect] : layouts) {
    layout->isLandscape = landscape;
    layout->setFrame(rect);
  }

  const ui::Rect panelFrame(0, wordPickerHeight, width, 150);
  if (alertView) {
    alertView->setCustomFrame(panelFrame);
    alertView->showInView(*main);
  }
  if (settingView) {
    settingView->setFrame(panelFrame);
    showInView(*settingView, main);
  }
}

}  // namespace tavrini::keyboard
