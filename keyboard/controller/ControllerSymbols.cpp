// The symbol panel takes the place of the layout, the strip and the
// dismiss key; the layout stays current underneath.
#include "keyboard/controller/KeyboardViewController.h"

namespace tavrini::keyboard {

void KeyboardViewController::showSymbolsWithCategory(KeyboardType keyboardType, const std::string& category) {
  if (keyboardType == KeyboardType::T9) {
    t9Layout()->setHidden(true);
  } else if (keyboardType == KeyboardType::ABC) {
    key26Layout()->setHidden(true);
  } else {
    numbers()->setHidden(true);
  }
  wordPicker->setHidden(true);
  splitLbl()->setHidden(true);
  dimissBtn()->setHidden(true);
  auto panel = symbols();
  panel->setHidden(false);
  panel->initLayout(category);
}

void KeyboardViewController::doMainLayoutClick() {}

}  // namespace tavrini::keyboard
