// How a block of text is placed: alignment, line breaking and line count.
#pragma once

namespace tavrini::ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

enum class LineBreakMode {
  WordWrap,        // break between words; a single line is clipped
  CharWrap,        // break between characters
  Clip,            // no breaking, clipped at the edge
  TruncateHead,    // "…" replaces the start of the last line
  TruncateTail,    // "…" replaces the end of the last line
  TruncateMiddle,  // "…" replaces the middle of the last line
};

// Text placement inside a rectangle. `lines` 0 means as many as fit.
struct TextStyle {
  TextAlignment alignment = TextAlignment::Left;
  LineBreakMode lineBreak = LineBreakMode::TruncateTail;
  int lines = 1;
};

}  // namespace tavrini::ui
