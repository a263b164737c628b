// A label: text in one font and colour, placed by alignment, line count and
// line-break mode, centred vertically in its bounds.
//
// With `adjustsFontSizeToFitWidth`, a one-line label whose text is wider
// than its bounds draws it in a smaller font, scaled down to fit but not
// below `minimumScaleFactor` of the font's size (no limit when 0). Given
// glyph insets, it also shrinks until its glyphs as drawn lie inside the
// glyph area, its superview's bounds less those insets, in both directions:
// how keys, grid cells and list rows keep every text inside them with a
// margin, whatever its length or shape.
// Labels take no touches by default: a touch passes to the view beneath.
#pragma once

#include <optional>
#include <string>
#include <vector>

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
  // Where the glyphs may show: the superview's bounds less these insets (a
  // key's face and a margin, a cell's border and a margin), so that it holds
  // wherever the label's frame is put later and as the superview is
  // resized; none by default.
  const std::optional<EdgeInsets>& glyphInsets() const { return glyphInsets_; }
  void setGlyphInsets(const std::optional<EdgeInsets>& insets);

  // The font the text is drawn in now: the label's font, or a smaller one
  // when it is adjusted to fit the width and the glyph area.
  Font effectiveFont() const;

  // One line: the text's own size. More lines: the wrapped size within
  // `size.width` (limited to numberOfLines lines).
  Size sizeThatFits(Size size) const override;
  // Where the text's glyphs show, in the label's own coordinates: the box
  // round them as drawn now (empty for no text or blanks only).
  Rect textGlyphBounds() const;
  // The same before the label's clip: a text cut at the label's sides shows
  // here as reaching past them.
  Rect unclippedGlyphBounds() const;
  void drawRect(Graphics& graphics, const Rect& dirty) override;

 protected:
  // effectiveFont's fit is the largest of fitSizes(ownGlyphArea()) that
  // fitsIn, or the smallest when none does, found with a few tries.

  // The glyph area in the label's own coordinates.
  std::optional<Rect> ownGlyphArea() const;
  // Whether the text in `font` stays within the width and the glyph area.
  bool fitsIn(const Font& font, const std::optional<Rect>& area) const;
  // The sizes a fit chooses from, largest first.
  std::vector<double> fitSizes(const std::optional<Rect>& area) const;

 private:
  TextStyle drawnStyle() const;
  // By how much `font` would have to shrink for the text to fit, from its
  // measures in that font (1 when it fits already).
  double scaleToFit(const Font& font, const std::optional<Rect>& area) const;

  std::string text_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  int lines_ = 1;
  LineBreakMode lineBreak_ = LineBreakMode::TruncateTail;
  bool adjustsFontSize_ = false;
  double minimumScaleFactor_ = 0;
  std::optional<EdgeInsets> glyphInsets_;

  // The last font fitted and what it was fitted to: labels are drawn and
  // measured again and again with nothing changed, and a fit with a glyph
  // area lays the text out a few times.
  struct Fitted {
    std::string text;
    Font asked;
    Rect bounds;
    std::optional<Rect> area;
    TextAlignment alignment;
    LineBreakMode lineBreak;
    double minimumScaleFactor;
    Font font;
    bool sameQuestion(const Fitted& other) const {
      return text == other.text && asked == other.asked && bounds == other.bounds && area == other.area &&
             alignment == other.alignment && lineBreak == other.lineBreak &&
             minimumScaleFactor == other.minimumScaleFactor;
    }
  };
  mutable std::optional<Fitted> fitted_;
};

}  // namespace tavrini::ui
