// The simulated text field: deletion cuts at grapheme boundaries so that a
// backspace never leaves half a character behind.
#include "platform/host/TextDocumentProxy.h"

#include "platform/foundation/Graphemes.h"

namespace tavrini::host {

void TextBuffer::insertText(const std::string& text) {
  text_ += text;
}

void TextBuffer::deleteBackward() {
  if (text_.empty()) return;
  const std::size_t count = platform::GraphemeCount(text_);
  text_.resize(platform::GraphemeOffset(text_, static_cast<long>(count) - 1));
}

}  // namespace tavrini::host
