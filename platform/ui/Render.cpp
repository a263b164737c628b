// Drawing view trees with cairo.
#include "platform/ui/Render.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/DrawnDetail.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"

namespace tavrini::ui {

namespace {

using detail::DrawnAccess;
using detail::pixelBox;

// A redraw of damaged parts under way: where to draw (pixels of the image),
// and what the views damaged now turned out to cover outside it.
struct DamagePass {
  cairo_region_t* region;
  double scale;
  cairo_region_t* beyond;
};

cairo_rectangle_int_t pixelRect(const Rect& r) {
  return {static_cast<int>(r.x()), static_cast<int>(r.y()), static_cast<int>(r.width()),
          static_cast<int>(r.height())};
}

void drawTree(View& view, Graphics& g, DamagePass* pass);

// Puts the region's rectangles (pixels) into the context's path; returns
// their area in pixels.
long addRegionPath(cairo_t* cr, const cairo_region_t* region, double scale) {
  long pixels = 0;
  cairo_new_path(cr);
  for (int i = 0, count = cairo_region_num_rectangles(region); i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    cairo_rectangle(cr, r.x / scale, r.y / scale, r.width / scale, r.height / scale);
    pixels += static_cast<long>(r.width) * r.height;
  }
  return pixels;
}

// Everything of a view in its own coordinates: background, pattern, its own
// drawing, subviews, border. In a redraw of damaged parts a view whose
// drawing cannot reach the damage draws nothing of its own, and its
// subviews too when it clips them.
void drawContent(View& view, Graphics& g, const Rect& b, double alpha, DamagePass* pass) {
  bool own = true;
  Rect ink;
  Rect* outerInk = nullptr;
  if (pass) {
    cairo_matrix_t m;
    cairo_get_matrix(g.cairo(), &m);
    ink = pixelBox(m, b, pass->scale);
    const Rect& before = DrawnAccess::drawn(view).ink;
    const Rect reach = before.isEmpty() ? ink : ink.unionWith(before);
    const cairo_rectangle_int_t r = pixelRect(reach);
    own = cairo_region_contains_rectangle(pass->region, &r) != CAIRO_REGION_OVERLAP_OUT;
    if (!own && view.clipsToBounds()) return;
    if (own) outerInk = g.trackInk(&ink);
  }
  bool layer = alpha < 1;
  if (layer) g.beginTransparencyLayer();
  double radius = view.cornerRadius();
  if (own) {
    g.fillRect(b, view.backgroundColor(), radius);
    if (auto pattern = view.backgroundPattern()) {
      g.save();
      g.clip(b, radius);
      g.tileImage(*pattern, b);
      g.restore();
    }
  }
  g.save();
  if (view.clipsToBounds()) g.clip(b, radius);
  if (own) view.drawRect(g, b);
  // Subviews keep their own account of what they cover.
  Rect* mine = pass && own ? g.trackInk(nullptr) : nullptr;
  // A subview may remove views while drawing (rarely); walk a copy.
  auto children = view.subviews();
  for (auto& child : children) drawTree(*child, g, pass);
  if (pass && own) g.trackInk(mine);
  g.restore();
  if (own) g.strokeRect(b, view.borderColor(), view.borderWidth(), radius);
  if (layer) g.endTransparencyLayer(alpha);
  if (pass && own) {
    g.trackInk(outerInk);
    auto& drawn = DrawnAccess::drawn(view);
    drawn.ink = ink;
    // A view that changed may now reach past the damage it announced.
    if (drawn.fresh) {
      const cairo_rectangle_int_t r = pixelRect(ink);
      cairo_region_union_rectangle(pass->beyond, &r);
    }
  }
}

void drawTree(View& view, Graphics& g, DamagePass* pass) {
  double alpha = view.presentationAlpha();
  if (view.isHidden() || alpha <= 0) return;
  Rect b = view.presentationBounds();
  Point c = view.presentationCenter();
  AffineTransform t = view.presentationTransform();
  g.save();
  g.translate(c.x, c.y);
  if (!t.isIdentity()) g.concat(t);
  g.translate(-b.x() - b.width() / 2, -b.y() - b.height() / 2);
  drawContent(view, g, b, alpha, pass);
  g.restore();
}

// The root's own place: its bounds at the image's origin.
void drawRoot(View& root, Graphics& g, DamagePass* pass) {
  double alpha = root.presentationAlpha();
  if (root.isHidden() || alpha <= 0) return;
  Rect b = root.presentationBounds();
  g.save();
  g.translate(-b.x(), -b.y());
  drawContent(root, g, b, alpha, pass);
  g.restore();
}

// Finds what changed since the last redraw, as pixels of the image, and
// records what is drawn now. `toParent` maps the superview's points to the
// image's points (as drawTree and drawRoot place views).
void collectDamage(View& view, const cairo_matrix_t& toParent, bool isRoot, double parentAlpha,
                   bool parentVisible, bool forced, double scale, cairo_region_t* damage) {
  auto& drawn = DrawnAccess::drawn(view);
  const double alpha = view.presentationAlpha();
  const bool visible = parentVisible && !view.isHidden() && alpha > 0;
  drawn.fresh = false;
  // Not drawn then, not drawn now: nothing below can have shown either.
  if (!visible && !drawn.visible) return;

  const Rect b = view.presentationBounds();
  cairo_matrix_t local, m;
  if (isRoot) {
    cairo_matrix_init_translate(&local, -b.x(), -b.y());
  } else {
    const Point c = view.presentationCenter();
    const AffineTransform t = view.presentationTransform();
    cairo_matrix_t transform, step;
    cairo_matrix_init_translate(&local, -b.x() - b.width() / 2, -b.y() - b.height() / 2);
    cairo_matrix_init(&transform, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_matrix_multiply(&step, &local, &transform);
    cairo_matrix_init_translate(&local, c.x, c.y);
    cairo_matrix_multiply(&local, &step, &local);
  }
  cairo_matrix_multiply(&m, &local, &toParent);
  const double matrix[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
  const double opacity = parentAlpha * alpha;
  const bool clipChanged = drawn.clips != view.clipsToBounds();
  const bool moved = visible != drawn.visible || !std::equal(matrix, matrix + 6, drawn.matrix) ||
                     drawn.bounds != b || drawn.alpha != opacity || clipChanged;
  bool& needsDisplay = DrawnAccess::needsDisplay(view);
  if (needsDisplay || moved || forced) {
    if (drawn.visible && !drawn.ink.isEmpty()) {
      const cairo_rectangle_int_t r = pixelRect(drawn.ink);
      cairo_region_union_rectangle(damage, &r);
    }
    if (visible) {
      const Rect box = pixelBox(m, b, scale);
      const cairo_rectangle_int_t r = pixelRect(box);
      cairo_region_union_rectangle(damage, &r);
      drawn.ink = box;
      drawn.fresh = true;
    }
  }
  Rect& lost = DrawnAccess::lostInk(view);
  if (!lost.isEmpty()) {
    const cairo_rectangle_int_t r = pixelRect(lost);
    cairo_region_union_rectangle(damage, &r);
    lost = Rect();
  }
  needsDisplay = false;
  std::copy(matrix, matrix + 6, drawn.matrix);
  drawn.bounds = b;
  drawn.alpha = opacity;
  drawn.visible = visible;
  drawn.clips = view.clipsToBounds();
  if (!visible) drawn.ink = Rect();
  // Clipping that starts or stops shows or hides subviews' parts anywhere.
  for (auto& child : view.subviews())
    collectDamage(*child, m, false, opacity, visible, forced || clipChanged, scale, damage);
}

// A view that blurs what lies beneath it reads the backdrop all over its
// bounds and a margin around them: when damage touches that, all of it is
// drawn again, or the blur would read parts of the scratch image left from
// earlier redraws (and blur its own last result again).
void widenForBackdrops(View& view, double scale, cairo_region_t* damage) {
  const auto& drawn = DrawnAccess::drawn(view);
  if (!drawn.visible) return;
  const double reach = view.backdropReach();
  if (reach >= 0 && !drawn.ink.isEmpty()) {
    const double margin = std::ceil(reach * scale) + 1;
    const cairo_rectangle_int_t r = pixelRect(drawn.ink.insetBy(-margin, -margin));
    if (cairo_region_contains_rectangle(damage, &r) != CAIRO_REGION_OVERLAP_OUT) {
      cairo_region_union_rectangle(damage, &r);
    }
  }
  for (auto& child : view.subviews()) widenForBackdrops(*child, scale, damage);
}

}  // namespace

void drawViewTree(View& view, Graphics& g) {
  drawTree(view, g, nullptr);
}

void renderView(View& view, cairo_t* cr) {
  view.layoutIfNeeded();
  Graphics g(cr);
  drawRoot(view, g, nullptr);
}

IncrementalRenderer::IncrementalRenderer() = default;
IncrementalRenderer::~IncrementalRenderer() {
  if (scratch_) cairo_surface_destroy(scratch_);
}

long IncrementalRenderer::update(View& root, double scale) {
  root.layoutIfNeeded();
  const Size size = root.presentationBounds().size;
  const bool whole = !image_ || image_->scale() != scale ||
                     image_->pixelWidth() != std::max(1, static_cast<int>(std::ceil(size.width * scale))) ||
                     image_->pixelHeight() != std::max(1, static_cast<int>(std::ceil(size.height * scale)));
  if (whole) {
    image_ = std::make_unique<RenderedImage>(size, scale);
    if (scratch_) cairo_surface_destroy(scratch_);
    scratch_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image_->pixelWidth(), image_->pixelHeight());
    cairo_surface_set_device_scale(scratch_, scale, scale);
  }
  cairo_region_t* damage = cairo_region_create();
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  collectDamage(root, identity, true, 1, true, whole, scale, damage);
  widenForBackdrops(root, scale, damage);
  const cairo_rectangle_int_t all{0, 0, image_->pixelWidth(), image_->pixelHeight()};
  if (whole) cairo_region_union_rectangle(damage, &all);
  cairo_region_intersect_rectangle(damage, &all);

  long pixels = 0;
  cairo_region_t* drawnSoFar = cairo_region_create();
  cairo_t* cr = cairo_create(image_->surface());
  // A view that changed may reach further than its bounds (a tall line of
  // text in a short label); what it reaches is drawn in a further pass.
  for (int round = 0; round < 4 && !cairo_region_is_empty(damage); ++round) {
    // Drawn without a clip into a scratch image, then the damage copied:
    // cairo antialiases a shape a little differently where its edges are cut
    // (by a clip, or by a smaller image), and the kept image must not differ
    // from a whole render. Only the damage of the scratch image is cleared:
    // nothing else of it is ever copied.
    cairo_t* scratchContext = cairo_create(scratch_);
    addRegionPath(scratchContext, damage, scale);
    cairo_clip(scratchContext);
    cairo_set_operator(scratchContext, CAIRO_OPERATOR_CLEAR);
    cairo_paint(scratchContext);
    cairo_reset_clip(scratchContext);
    cairo_set_operator(scratchContext, CAIRO_OPERATOR_OVER);
    DamagePass pass{damage, scale, cairo_region_create()};
    {
      Graphics g(scratchContext);
      drawRoot(root, g, &pass);
    }
    cairo_destroy(scratchContext);
    cairo_save(cr);
    pixels += addRegionPath(cr, damage, scale);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, scratch_, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_region_union(drawnSoFar, damage);
    cairo_region_intersect_rectangle(pass.beyond, &all);
    cairo_region_subtract(pass.beyond, drawnSoFar);
    cairo_region_destroy(damage);
    damage = pass.beyond;
  }
  cairo_destroy(cr);
  cairo_region_destroy(drawnSoFar);
  cairo_region_destroy(damage);
  cairo_surface_flush(image_->surface());
  return pixels;
}

void IncrementalRenderer::paint(cairo_t* cr) const {
  if (!image_) return;
  cairo_save(cr);
  cairo_set_source_surface(cr, image_->surface(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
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
