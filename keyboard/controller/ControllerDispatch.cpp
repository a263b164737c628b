// The one road of every tap: by control type, then the titled keys in a
// fixed order, then the layout's own keys; every event ends by retitling the
// work-mode keys.
#include "keyboard/controller/KeyboardViewController.h"

namespace tavrini::keyboard {

void KeyboardViewController::KeyButtonClicked(ui::View* sender, KeyboardType keyboardType,
                                              ControlType cType) {
  if (!curKeyLayout) return;  // before start-up nothing can be typed
  switch (cType) {
    case ControlType::Button: {
      auto* key = dynamic_cast<KeyButtonBase*>(sender);
      if (!key) return;
      if (!handleKey(*key, keyboardType)) return;  // ignored at the code length limit
      break;
    }
    case ControlType::Table:
      handleListRow(sender, keyboardType);
      break;
    case ControlType::CollectionViewCell:
      handleSymbolCell(sender);
      break;
    default:
      handleGridCell(sender);
      break;
  }
  changeDynamicText(curKeyLayout.get());
}

bool KeyboardViewController::handleKey(KeyButtonBase& key, KeyboardType keyboardType) {
  const std::string title = key.Digtal;
  if (title == "🌐") {
    advanceToNextInputMode();
  } else if (title == "符") {
    showSymbolsWithCategory(keyboardType, "常用");
  } else if (title == "英" || title == "中") {
    handleLanguageKey(key);
  } else if (title == "清空") {
    clearInput();
  } else if (title == "，" && key.Index == 32) {
    setWords(punctuationWords());
    wordPicker->reload();
  } else if (title == "⌫") {
    handleBackspaceKey();
  } else if (title == "⏎") {
    handleEnterKey();
  } else if (title == "␣") {
    handleSpaceKey();
  } else if (title == "123") {
    handleNumberPadKey(keyboardType);
  } else if (title == "返回") {
    handleBackKey(keyboardType);
  } else if (keyboardType == KeyboardType::T9) {
    return handleNineKeyKey(key);
  } else if (keyboardType == KeyboardType::ABC) {
    return handleLetterKey(key, keyboardType);
  } else if (keyboardType == KeyboardType::Number) {
    handleNumberKey(key);
  }
  return true;
}

}  // namespace tavrini::keyboard
