// Label text: fitting the font to the width, measuring and drawing.
#include "platform/ui/Label.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/ui/FirstHolding.h"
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

void Label::setGlyphInsets(const std::optional<EdgeInsets>& insets) {
  if (insets == glyphInsets_) return;
  glyphInsets_ = insets;
  setNeedsDisplay();
}

std::optional<Rect> Label::ownGlyphArea() const {
  if (!glyphInsets_) return std::nullopt;
  // Without a superview the label stands for it.
  if (!superview()) return bounds().inset(*glyphInsets_);
  return convertRectFromView(superview()->bounds().inset(*glyphInsets_), superview());
}

namespace {

// Measured extents round to 1/1024 point.
constexpr double kSlack = 1.0 / 512;

// The factor by which glyphs that scale towards `anchor` as the font shrinks
// must be scaled to lie within `area` (1 when they lie there already, 0 when
// no size brings them in).
double scaleInto(const Rect& glyphs, Point anchor, const Rect& area) {
  double scale = 1;
  auto limit = [&scale](double anchorAt, double reach, double edge) {
    // `reach` lies beyond `edge`, seen from the anchor.
    const double room = edge - anchorAt, needed = reach - anchorAt;
    scale = std::min(scale, room * needed > 0 ? room / needed : 0.0);
  };
  if (glyphs.maxX() > area.maxX()) limit(anchor.x, glyphs.maxX(), area.maxX());
  if (glyphs.minX() < area.minX()) limit(anchor.x, glyphs.minX(), area.minX());
  if (glyphs.maxY() > area.maxY()) limit(anchor.y, glyphs.maxY(), area.maxY());
  if (glyphs.minY() < area.minY()) limit(anchor.y, glyphs.minY(), area.minY());
  return scale;
}

}  // namespace

bool Label::fitsIn(const Font& font, const std::optional<Rect>& area) const {
  if (font.sizeOfText(text_).width > bounds().width()) return false;
  if (!area) return true;
  const Rect glyphs = Graphics::unclippedGlyphBounds(text_, font, bounds(), drawnStyle());
  return glyphs.isEmpty() || area->insetBy(-kSlack, -kSlack).containsRect(glyphs);
}

double Label::scaleToFit(const Font& font, const std::optional<Rect>& area) const {
  // The width scales with the size, and the glyphs scale towards the point
  // where the line is placed (its middle, at the side it is aligned to).
  const Rect b = bounds();
  double scale = 1;
  const double width = font.sizeOfText(text_).width;
  if (width > b.width() && width > 0) scale = b.width() / width;
  if (area) {
    const TextStyle style = drawnStyle();
    const Rect glyphs = Graphics::unclippedGlyphBounds(text_, font, b, style);
    const double anchorX = style.alignment == TextAlignment::Center  ? b.midX()
                           : style.alignment == TextAlignment::Right ? b.maxX()
                                                                     : b.minX();
    if (!glyphs.isEmpty()) scale = std::min(scale, scaleInto(glyphs, {anchorX, b.midY()}, *area));
  }
  return scale;
}

std::vector<double> Label::fitSizes(const std::optional<Rect>& area) const {
  // With hinting off the measures scale with the size, but only nearly:
  // sizes are whole Pango units and glyph extents round, so a text scaled to
  // exactly fit can come out a hair too big, and the drawing then cuts it.
  // The sizes tried run from a first guess at the label's own size down in
  // steps of 0.1 pt to the smallest allowed, each one by a subtraction from
  // the one before, so that a size is the same number however it is reached.
  constexpr double kStep = 0.1;
  const double smallest = std::max(1.0, font_.pointSize() * minimumScaleFactor_);
  std::vector<double> sizes{std::max(smallest, font_.pointSize() * scaleToFit(font_, area))};
  while (sizes.back() > smallest) sizes.push_back(std::max(smallest, sizes.back() - kStep));
  return sizes;
}

Font Label::effectiveFont() const {
  if (!adjustsFontSize_ || lines_ != 1 || text_.empty()) return font_;
  const std::optional<Rect> area = ownGlyphArea();
  const Fitted asked{text_, font_, bounds(), area, alignment_, lineBreak_, minimumScaleFactor_, font_};
  if (fitted_ && fitted_->sameQuestion(asked)) return fitted_->font;
  fitted_ = asked;
  if (fitsIn(font_, area)) return font_;
  // The largest size tried that fits, else the smallest: what stepping down
  // through every size until one fits would give, found with a few tries.
  // The second guess comes from the measures at the first, where a text too
  // wide for the label is no longer cut short.
  const std::vector<double> sizes = fitSizes(area);
  const std::size_t last = sizes.size() - 1;
  std::size_t chosen = 0;
  if (last > 0 && !fitsIn(font_.withSize(sizes[0]), area)) {
    const double guess = sizes[0] * scaleToFit(font_.withSize(sizes[0]), area);
    const std::size_t guessed = static_cast<std::size_t>(
        std::lower_bound(sizes.begin(), sizes.end(), guess, std::greater<>()) - sizes.begin());
    chosen =
        firstHolding(0, last, guessed, [&](std::size_t i) { return fitsIn(font_.withSize(sizes[i]), area); });
  }
  fitted_->font = font_.withSize(sizes[chosen]);
  return fitted_->font;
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

Rect Label::unclippedGlyphBounds() const {
  return Graphics::unclippedGlyphBounds(text_, effectiveFont(), bounds(), drawnStyle());
}

void Label::drawRect(Graphics& g, const Rect&) {
  if (text_.empty()) return;
  g.drawText(text_, effectiveFont(), textColor_, bounds(), drawnStyle());
}

}  // namespace tavrini::ui
