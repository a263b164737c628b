// The input-method popup and the settings panel under the strip (at most
// one open, the layout deaf meanwhile and until a closed popup has shrunk
// away, a touch outside closes it), and the popup's four choices, each of
// which switches the keyboard and stores it.
#include "keyboard/controller/KeyboardViewController.h"
#include "keyboard/model/Settings.h"
#include "keyboard/model/ViewExtensions.h"

namespace tavrini::keyboard {

namespace {

// Maps a keyboard and mode to the popup's highlighted choice, in button order: 1 nine-key pinyin,
// 2 letter pinyin, 3 Wubi, 4 English, and -1 for no choice. The nine-key pad has a choice only in
// pinyin.
long MenuIndexFor(KeyboardType type, InputMode mode) {
  if (type == KeyboardType::T9) return mode == InputMode::ChineseABC ? 1 : -1;
  switch (mode) {
    case InputMode::ChineseABC:
      return 2;
    case InputMode::ChineseWB:
      return 3;
    case InputMode::English:
      return 4;
    default:
      return -1;
  }
}

}  // namespace

// The number pad takes the choice of the keyboard it came from. A fromKeyboardType of T9 selects
// the nine-key mapping; anything else, Unknown included, selects the letter keyboard's. Either way
// it is combined with the number pad's own inputMode.
long KeyboardViewController::inputMethodMenuIndex() {
  switch (curKeyLayout->keyboardType) {
    case KeyboardType::T9:
    case KeyboardType::ABC:
      return MenuIndexFor(curKeyLayout->keyboardType, curKeyLayout->inputMode);
    case KeyboardType::Number:
      return MenuIndexFor(fromKeyboardType() == KeyboardType::T9 ? KeyboardType::T9 : KeyboardType::ABC,
                          curKeyLayout->inputMode);
    default:
      return -1;
  }
}

// Checks the view tree for any popup instead of alertView, because closeAlertView drops its
// reference right after dismiss. The settings panel is judged only by settingView.
void KeyboardViewController::updateLayoutTouches() {
  bool popupOnScreen = false;
  for (const auto& subview : view()->subviews()) {
    if (dynamic_cast<OrvAlertView*>(subview.get())) popupOnScreen = true;
  }
  // A closed popup stays on screen while it shrinks away; a tap meant for it
  // must not type on the keys beneath.
  curKeyLayout->setUserInteractionEnabled(!popupOnScreen && !settingView);
}

// Called once the popup has left the tree, which is what finally lets the keys take touches again.
void KeyboardViewController::OrvAlertViewDidDisappear() {
  updateLayoutTouches();
}

// Clearing alertView does not re-enable the keys while the dismissed popup is still a subview.
void KeyboardViewController::closeAlertView() {
  if (!alertView) return;
  alertView->dismiss();
  alertView.reset();
  updateLayoutTouches();
}

void KeyboardViewController::closeSettingView() {
  if (!settingView) return;
  dismiss(*settingView);
  settingView.reset();
  updateLayoutTouches();
}

// Works as a toggle: a second tap closes the popup. The settings panel is always closed first, so
// at most one of the two is open.
void KeyboardViewController::showAlertController() {
  closeSettingView();
  if (alertView) {
    closeAlertView();
    return;
  }
  alertView = std::make_shared<OrvAlertView>(std::string("输入法选择"), std::string(), std::string("9键拼音"),
                                             std::string("26键拼音"), std::string("26键五笔"),
                                             std::string("26键英文"), inputMethodMenuIndex());
  // Sits one point below the strip and is 150 points high.
  alertView->setCustomFrame({0, wordPickerHeight + 1, view()->frame().width(), 150});
  alertView->hideSeperator = true;
  alertView->setBackgroundColor(ui::Color::rgb255(219, 225, 230));
  alertView->delegate = this;
  alertView->appearAnimationType = 8;
  alertView->disappearAnimationType = 9;
  alertView->showInView(*view());
  updateLayoutTouches();
}

// The same toggle as showAlertController, with the roles of the two panels swapped.
void KeyboardViewController::showSettingsView() {
  closeAlertView();
  if (settingView) {
    closeSettingView();
    return;
  }
  settingView =
      std::make_shared<SettingView>(ui::Rect(0, wordPickerHeight + 1, view()->frame().width(), 150));
  showInView(*settingView, view());
  updateLayoutTouches();
}

// Each panel is checked on its own; a touch inside an open one leaves it open.
void KeyboardViewController::touchesBegan(const ui::Touch& touch) {
  const ui::Point point = touch.locationInView(view());
  if (alertView && !alertView->frame().contains(point)) closeAlertView();
  if (settingView && !settingView->frame().contains(point)) closeSettingView();
}

// Re-enables the outgoing layout so it is not left without touches once hidden. Visibility changes
// only when coming from the letter keyboard or the number pad; choosing the pad while on it just
// resets it and stores the choice.
void KeyboardViewController::chooseNineKey() {
  clearAllInput();
  auto pad = t9Layout();
  pad->inputMode = InputMode::ChineseABC;
  curKeyLayout->setUserInteractionEnabled(true);
  const KeyboardType old = curKeyLayout->keyboardType;
  if (old == KeyboardType::ABC || old == KeyboardType::Number) {
    pad->setHidden(false);
    key26Layout()->setHidden(true);
    numbers()->setHidden(true);
  }
  curKeyLayout = pad;
  storeCurrentLayout();
  // Only the reference is dropped here; whether the keys take touches is judged from the view
  // tree.
  alertView.reset();
  updateLayoutTouches();
}

// English turns altPressed off before altKey2Split and getRightSwitchKey redo the keys for the
// chosen mode. storeCurrentLayout saves the choice for the next start.
void KeyboardViewController::chooseLetterKeyboard(InputMode mode) {
  clearAllInput();
  auto letters = key26Layout();
  letters->inputMode = mode;
  if (mode == InputMode::English) letters->altPressed = false;
  letters->altKey2Split(mode);
  letters->getRightSwitchKey();
  curKeyLayout->setUserInteractionEnabled(true);
  const KeyboardType old = curKeyLayout->keyboardType;
  if (old == KeyboardType::T9 || old == KeyboardType::Number) {
    t9Layout()->setHidden(true);
    numbers()->setHidden(true);
    letters->setHidden(false);
  }
  curKeyLayout = letters;
  storeCurrentLayout();
  alertView.reset();
  updateLayoutTouches();
}

// The four buttons map in menu order to nine-key pinyin, letter pinyin, Wubi and English, the same
// order as MenuIndexFor's 1 to 4.
void KeyboardViewController::OrvAlertViewCancelButtonClicked() {
  chooseNineKey();
}

void KeyboardViewController::OrvAlertViewOtherButtonClicked() {
  chooseLetterKeyboard(InputMode::ChineseABC);
}

void KeyboardViewController::OrvAlertViewThirdButtonClicked() {
  chooseLetterKeyboard(InputMode::ChineseWB);
}

void KeyboardViewController::OrvAlertViewForthButtonClicked() {
  chooseLetterKeyboard(InputMode::English);
}

}  // namespace tavrini::keyboard
