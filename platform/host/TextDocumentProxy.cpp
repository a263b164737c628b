// The simulated text field: deletion cuts at grapheme boundaries so that a
// backspace never leaves half a character behind.
#include "platform/host/TextDocumentProxy.h"

#include "platform/foundation/Graphemes.h"

namespace tavrini::host {

void TextBuffer::insertText(const std::string& text) {
  text_ += text;
}

void TextBuffer::deleteBackward() {
  text_.resize(platform::LastGraphemeOffset(text_));
}

}  // namespace tavrini::host
