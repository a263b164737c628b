// A label: text in one font and colour, placed by alignment, line count and
// line-break mode, centred vertically in its bounds.
//
// With `adjustsFontSizeToFitWidth`, a one-line label whose text is wider
// than its bounds draws it in a smaller font, scaled down to fit but not
// below `minimumScaleFactor` of the font's size (no limit when 0).
// Labels take no touches by default: a touch passes to the view beneath.
#pragma once

#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"

namespace tavrini::ui {

class Label : public View {
 public:
  explicit Label(const Rect& frame = {});

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  const Font& font() const { return font_; }
  void setFont(const Font& font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  // 0 means as many lines as the text needs.
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int lines);
  LineBreakMode lineBreakMode() const { return lineBreak_; }
  void setLineBreakMode(LineBreakMode mode);
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool value);
  double minimumScaleFactor() const { return minimumScaleFactor_; }
  void setMinimumScaleFactor(double factor);

  // The font the text is drawn in now: the label's font, or a smaller one
  // when it is adjusted to fit the width.
  Font effectiveFont() const;

  // One line: the text's own size. More lines: the wrapped size within
  // `size.width` (limited to numberOfLines lines).
  Size sizeThatFits(Size size) const override;
  // Where the text's glyphs show, in the label's own coordinates: the box
  // round them as drawn now (empty for no text or blanks only).
  Rect textGlyphBounds() const;
  void drawRect(Graphics& graphics, const Rect& dirty) override;

 private:
  TextStyle drawnStyle() const;

  std::string text_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  int lines_ = 1;
  LineBreakMode lineBreak_ = LineBreakMode::TruncateTail;
  bool adjustsFontSize_ = false;
  double minimumScaleFactor_ = 0;
};

}  // namespace tavrini::ui
