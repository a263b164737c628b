// Drawing primitives over cairo and Pango.
#include "platform/ui/Graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/DrawnDetail.h"
#include "platform/ui/TextLayout.h"

namespace tavrini::ui {

namespace {
void setColor(cairo_t* cr, const Color& c) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}
}  // namespace

void Graphics::save() {
  cairo_save(cr_);
}
void Graphics::restore() {
  cairo_restore(cr_);
}
void Graphics::translate(double dx, double dy) {
  cairo_translate(cr_, dx, dy);
}

void Graphics::concat(const AffineTransform& t) {
  cairo_matrix_t m;
  // cairo's argument order is xx, yx, xy, yy, x0, y0, which matches x' = a·x + c·y + tx;
  // cairo_transform applies it to coordinates before the current matrix.
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr_, &m);
}

void Graphics::roundedRectPath(const Rect& r, double radius) {
  cairo_new_path(cr_);
  // Clamped to half the shorter side: a 20×10 rectangle asked for radius 8 gets 5, giving fully
  // round ends.
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  if (radius <= 0) {
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    return;
  }
  double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  // Quarter arcs run clockwise from the top-right in cairo's downward y; each arc is joined to the
  // previous one by a straight edge, and close_path draws the top edge.
  cairo_arc(cr_, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr_, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
  cairo_arc(cr_, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr_, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void Graphics::addInk(const Rect& rect, double outset) {
  if (!ink_) return;
  cairo_matrix_t toPoints;
  cairo_get_matrix(cr_, &toPoints);
  // The matrix leaves out the target's own scale (the same both ways here).
  double sx = 1, sy = 1;
  // For example, a device scale of 2 doubles the pixel extent of each point rectangle.
  cairo_surface_get_device_scale(cairo_get_target(cr_), &sx, &sy);
  const Rect device = detail::pixelBox(toPoints, rect.insetBy(-outset, -outset), sx);
  *ink_ = ink_->isEmpty() ? device : ink_->unionWith(device);
}

void Graphics::clip(const Rect& rect, double cornerRadius) {
  roundedRectPath(rect, cornerRadius);
  cairo_clip(cr_);
}

void Graphics::fillRect(const Rect& rect, const Color& color, double cornerRadius) {
  // A clear colour or an empty rectangle draws nothing and adds no ink.
  if (color.isClear() || rect.isEmpty()) return;
  addInk(rect);
  setColor(cr_, color);
  roundedRectPath(rect, cornerRadius);
  cairo_fill(cr_);
}

void Graphics::strokeRect(const Rect& rect, const Color& color, double lineWidth, double cornerRadius) {
  if (color.isClear() || lineWidth <= 0 || rect.isEmpty()) return;
  addInk(rect);
  setColor(cr_, color);
  cairo_set_line_width(cr_, lineWidth);
  // cairo strokes centred on the path, so insetting by half the width keeps the line inside; a
  // 2-wide border with corner radius 10 uses radius 9, so its outer edge stays at 10.
  roundedRectPath(rect.insetBy(lineWidth / 2, lineWidth / 2), std::max(0.0, cornerRadius - lineWidth / 2));
  cairo_stroke(cr_);
}

void Graphics::strokeLine(Point from, Point to, const Color& color, double lineWidth) {
  // The ink box is grown by the whole line width on each side: (0,5) to (10,5) at width 2 gives
  // (-2, 3, 14, 4).
  addInk({std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x), std::abs(to.y - from.y)},
         lineWidth);
  setColor(cr_, color);
  cairo_set_line_width(cr_, lineWidth);
  cairo_new_path(cr_);
  cairo_move_to(cr_, from.x, from.y);
  cairo_line_to(cr_, to.x, to.y);
  cairo_stroke(cr_);
}

void Graphics::drawImage(const Image& image, const Rect& rect, double alpha) {
  Size size = image.size();
  if (rect.isEmpty() || size.width <= 0 || size.height <= 0) return;
  addInk(rect);
  cairo_save(cr_);
  cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_clip(cr_);
  cairo_translate(cr_, rect.x(), rect.y());

  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  double sx = 1, sy = 1;
  if (cairo_surface_t* target = cairo_get_target(cr_)) cairo_surface_get_device_scale(target, &sx, &sy);
  // Device pixels covered: a 40-point-wide rectangle at matrix scale 1 and device scale 2 spans 80
  // pixels.
  double pixelsWide = rect.width() * m.xx * sx, pixelsHigh = rect.height() * m.yy * sy;
  int pixelWidth = cairo_image_surface_get_width(image.surface());
  int pixelHeight = cairo_image_surface_get_height(image.surface());
  bool axisAligned = m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0;
  int w = static_cast<int>(std::lround(pixelsWide)), h = static_cast<int>(std::lround(pixelsHigh));
  // The pre-scaled copy is used only for an unrotated, unflipped draw of at most 4096 pixels a
  // side whose size differs from the bitmap; otherwise cairo filters the bitmap itself.
  if (axisAligned && w > 0 && h > 0 && w <= 4096 && h <= 4096 && (w != pixelWidth || h != pixelHeight)) {
    // Resampled once at the size it is shown, then drawn pixel for pixel.
    cairo_scale(cr_, rect.width() / w, rect.height() / h);
    cairo_set_source_surface(cr_, image.scaledSurface(w, h), 0, 0);
  } else {
    // Example: a size width of 20, scale 2 and a 40-point rectangle give 40 / 20 / 2 = 1 unit per
    // bitmap pixel.
    cairo_scale(cr_, rect.width() / size.width / image.scale(), rect.height() / size.height / image.scale());
    cairo_set_source_surface(cr_, image.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  }
  // Pad so that scaled edges do not fade into transparency.
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  if (alpha >= 1) {
    cairo_paint(cr_);
  } else {
    cairo_paint_with_alpha(cr_, alpha);
  }
  cairo_restore(cr_);
}

void Graphics::tileImage(const Image& image, const Rect& rect) {
  if (rect.isEmpty()) return;
  addInk(rect);
  cairo_save(cr_);
  cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_clip(cr_);
  cairo_translate(cr_, rect.x(), rect.y());
  // Dividing by the image scale makes each bitmap pixel span 1/scale units, and the translate
  // above anchors the repeat at the rectangle's origin.
  cairo_scale(cr_, 1 / image.scale(), 1 / image.scale());
  cairo_set_source_surface(cr_, image.surface(), 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_REPEAT);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

namespace {

// Where a text is drawn within a rectangle: the layout's origin, and the clip
// (the rectangle's width, and the height of the lines allowed, centred
// vertically in the rectangle).
struct TextPlacement {
  Point origin;
  Rect clip;
};

TextPlacement placeText(PangoLayout* l, const Rect& rect, const TextStyle& style) {
  double height = detail::layoutSize(l).height;
  // Lines beyond the allowed number are not drawn.
  if (style.lines > 0 && pango_layout_get_line_count(l) > style.lines) {
    PangoLayoutIter* iter = pango_layout_get_iter(l);
    for (int i = 1; i < style.lines; ++i) pango_layout_iter_next_line(iter);
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    pango_layout_iter_free(iter);
    height = static_cast<double>(y1) / PANGO_SCALE;
  }
  // When the text is taller than the rectangle, y lands above rect.y(), and the text overflows
  // equally above and below.
  double y = rect.y() + (rect.height() - height) / 2;
  double x = rect.x();
  // A layout without a width has nothing for Pango to align within, so the offset comes from the
  // rectangle: 40-wide text centred in 100 moves right by 30.
  if (pango_layout_get_width(l) < 0) {
    // Unbounded single line: place it by the alignment ourselves.
    double width = detail::layoutSize(l).width;
    if (style.alignment == TextAlignment::Center) x += (rect.width() - width) / 2;
    if (style.alignment == TextAlignment::Right) x += rect.width() - width;
  }
  // Clipped to the rectangle's width and to the lines allowed, not to its
  // height: a line taller than a short label still shows whole, as it does
  // on the phone.
  return {{x, y}, {rect.x(), y, rect.width(), height}};
}

}  // namespace

void Graphics::drawText(const std::string& text, const Font& font, const Color& color, const Rect& rect,
                        const TextStyle& style) {
  // Zero height is not rejected, because text may show taller than its rectangle.
  if (text.empty() || color.isClear() || rect.width() <= 0) return;
  auto layout = detail::makeLayout(text, font, rect.width(), style);
  const TextPlacement at = placeText(layout.get(), rect, style);
  cairo_save(cr_);
  // The ink recorded is the clip box, the most that can show, rather than the glyphs themselves.
  addInk(at.clip);
  cairo_rectangle(cr_, at.clip.x(), at.clip.y(), at.clip.width(), at.clip.height());
  cairo_clip(cr_);
  setColor(cr_, color);
  cairo_move_to(cr_, at.origin.x, at.origin.y);
  pango_cairo_show_layout(cr_, layout.get());
  cairo_restore(cr_);
}

namespace {

// The glyphs' box as drawn (before the clip) and the clip.
struct TextInk {
  Rect glyphs;
  Rect clip;
};

TextInk inkOf(const std::string& text, const Font& font, const Rect& rect, const TextStyle& style) {
  if (text.empty() || rect.width() <= 0) return {};
  auto layout = detail::makeLayout(text, font, rect.width(), style);
  const TextPlacement at = placeText(layout.get(), rect, style);
  PangoRectangle ink;
  // The first rectangle is the ink extents, the glyphs' marks, measured from the layout's origin,
  // hence the offset by at.origin.
  pango_layout_get_extents(layout.get(), &ink, nullptr);
  if (ink.width <= 0 || ink.height <= 0) return {};  // blanks only
  return {Rect(at.origin.x + static_cast<double>(ink.x) / PANGO_SCALE,
               at.origin.y + static_cast<double>(ink.y) / PANGO_SCALE,
               static_cast<double>(ink.width) / PANGO_SCALE, static_cast<double>(ink.height) / PANGO_SCALE),
          at.clip};
}

}  // namespace

Rect Graphics::textGlyphBounds(const std::string& text, const Font& font, const Rect& rect,
                               const TextStyle& style) {
  const TextInk ink = inkOf(text, font, rect, style);
  return ink.glyphs.isEmpty() ? Rect() : ink.glyphs.intersection(ink.clip);
}

Rect Graphics::unclippedGlyphBounds(const std::string& text, const Font& font, const Rect& rect,
                                    const TextStyle& style) {
  return inkOf(text, font, rect, style).glyphs;
}

void Graphics::beginTransparencyLayer() {
  // Drawing goes to an intermediate group until endTransparencyLayer pops it, so the two calls
  // must pair.
  cairo_push_group(cr_);
}

void Graphics::endTransparencyLayer(double alpha) {
  cairo_pop_group_to_source(cr_);
  // The group is composited once, so overlapping shapes inside it do not darken each other; alpha
  // is clamped to 0..1.
  cairo_paint_with_alpha(cr_, std::clamp(alpha, 0.0, 1.0));
}

}  // namespace tavrini::ui
