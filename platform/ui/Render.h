// Drawing a view tree: into any cairo context (the desktop window), or into
// an image at a scale (2 by default) for PNG files and pixel checks in tests.
//
// Each call runs the layout pass first. The tree shows what is on screen
// now, so running animations draw at their in-between values.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace tavrini::ui {

class View;
class Graphics;

// Draws `view` and its subviews with the view's bounds at the context's
// origin; the context's user unit must be one point.
void renderView(View& view, cairo_t* cr);
// Draws one view (a subview's place, transform and alpha included) and its
// subviews; the context is in its superview's coordinates.
void drawViewTree(View& view, Graphics& graphics);

// A rendered image in memory.
class RenderedImage {
 public:
  RenderedImage(Size size, double scale);
  ~RenderedImage();
  RenderedImage(RenderedImage&& other) noexcept;
  RenderedImage(const RenderedImage&) = delete;
  RenderedImage& operator=(const RenderedImage&) = delete;

  int pixelWidth() const;
  int pixelHeight() const;
  double scale() const { return scale_; }
  // The pixel under a point (in points); transparent outside the image.
  Color pixelAt(Point point) const;
  // False when the file cannot be written.
  bool writePNG(const std::filesystem::path& path) const;
  cairo_surface_t* surface() const { return surface_; }

 private:
  cairo_surface_t* surface_;
  double scale_;
};

// Redraws of a view tree into an image kept from one redraw to the next:
// only what changed since is drawn again (views whose look, place, size,
// visibility or opacity changed, what removed views had covered, running
// animations), and every other pixel stays as it was. After each update the
// image holds what renderToImage would draw at that moment.
class IncrementalRenderer {
 public:
  IncrementalRenderer();
  ~IncrementalRenderer();
  IncrementalRenderer(const IncrementalRenderer&) = delete;
  IncrementalRenderer& operator=(const IncrementalRenderer&) = delete;

  // Brings the image of `root` up to date, runs the layout pass first; a new
  // size or scale draws it whole. Returns the number of pixels drawn again.
  long update(View& root, double scale);
  // Null before the first update.
  const RenderedImage* image() const { return image_.get(); }
  // Paints the image at the origin of `cr`, whose user unit is one point.
  void paint(cairo_t* cr) const;

 private:
  std::unique_ptr<RenderedImage> image_;
  // Where damaged parts are drawn before they are copied into the image.
  cairo_surface_t* scratch_ = nullptr;
};

RenderedImage renderToImage(View& view, double scale = 2);
// Renders and writes a PNG; false when the file cannot be written.
bool renderToPNG(View& view, const std::filesystem::path& path, double scale = 2);

}  // namespace tavrini::ui
