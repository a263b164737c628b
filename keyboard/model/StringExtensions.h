// String cuts at an offset counted in user-perceived characters (a letter with
// its combining marks, an emoji with its modifiers is one), as the model and
// the controller cut composition texts. Offsets below 0 count as 0 and
// offsets past the end as the end, so a cut never fails.
#pragma once

#include <string>

namespace tavrini::keyboard {

// The text from the character at `offset` to the end.
std::string substringFromIndex(const std::string& text, long offset);
// The first `offset` characters of the text.
std::string substringToIndex(const std::string& text, long offset);
// The number of user-perceived characters, the unit of the two cuts.
long characterCount(const std::string& text);

}  // namespace tavrini::keyboard
