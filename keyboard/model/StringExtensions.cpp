// The string cuts over the platform's grapheme boundaries.
#include "keyboard/model/StringExtensions.h"

#include "platform/foundation/Graphemes.h"

namespace tavrini::keyboard {

// substr counts bytes, so the character offset is first turned into the byte position at which
// that character begins.
std::string substringFromIndex(const std::string& text, long offset) {
  return text.substr(platform::GraphemeOffset(text, offset));
}

std::string substringToIndex(const std::string& text, long offset) {
  return text.substr(0, platform::GraphemeOffset(text, offset));
}

// This counts graphemes, not bytes, so it matches the offsets the two cuts take.
long characterCount(const std::string& text) {
  return static_cast<long>(platform::GraphemeCount(text));
}

}  // namespace tavrini::keyboard
