// Label text: fitting the font to the width, measuring and drawing.
#include "platform/ui/Label.h"

#include <algorithm>

#include "platform/ui/Graphics.h"
#include "platform/ui/TextLayout.h"

namespace tavrini::ui {

Label::Label(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

void Label::setText(const std::string& text) {
  text_ = text;
  setNeedsDisplay();
}

void Label::setFont(const Font& font) {
  font_ = font;
  setNeedsDisplay();
}

void Label::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
  lines_ = std::max(0, lines);
  setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
  lineBreak_ = mode;
  setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool value) {
  adjustsFontSize_ = value;
  setNeedsDisplay();
}

void Label::setMinimumScaleFactor(double factor) {
  minimumScaleFactor_ = std::clamp(factor, 0.0, 1.0);
  setNeedsDisplay();
}

Font Label::effectiveFont() const {
  if (!adjustsFontSize_ || lines_ != 1 || text_.empty()) return font_;
  const double available = bounds().width();
  const double width = font_.sizeOfText(text_).width;
  if (width <= available || width <= 0) return font_;
  const double smallest = std::max(1.0, font_.pointSize() * minimumScaleFactor_);
  // With hinting off the width scales with the size, but only nearly: sizes
  // are whole Pango units and glyph extents round, so a text scaled to exactly
  // the width can come out a hair wider, and the drawing then cuts it. The
  // scaled text is measured again and stepped down until it fits.
  constexpr double kStep = 0.1;
  double size = std::max(smallest, font_.pointSize() * available / width);
  Font font = font_.withSize(size);
  while (size > smallest && font.sizeOfText(text_).width > available) {
    size = std::max(smallest, size - kStep);
    font = font_.withSize(size);
  }
  return font;
}

Size Label::sizeThatFits(Size size) const {
  if (text_.empty()) return {0, 0};
  if (lines_ == 1) return font_.sizeOfText(text_);
  double width = size.width > 0 ? size.width : 1e6;
  TextStyle style{alignment_, LineBreakMode::WordWrap, lines_};
  auto layout = detail::makeLayout(text_, font_, width, style);
  Size measured = detail::layoutSize(layout.get());
  if (lines_ > 0 && pango_layout_get_line_count(layout.get()) > lines_) {
    PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
    for (int i = 1; i < lines_; ++i) pango_layout_iter_next_line(iter);
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    pango_layout_iter_free(iter);
    measured.height = static_cast<double>(y1) / PANGO_SCALE;
  }
  return measured;
}

TextStyle Label::drawnStyle() const {
  TextAlignment alignment = alignment_ == TextAlignment::Natural ? TextAlignment::Left : alignment_;
  return TextStyle{alignment, lineBreak_, lines_};
}

Rect Label::textGlyphBounds() const {
  return Graphics::textGlyphBounds(text_, effectiveFont(), bounds(), drawnStyle());
}

void Label::drawRect(Graphics& g, const Rect&) {
  if (text_.empty()) return;
  g.drawText(text_, effectiveFont(), textColor_, bounds(), drawnStyle());
}

}  // namespace tavrini::ui
