// Holds: backspace deletes at once, again 0.15 s later and then every
// 0.05 s until released; a digit or letter key shows its long-press
// character while held and types it when released.
#include "keyboard/controller/KeyboardViewController.h"

namespace tavrini::keyboard {

namespace {

bool HasLongPressCharacter(KeyboardType keyboardType, std::int64_t index) {
  if (keyboardType == KeyboardType::T9) {
    for (std::int64_t key : {0, 1, 2, 4, 5, 6, 8, 9, 10, 15}) {
      if (index == key) return true;
    }
    return false;
  }
  if (keyboardType == KeyboardType::ABC) return (index >= 0 && index <= 25) || index == 32;
  return false;
}

}  // namespace

void KeyboardViewController::handleLongPressForGestureRecognizer(ui::GestureRecognizer* recognizer,
                                                                 KeyboardType keyboardType, ControlType) {
  if (!recognizer || !curKeyLayout) return;
  auto* key = dynamic_cast<KeyButtonBase*>(recognizer->view());
  if (!key || key->Digtal.empty()) return;
  const ui::GestureState state = recognizer->state();

  if (key->Digtal == "⌫") {
    if (state == ui::GestureState::Began) {
      cancelBackspaceTimers();
      handleLongDelete();
      backspaceDelayTimer = Timer::scheduledTimerWithTimeInterval(backspaceDelay - backspaceRepeat,
                                                                  [this] { backspaceDelayCallback(); });
    } else if (state == ui::GestureState::Ended || state == ui::GestureState::Cancelled ||
               state == ui::GestureState::Failed) {
      cancelBackspaceTimers();
    }
    return;
  }

  if (!HasLongPressCharacter(keyboardType, key->Index)) return;
  if (state == ui::GestureState::Began) {
    keyLongPressed(key, true, keyboardType);
  } else if (state == ui::GestureState::Ended) {
    // A short press elsewhere may have discarded the bubble meanwhile; the
    // held key's own character is what the bubble showed.
    if (viewTipButton) viewTipButton->setHidden(true);
    insertText(key->Digtal);
  }
}

void KeyboardViewController::handleLongDelete() {
  if (!curKeyLayout || !wordPicker) return;
  backspaceStep(false);
  changeDynamicText(curKeyLayout.get());
}

void KeyboardViewController::cancelBackspaceTimers() {
  if (backspaceDelayTimer) backspaceDelayTimer->invalidate();
  if (backspaceRepeatTimer) backspaceRepeatTimer->invalidate();
  backspaceDelayTimer.reset();
  backspaceRepeatTimer.reset();
  reloadCand();
}

void KeyboardViewController::backspaceDelayCallback() {
  backspaceDelayTimer.reset();
  backspaceRepeatTimer = Timer::scheduledTimerWithTimeInterval(backspaceRepeat, nullptr, true,
                                                               [this] { backspaceRepeatCallback(); });
}

void KeyboardViewController::backspaceRepeatCallback() {
  handleLongDelete();
}

}  // namespace tavrini::keyboard
