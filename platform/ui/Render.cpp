// Drawing view trees with cairo.
#include "platform/ui/Render.h"

#include <cairo.h>

#include <cmath>

#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"

namespace tavrini::ui {

namespace {

// Everything of a view in its own coordinates: background, pattern, its own
// drawing, subviews, border.
void drawContent(View& view, Graphics& g, const Rect& b, double alpha) {
  bool layer = alpha < 1;
  if (layer) g.beginTransparencyLayer();
  double radius = view.cornerRadius();
  g.fillRect(b, view.backgroundColor(), radius);
  if (auto pattern = view.backgroundPattern()) {
    g.save();
    g.clip(b, radius);
    g.tileImage(*pattern, b);
    g.restore();
  }
  g.save();
  if (view.clipsToBounds()) g.clip(b, radius);
  view.drawRect(g, b);
  // A subview may remove views while drawing (rarely); walk a copy.
  auto children = view.subviews();
  for (auto& child : children) drawViewTree(*child, g);
  g.restore();
  g.strokeRect(b, view.borderColor(), view.borderWidth(), radius);
  if (layer) g.endTransparencyLayer(alpha);
}

}  // namespace

void drawViewTree(View& view, Graphics& g) {
  double alpha = view.presentationAlpha();
  if (view.isHidden() || alpha <= 0) return;
  Rect b = view.presentationBounds();
  Point c = view.presentationCenter();
  AffineTransform t = view.presentationTransform();
  g.save();
  g.translate(c.x, c.y);
  if (!t.isIdentity()) g.concat(t);
  g.translate(-b.x() - b.width() / 2, -b.y() - b.height() / 2);
  drawContent(view, g, b, alpha);
  g.restore();
}

void renderView(View& view, cairo_t* cr) {
  view.layoutIfNeeded();
  double alpha = view.presentationAlpha();
  if (view.isHidden() || alpha <= 0) return;
  Graphics g(cr);
  Rect b = view.presentationBounds();
  g.save();
  g.translate(-b.x(), -b.y());
  drawContent(view, g, b, alpha);
  g.restore();
}

RenderedImage::RenderedImage(Size size, double scale) : scale_(scale > 0 ? scale : 1) {
  int w = std::max(1, static_cast<int>(std::ceil(size.width * scale_)));
  int h = std::max(1, static_cast<int>(std::ceil(size.height * scale_)));
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_set_device_scale(surface_, scale_, scale_);
}

RenderedImage::~RenderedImage() {
  if (surface_) cairo_surface_destroy(surface_);
}

RenderedImage::RenderedImage(RenderedImage&& other) noexcept
    : surface_(other.surface_), scale_(other.scale_) {
  other.surface_ = nullptr;
}

int RenderedImage::pixelWidth() const {
  return cairo_image_surface_get_width(surface_);
}
int RenderedImage::pixelHeight() const {
  return cairo_image_surface_get_height(surface_);
}

Color RenderedImage::pixelAt(Point p) const {
  int x = static_cast<int>(std::floor(p.x * scale_)), y = static_cast<int>(std::floor(p.y * scale_));
  if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Color::clear();
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  std::uint32_t v = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
  double a = ((v >> 24) & 0xff) / 255.0;
  if (a == 0) return Color::clear();
  // Premultiplied in memory; give the plain colour.
  return {((v >> 16) & 0xff) / 255.0 / a, ((v >> 8) & 0xff) / 255.0 / a, (v & 0xff) / 255.0 / a, a};
}

bool RenderedImage::writePNG(const std::filesystem::path& path) const {
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

RenderedImage renderToImage(View& view, double scale) {
  view.layoutIfNeeded();
  RenderedImage image(view.bounds().size, scale);
  cairo_t* cr = cairo_create(image.surface());
  renderView(view, cr);
  cairo_destroy(cr);
  return image;
}

bool renderToPNG(View& view, const std::filesystem::path& path, double scale) {
  return renderToImage(view, scale).writePNG(path);
}

}  // namespace tavrini::ui
