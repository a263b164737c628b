// Images: PNG files from the bundle folder, loaded by name and kept for reuse.
//
// `Image::named("earth.png")` prefers "earth@2x.png" and falls back to
// "earth.png"; the image's size is in points either way. A name that the
// bundle does not have yields no image (nullptr), never an error: a view
// given no image simply draws none.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace tavrini::ui {

class Image {
 public:
  // The image of that name from the bundle folder, or nullptr.
  static std::shared_ptr<Image> named(const std::string& name);
  // A PNG file at `scale` pixels per point, or nullptr when it cannot be read.
  static std::shared_ptr<Image> fromFile(const std::filesystem::path& path, double scale = 1);
  // An image of one colour, for backgrounds drawn in code.
  static std::shared_ptr<Image> filled(Size size, const Color& color, double scale = 2);

  // Where named images are looked up: $TAVRINI_BUNDLE when set, else the
  // build's bundle folder, unless a program or test sets another.
  static void setBundleFolder(const std::filesystem::path& folder);
  static std::filesystem::path bundleFolder();
  // The folder used when none was set: $TAVRINI_BUNDLE, else the build's.
  static std::filesystem::path defaultBundleFolder();
  // Forgets the images loaded by name (after the bundle folder changed).
  static void clearCache();

  // Takes over a reference to `surface`.
  Image(cairo_surface_t* surface, double scale, std::string name = {});
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  Size size() const { return size_; }
  double scale() const { return scale_; }
  const std::string& name() const { return name_; }
  cairo_surface_t* surface() const { return surface_; }
  // The image resampled to `width` x `height` pixels with a good filter,
  // made once and kept (a few sizes per image): drawing a scaled image
  // every frame would resample it every frame.
  cairo_surface_t* scaledSurface(int width, int height) const;

 private:
  cairo_surface_t* surface_;
  double scale_;
  Size size_;
  std::string name_;
  struct Scaled {
    int width;
    int height;
    cairo_surface_t* surface;
  };
  mutable std::vector<Scaled> scaled_;
};

}  // namespace tavrini::ui
