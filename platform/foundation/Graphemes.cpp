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

// The shared iterator over `text` (through `utext`, which must outlive its
// use), or null where ICU cannot serve. Release it with Unbind.
UBreakIterator* Bind(std::string_view text, std::unique_ptr<UText, TextClose>& utext) {
  // ICU counts native offsets in 32 bits.
  UBreakIterator* iterator = text.size() < INT32_MAX ? CharacterIterator() : nullptr;
  UErrorCode status = U_ZERO_ERROR;
  utext.reset(utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
  if (iterator != nullptr && U_SUCCESS(status)) ubrk_setUText(iterator, utext.get(), &status);
  return U_SUCCESS(status) ? iterator : nullptr;
}

// The iterator must not keep pointing at text that goes away.
void Unbind(UBreakIterator* iterator) {
  UErrorCode status = U_ZERO_ERROR;
  ubrk_setText(iterator, nullptr, 0, &status);
}

// The byte length of the UTF-8 sequence that `lead` begins.
std::size_t SequenceLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Calls `visit(offset)` for each boundary after the start, in order, until it
// returns false. Without ICU's data every code point counts as a character.
template <typename Visit>
void ForEachBoundary(std::string_view text, Visit visit) {
  std::unique_ptr<UText, TextClose> utext;
  UBreakIterator* iterator = Bind(text, utext);
  if (iterator == nullptr) {
    for (std::size_t i = 0; i < text.size();) {
      i += SequenceLength(static_cast<unsigned char>(text[i]));
      if (!visit(std::min(i, text.size()))) return;
    }
    return;
  }
  ubrk_first(iterator);
  for (int32_t boundary = ubrk_next(iterator); boundary != UBRK_DONE; boundary = ubrk_next(iterator)) {
    if (!visit(static_cast<std::size_t>(boundary))) break;
  }
  Unbind(iterator);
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

std::size_t LastGraphemeOffset(std::string_view text) {
  if (text.empty()) return 0;
  std::unique_ptr<UText, TextClose> utext;
  UBreakIterator* iterator = Bind(text, utext);
  if (iterator == nullptr) {
    // The start of the last code point.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    return start;
  }
  // ICU backs up from the end to a safe point and reads forward from there,
  // never from the start of the text.
  const int32_t boundary = ubrk_preceding(iterator, static_cast<int32_t>(text.size()));
  Unbind(iterator);
  return boundary == UBRK_DONE ? 0 : std::min(static_cast<std::size_t>(boundary), text.size());
}

}  // namespace tavrini::platform
