// Grapheme-cluster boundaries with ICU, over the UTF-8 bytes without copying.
// Plain ASCII text (no CR, which pairs with LF) has one character per byte and
// skips ICU: the keyboard's codes and syllables are all of that kind.
#include "platform/foundation/Graphemes.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace tavrini::platform {

namespace {

bool IsSimpleAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; });
}

struct BreakIteratorClose {
  void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};
struct TextClose {
  void operator()(UText* text) const { utext_close(text); }
};

// One iterator per thread: opening one loads the break rules, which costs far
// more than a cut.
UBreakIterator* CharacterIterator() {
  thread_local std::unique_ptr<UBreakIterator, BreakIteratorClose> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* opened = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_FAILURE(status)) {
      if (opened != nullptr) ubrk_close(opened);
      opened = nullptr;
    }
    return std::unique_ptr<UBreakIterator, BreakIteratorClose>(opened);
  }();
  return iterator.get();
}

// Calls `visit(offset)` for each boundary after the start, in order, until it
// returns false. Without ICU's data every code point counts as a character.
template <typename Visit>
void ForEachBoundary(std::string_view text, Visit visit) {
  // ICU counts native offsets in 32 bits.
  UBreakIterator* iterator = text.size() < INT32_MAX ? CharacterIterator() : nullptr;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, TextClose> utext(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
  if (iterator != nullptr && U_SUCCESS(status)) ubrk_setUText(iterator, utext.get(), &status);
  if (iterator == nullptr || U_FAILURE(status)) {
    for (std::size_t i = 0; i < text.size();) {
      const auto lead = static_cast<unsigned char>(text[i]);
      i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      if (!visit(std::min(i, text.size()))) return;
    }
    return;
  }
  ubrk_first(iterator);
  for (int32_t boundary = ubrk_next(iterator); boundary != UBRK_DONE; boundary = ubrk_next(iterator)) {
    if (!visit(static_cast<std::size_t>(boundary))) break;
  }
  // The iterator must not keep pointing at text that goes away.
  ubrk_setText(iterator, nullptr, 0, &status);
}

}  // namespace

std::size_t GraphemeCount(std::string_view text) {
  if (IsSimpleAscii(text)) return text.size();
  std::size_t count = 0;
  ForEachBoundary(text, [&](std::size_t) {
    ++count;
    return true;
  });
  return count;
}

std::size_t GraphemeOffset(std::string_view text, long count) {
  if (count <= 0) return 0;
  if (IsSimpleAscii(text)) return std::min(static_cast<std::size_t>(count), text.size());
  std::size_t offset = 0;
  long seen = 0;
  ForEachBoundary(text, [&](std::size_t boundary) {
    offset = boundary;
    return ++seen < count;
  });
  return std::min(offset, text.size());
}

}  // namespace tavrini::platform
