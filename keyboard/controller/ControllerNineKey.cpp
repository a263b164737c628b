// The nine-key pad: digits build the composition, "1" types itself, "^_^"
// opens the emoji, "0" commits the first word or types a space; and the
// refresh of the strip, the composition line and the pad's syllable list.
#include "keyboard/controller/KeyboardViewController.h"

namespace tavrini::keyboard {

namespace {

// New rows: the list shows them from the first, wherever it was scrolled.
void showRowsFromTop(ui::ListView& list, std::size_t count) {
  list.setNumberOfCells(count);
  list.tableView().setContentOffset({0, 0});
  list.reloadData();
}

}  // namespace

bool KeyboardViewController::handleNineKeyKey(KeyButtonBase& key) {
  if (curKeyLayout != t9Layout()) return true;
  switch (key.Index) {
    case 0:
      insertText(key.Digtal);
      return true;
    case 7:
      if (key.Digtal == "^_^") showSymbolsWithCategory(KeyboardType::T9, "表情");
      return true;
    case 15:
      commitFirstWord("", " ");
      return true;
    case 11:
    case 16:
      return true;
    default:
      break;
  }
  IMEModel& model = ime();
  model.setInputMethod(inputMethod());
  model.inputState = InputState::Enter;
  if (model.abcThinkMode) {
    model.resetT9Abc();
    model.abcThinkMode = false;
  }
  if (!model.t9TypeDigit(key.Digtal)) return false;
  doT9IME();
  return true;
}

bool KeyboardViewController::commitFirstWord(const std::string& suffix, const std::string& plain) {
  const Words& list = words();
  if (list.empty() || list.front() == "⌨") {
    insertText(plain);
    return false;
  }
  IMEModel& model = ime();
  const bool nineKey = curKeyLayout == t9Layout();
  const std::string& code = nineKey ? model.t9Code : model.abcCode;
  std::string text = list.front();
  // Association words and the punctuation list go in as they are; a
  // composition ends as a pick of its first candidate would end it.
  if (!model.abcThinkMode && !showsPunctuation() && !code.empty()) text = model.commitWord(text, nineKey);
  insertText(text + suffix);
  clearInput();
  return true;
}

void KeyboardViewController::doT9IME() {
  IMEModel& model = ime();
  setWords(model.getT9Words());
  showComposition(model.inputShows);
  model.t9tblCands = model.getFirst9GPyParse();
  auto pad = t9Layout();
  pad->bOrigin = false;
  pad->tbldata = model.t9tblCands;
  showRowsFromTop(*pad->tblleft, model.t9tblCands.size());
}

void KeyboardViewController::resetT9tbl() {
  if (curKeyLayout != t9Layout()) return;
  auto pad = t9Layout();
  pad->reset();
  showRowsFromTop(*pad->tblleft, pad->tbldata.size());
}

}  // namespace tavrini::keyboard
