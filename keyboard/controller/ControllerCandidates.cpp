// The candidate area's two faces (strip, or grid under the composition
// line), its refill and reset, clearing the input, and the work-mode keys'
// texts that follow what the strip shows.
#include "keyboard/controller/KeyboardViewController.h"

namespace tavrini::keyboard {

void KeyboardViewController::hideCand() {
  auto grid = cands();
  if (grid->isHidden()) return;
  curKeyLayout->setHidden(false);
  wordPicker->setHidden(false);
  dimissBtn()->setHidden(false);
  splitLbl()->setHidden(true);
  grid->setHidden(true);
}

void KeyboardViewController::reloadCand() {
  auto grid = cands();
  if (grid->isHidden()) return;
  // A new list shows from its first words, however far the last one was
  // paged; the same list given again (the keyboard going away, a hold that
  // deleted nothing) stays where it was.
  const bool newList = grid->candsData != words();
  grid->setupData(words());
  if (grid->cands) {
    if (newList) grid->cands->setContentOffset({0, 0});
    grid->cands->reloadData();
    grid->cands->collectionViewLayout().invalidateLayout();
  }
}

void KeyboardViewController::delayReloadCand() {
  cands()->setupData(words());
}

void KeyboardViewController::clearInput() {
  if (curKeyLayout && curKeyLayout->keyboardType == KeyboardType::T9) {
    ime().resetT9Abc();
    resetT9tbl();
  } else {
    ime().reset26();
  }
  resetUI();
}

void KeyboardViewController::resetUI() {
  splitLbl()->setText("");
  setWords(toolWords());
  // With the tool list back nothing follows a commit any more; a stale flag
  // would make the next backspace dismiss association words that are gone.
  ime().abcThinkMode = false;
  if (wordPicker) {
    wordPicker->setLabelTitle("");
    wordPicker->reload();
  }
}

void KeyboardViewController::changeDynamicText(KeyboardBase* layout) {
  if (!layout) return;
  if (layout == t9Layout().get()) {
    layout->getWorkModeKey(isComposing());
  } else if (layout == key26Layout().get() && layout->inputMode == InputMode::ChineseABC) {
    layout->getWorkModeKey(isComposing());
  }
}

}  // namespace tavrini::keyboard
