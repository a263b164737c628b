// The letter keyboard: English letters go straight to the host; pinyin and
// Wubi letters extend the code and bring candidates; space, and in pinyin
// the comma and full-stop keys, commit the strip's first word.
#include "keyboard/controller/KeyboardViewController.h"
#include "keyboard/model/StringExtensions.h"

namespace tavrini::keyboard {

namespace {

constexpr long kMaxLetterCode = 40;

}  // namespace

bool KeyboardViewController::handleLetterKey(KeyButtonBase& key, KeyboardType keyboardType) {
  keyLongPressed(&key, false, keyboardType);
  if (curKeyLayout != key26Layout() || curKeyLayout->inputMode == InputMode::English) {
    insertText(key.Index == 31 ? key.Digtal : key.Letters);
    return true;
  }

  if (key.Index == 30 && key.Digtal == "，") {
    commitFirstWord("，", "，");
    return true;
  }
  if (key.Index == 32) {
    commitFirstWord("。", "。");
    return true;
  }
  if (key.Index == 31) {
    commitFirstWord("", " ");
    return true;
  }

  IMEModel& model = ime();
  model.setInputMethod(inputMethod());
  model.inputState = InputState::Enter;
  if (model.abcThinkMode) {
    model.reset26();
    model.abcThinkMode = false;
  }
  if (characterCount(model.abcCode) > kMaxLetterCode) return false;

  const bool separator = key.Index == 26 && key.Digtal == "'";
  if (separator) {
    if (model.abcCode.empty()) {
      insertText("'");
      return true;
    }
    if (model.abcCode.back() != '\'') model.abcCode += "'";
  } else {
    model.abcCode += key.Letters;
  }
  setWords(model.getABCWords());
  if (separator) model.inputShows += "'";
  showComposition(model.inputShows);
  return true;
}

}  // namespace tavrini::keyboard
