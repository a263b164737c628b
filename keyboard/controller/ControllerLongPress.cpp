// Holds: backspace deletes at once, again 0.15 s later and then every
// 0.05 s until released; a digit, letter or comma key shows its long-press
// character while held and types it when released.
#include "keyboard/controller/KeyboardViewController.h"

namespace tavrini::keyboard {

namespace {

constexpr std::int64_t kPunctuationKey = 32;

bool HasLongPressCharacter(KeyboardType keyboardType, const KeyButtonBase& key) {
  const std::int64_t index = key.Index;
  if (keyboardType == KeyboardType::T9) {
    for (std::int64_t digit : {0, 1, 2, 4, 5, 6, 8, 9, 10, 15}) {
      if (index == digit) return true;
    }
    return false;
  }
  if (keyboardType != KeyboardType::ABC) return false;
  // The punctuation key stands for the symbol panel in English and for
  // nothing while composing; only the comma is a character to type.
  return (index >= 0 && index <= 25) || (index == kPunctuationKey && key.Digtal == "，");
}

// The punctuation key's recogniser reports in every mode, and a recognised
// hold takes the tap away from the key: where it types nothing, the hold
// ends as the tap would have.
bool HoldEndsAsTap(KeyboardType keyboardType, const KeyButtonBase& key) {
  return keyboardType == KeyboardType::ABC && key.Index == kPunctuationKey &&
         !HasLongPressCharacter(keyboardType, key);
}

}  // namespace

void KeyboardViewController::handleLongPressForGestureRecognizer(ui::GestureRecognizer* recognizer,
                                                                 KeyboardType keyboardType, ControlType) {
  if (!recognizer || !curKeyLayout) return;
  auto* key = dynamic_cast<KeyButtonBase*>(recognizer->view());
  if (!key) return;
  const ui::GestureState state = recognizer->state();
  if (HoldEndsAsTap(keyboardType, *key)) {
    if (state == ui::GestureState::Ended && key->pointInside(recognizer->locationInView(key))) {
      key->sendActionsForControlEvents(ui::TouchUpInside);
    }
    return;
  }
  if (key->Digtal.empty()) return;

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

  if (!HasLongPressCharacter(keyboardType, *key)) return;
  if (state == ui::GestureState::Began) {
    keyLongPressed(key, true, keyboardType);
  } else if (state == ui::GestureState::Ended) {
    // A short press elsewhere may have discarded the bubble meanwhile; the
    // held key's own character is what the bubble showed.
    if (viewTipButton) viewTipButton->setHidden(true);
    insertText(key->Digtal);
  }
}

void KeyboardViewController::handleDeleteButtonTimerTick(Timer*) {
  handleLongDelete();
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
