// Taps that are not keys: rows of the left-hand lists (punctuation, number
// pad symbols, nine-key syllables), symbol cells, and candidates picked in
// the expanded grid.
#include "keyboard/controller/KeyboardViewController.h"

namespace tavrini::keyboard {

void KeyboardViewController::handleListRow(ui::View* row, KeyboardType keyboardType) {
  const std::string text = labelText(row, 888);
  if (keyboardType != KeyboardType::T9 || t9Layout()->bOrigin) {
    if (!text.empty()) insertText(text);
    return;
  }
  IMEModel& model = ime();
  model.inputState = InputState::Select;
  model.t9SelectSyllable(text);
  doT9IME();
}

void KeyboardViewController::handleSymbolCell(ui::View* cell) {
  const std::string text = labelText(cell, 999);
  if (!text.empty()) insertText(text);
}

void KeyboardViewController::handleGridCell(ui::View* cell) {
  const std::string word = labelText(cell, 999);
  if (word.empty()) return;
  if (!pickPunctuation(word)) pickCandidate(word);
  reloadCand();
  if (!cands()->isHidden() && splitLbl()->text().empty()) hideCand();
}

}  // namespace tavrini::keyboard
