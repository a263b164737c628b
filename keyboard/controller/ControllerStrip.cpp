// The candidate strip: the words it shows, the taps on them (tools,
// punctuation, candidates on both pads, association words), and the
// dismiss key that hides the keyboard or opens the candidate grid.
#include "keyboard/controller/KeyboardViewController.h"

namespace tavrini::keyboard {

std::size_t KeyboardViewController::numberOfWordsInWordPicker(VelWordPicker&) {
  return words().size();
}

std::string KeyboardViewController::wordPickerWordAtIndex(VelWordPicker&, std::size_t index) {
  const Words& list = words();
  return index < list.size() ? list[index] : std::string();
}

void KeyboardViewController::doDown() {
  const Words& list = words();
  if (list.empty() || list.front() == "⌨") {
    dismissKeyboard();
    return;
  }
  wordPicker->setHidden(true);
  dimissBtn()->setHidden(true);
  splitLbl()->setHidden(false);
  curKeyLayout->setHidden(true);
  auto grid = cands();
  grid->setHidden(false);
  grid->inputMode = curKeyLayout->inputMode;
  grid->initLayout(list);
}

void KeyboardViewController::wordPickerDidSelectWordAtIndex(VelWordPicker&, std::int64_t index) {
  const Words& list = words();
  // The strip only sends indexes of its buttons; anything else is ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return;
  const std::string word = list[static_cast<std::size_t>(index)];

  if (pickPunctuation(word)) return;
  if (word == "🌐") {
    advanceToNextInputMode();
    return;
  }
  if (word == "⌨") {
    showAlertController();
    return;
  }
  if (word == "☸") {
    showSettingsView();
    return;
  }
  ime().inputState = InputState::Sp;
  pickCandidate(word);
  changeDynamicText(curKeyLayout.get());
}

bool KeyboardViewController::showsPunctuation() {
  const Words& list = words();
  return list.size() == punctuationWords().size() && list.front() == "。";
}

bool KeyboardViewController::pickPunctuation(const std::string& word) {
  if (!showsPunctuation()) return false;
  insertText(word);
  // The list can open over a Wubi code; the mark ends that code too, so
  // the next letter does not extend a code the strip no longer shows.
  clearInput();
  return true;
}

void KeyboardViewController::pickCandidate(const std::string& word) {
  IMEModel& model = ime();
  VelWordPicker& picker = *wordPicker;
  const bool nineKey = curKeyLayout == t9Layout();

  if (model.abcThinkMode) {
    if (nineKey) model.inputStack.push_back(IMEModel::kPickStep);
    insertText(word);
    setWords(model.getThinks(word));
    if (!words().empty()) {
      picker.reload();
    } else {
      clearInput();
    }
    return;
  }

  const IMEModel::PickResult result = model.pickWord(word, nineKey);
  if (result.committed) {
    insertText(result.text);
    if (result.thinks.empty()) {
      clearInput();
    } else {
      setWords(result.thinks);
      model.abcThinkMode = true;
      splitLbl()->setText("");
      picker.setLabelTitle("");
      resetT9tbl();
      picker.reload();
    }
  } else if (nineKey) {
    doT9IME();
  } else {
    setWords(model.getABCWords());
    showComposition(model.inputShows);
  }
}

void KeyboardViewController::showComposition(const std::string& text) {
  splitLbl()->setText(text);
  wordPicker->setLabelTitle(text);
  wordPicker->reload();
}

}  // namespace tavrini::keyboard
