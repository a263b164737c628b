// Backspace, enter and the number pad's space key. Backspace takes back one
// step of the composition while composing and deletes in the host
// otherwise; enter commits the composition as displayed.
#include "keyboard/controller/KeyboardViewController.h"

namespace tavrini::keyboard {

// Always asks for the grid refresh; a held backspace goes through handleLongDelete with false
// instead, and cancelBackspaceTimers reloads the grid once when the hold ends.
void KeyboardViewController::handleBackspaceKey() {
  backspaceStep(true);
}

// In English the host deletes at once. On the nine-key pad and the letter keyboard one code step
// is removed. When the code empties, or association words or the punctuation list (first word "。")
// are showing, the strip goes back to the tool list and no host text is deleted. abcThinkMode is
// cleared on every path of both keyboards, so the next backspace deletes in the host.
void KeyboardViewController::backspaceStep(bool refreshGrid) {
  IMEModel& model = ime();
  if (curKeyLayout->inputMode == InputMode::English) {
    deleteBackward();
    return;
  }
  if (curKeyLayout->keyboardType == KeyboardType::T9) {
    if (!model.t9Code.empty()) {
      model.t9Back();
      if (!model.t9Code.empty()) {
        doT9IME();
        if (refreshGrid) reloadCand();
      } else {
        resetUI();
        resetT9tbl();
        hideCand();
      }
    } else if (model.abcThinkMode) {
      resetUI();
      resetT9tbl();
      hideCand();
    } else {
      deleteBackward();
    }
    model.abcThinkMode = false;
    return;
  }
  if (curKeyLayout->keyboardType == KeyboardType::ABC) {
    if (!model.abcCode.empty()) {
      model.abc26Back();
      if (!model.abcCode.empty()) {
        setWords(model.getABCWords());
        splitLbl()->setText(model.inputShows);
        wordPicker->setLabelTitle(model.inputShows);
        if (refreshGrid) reloadCand();
        wordPicker->reload();
      } else {
        resetUI();
        hideCand();
      }
    } else if (model.abcThinkMode || (!words().empty() && words().front() == "。")) {
      resetUI();
      hideCand();
    } else {
      deleteBackward();
    }
    model.abcThinkMode = false;
    return;
  }
  deleteBackward();
}

void KeyboardViewController::handleEnterKey() {
  if (curKeyLayout->inputMode == InputMode::English) {
    insertText("\n");
    return;
  }
  std::string shown = splitLbl()->text();
  if (shown.empty()) {
    insertText("\n");
  } else {
    // Separators shown in the composition line are dropped, so a shown "ni'hao" inserts "nihao".
    std::erase(shown, '\'');
    insertText(shown);
  }
  // Runs after a bare newline too, so no composition state is left behind.
  clearInput();
}

void KeyboardViewController::handleSpaceKey() {
  if (curKeyLayout->inputMode == InputMode::English) {
    insertText(" ");
    return;
  }
  // With nothing to commit, commitFirstWord types the plain space instead.
  commitFirstWord("", " ");
}

}  // namespace tavrini::keyboard
