/*
 * Decodes UTF-8 one character at a time, rejecting stray, truncated, overlong, surrogate and
 * out-of-range sequences; IsValidUtf8 steps through a text by the widths DecodeUtf8 returns and
 * fails at the first 0.
 */
#include "engine/base/Utf8.h"

size_t DecodeUtf8(std::string_view text, size_t at, char32_t& character) {
  if (at >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t width = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    character = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    value = lead & 0x1F;
    width = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    value = lead & 0x0F;
    width = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    value = lead & 0x07;
    width = 4;
  } else {
    return 0;
  }
  // Written as the bytes left after at, so no sum can overflow.
  if (text.size() - at < width) return 0;
  for (size_t k = 1; k < width; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  // The table holds the least value each width may encode: E0 80 80 decodes to 0, below 0x800, and
  // is rejected as overlong.
  if (value < kShortest[width] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  character = value;
  return width;
}

bool IsValidUtf8(std::string_view text) {
  char32_t character = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t width = DecodeUtf8(text, at, character);
    if (width == 0) return false;
    at += width;
  }
  return true;
}
