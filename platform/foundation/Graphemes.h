// User-perceived characters (grapheme clusters) of UTF-8 text, as ICU's
// character break iterator finds them: a letter with its combining marks, an
// emoji with its modifiers and joiners, a flag, CR LF each count as one.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavrini::platform {

// The number of user-perceived characters of `text`.
std::size_t GraphemeCount(std::string_view text);

// The byte offset in `text` after its first `count` user-perceived characters.
// The count is clamped: below 0 gives 0, past the end gives text.size().
std::size_t GraphemeOffset(std::string_view text, long count);

// The byte offset in `text` where its last user-perceived character begins (0
// for an empty text). Reads only the end of the text, so a backspace costs the
// same however long the text is.
std::size_t LastGraphemeOffset(std::string_view text);

}  // namespace tavrini::platform
