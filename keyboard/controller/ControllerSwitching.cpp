// "英" and "中" switch between English letters and nine-key pinyin and store
// the choice; "123" opens the number pad over the layout in use; "返回"
// leaves the grid, the symbol panel or the number pad; number keys type
// themselves.
#include "keyboard/controller/KeyboardViewController.h"
#include "keyboard/model/Settings.h"

namespace tavrini::keyboard {

void KeyboardViewController::storeCurrentLayout() {
  Settings& settings = Settings::sharedInstance();
  settings.storeInputMode(toRaw(curKeyLayout->inputMode));
  settings.storeKeyboardType(toRaw(curKeyLayout->keyboardType));
}

void KeyboardViewController::handleLanguageKey(KeyButtonBase& key) {
  clearAllInput();
  if (key.Digtal == "英") {
    t9Layout()->setHidden(true);
    auto letters = key26Layout();
    letters->setHidden(false);
    letters->inputMode = InputMode::English;
    letters->altPressed = false;
    letters->altKey2Split(InputMode::English);
    letters->getRightSwitchKey();
    curKeyLayout = letters;
  } else {
    auto pad = t9Layout();
    pad->setHidden(false);
    key26Layout()->setHidden(true);
    pad->inputMode = InputMode::ChineseABC;
    curKeyLayout = pad;
  }
  clearInput();
  storeCurrentLayout();
}

void KeyboardViewController::clearAllInput() {
  ime().resetT9Abc();
  ime().reset26();
  // The pad's list follows the pad's composition, whichever layout is shown.
  t9Layout()->reset();
  t9Layout()->tblleft->reloadData();
  resetUI();
}

void KeyboardViewController::handleNumberPadKey(KeyboardType keyboardType) {
  std::shared_ptr<KeyboardBase> leaving;
  if (keyboardType == KeyboardType::T9) {
    leaving = t9Layout();
    setFromKeyboardType(KeyboardType::T9);
  } else {
    leaving = key26Layout();
    setFromKeyboardType(KeyboardType::ABC);
  }
  leaving->setHidden(true);
  auto pad = numbers();
  pad->inputMode = leaving->inputMode;
  clearInput();
  pad->setHidden(false);
  curKeyLayout = pad;
}

void KeyboardViewController::handleBackKey(KeyboardType) {
  auto grid = cands();
  auto panel = symbols();
  if (!grid->isHidden() || !panel->isHidden()) {
    curKeyLayout->setHidden(false);
    wordPicker->setHidden(false);
    dimissBtn()->setHidden(false);
    splitLbl()->setHidden(true);
    if (!grid->isHidden()) {
      grid->setHidden(true);
    } else {
      panel->setHidden(true);
    }
    return;
  }
  if (fromKeyboardType() == KeyboardType::T9) {
    t9Layout()->setHidden(false);
    curKeyLayout = t9Layout();
  } else {
    key26Layout()->setHidden(false);
    curKeyLayout = key26Layout();
  }
  numbers()->setHidden(true);
}

void KeyboardViewController::handleNumberKey(KeyButtonBase& key) {
  insertText(key.Digtal);
}

}  // namespace tavrini::keyboard
