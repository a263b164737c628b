// The engine's one check of UTF-8 text, for texts that come from outside it
// (dictionary lines, the host's contact names) before they are stored or shown.
#pragma once

#include <cstddef>
#include <string_view>

// Decodes the character that starts at `text[at]` into `character`. Its
// length in bytes, or 0 when the bytes there are no well-formed UTF-8: a
// stray or truncated sequence, a longer form than needed, a surrogate, or a
// value past U+10FFFF.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& character);

// True when the whole of `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);
