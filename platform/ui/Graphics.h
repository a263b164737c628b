// The one narrow draw layer: everything a view draws goes through these calls
// onto a cairo context whose user unit is one point.
#pragma once

#include <string>
#include <utility>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

typedef struct _cairo cairo_t;

namespace tavrini::ui {

class Graphics {
 public:
  // Borrows `cr`; its user unit must be one point.
  explicit Graphics(cairo_t* cr) : cr_(cr) {}

  cairo_t* cairo() const { return cr_; }

  void save();
  void restore();
  void translate(double dx, double dy);
  void concat(const AffineTransform& transform);
  // Narrows drawing to the rectangle, with rounded corners when radius > 0.
  void clip(const Rect& rect, double cornerRadius = 0);

  void fillRect(const Rect& rect, const Color& color, double cornerRadius = 0);
  // A border drawn inside the rectangle's edge.
  void strokeRect(const Rect& rect, const Color& color, double lineWidth, double cornerRadius = 0);
  void strokeLine(Point from, Point to, const Color& color, double lineWidth);
  // The image scaled to fill the rectangle, with optional transparency.
  void drawImage(const Image& image, const Rect& rect, double alpha = 1);
  // The image repeated at its own size from the rectangle's origin.
  void tileImage(const Image& image, const Rect& rect);
  // Text laid out within the rectangle's width and centred vertically in it;
  // it is clipped at the sides and after the allowed number of lines.
  void drawText(const std::string& text, const Font& font, const Color& color, const Rect& rect,
                const TextStyle& style);
  // The box round the glyphs that drawText would mark with the same
  // arguments: what a reader sees of the text, tighter than its line box
  // (no leading, no side bearings); empty when the text shows nothing.
  static Rect textGlyphBounds(const std::string& text, const Font& font, const Rect& rect,
                              const TextStyle& style);
  // The same box before the clip: where the glyphs would reach, so that a
  // text cut at its rectangle's sides shows as reaching past them.
  static Rect unclippedGlyphBounds(const std::string& text, const Font& font, const Rect& rect,
                                   const TextStyle& style);

  // Everything drawn between these two calls is blended as one at `alpha`.
  void beginTransparencyLayer();
  void endTransparencyLayer(double alpha);

  // While `sink` is set, every drawing call adds to it the part of the
  // target (in device pixels) that it may touch; redraws of damaged parts
  // learn from it how far a view's drawing reaches. Returns the former sink.
  Rect* trackInk(Rect* sink) {
    std::swap(sink, ink_);
    return sink;
  }

 private:
  void roundedRectPath(const Rect& rect, double radius);
  void addInk(const Rect& rect, double outset = 0);

  cairo_t* cr_;
  Rect* ink_ = nullptr;
};

}  // namespace tavrini::ui
