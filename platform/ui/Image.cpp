// Loading PNG images from the bundle folder by name.
#include "platform/ui/Image.h"

#include <cairo.h>

#include <cstdlib>
#include <map>

namespace tavrini::ui {

namespace {

// Process-wide image state. `folderSet` tells an explicitly set folder apart from none set, so a
// deliberately set empty path is kept rather than replaced by the default. `byName` holds shared
// pointers, so every image loaded by name stays alive until clearCache, even when no view uses it.
struct Store {
  std::filesystem::path folder;
  bool folderSet = false;
  std::map<std::string, std::shared_ptr<Image>> byName;
};

// A function-local static, built on first use by any Image function.
Store& store() {
  static Store s;
  return s;
}

}  // namespace

void Image::setBundleFolder(const std::filesystem::path& folder) {
  store().folder = folder;
  store().folderSet = true;
  // The cached images came from the old folder, so they are dropped before the next lookup.
  clearCache();
}

std::filesystem::path Image::bundleFolder() {
  Store& s = store();
  return s.folderSet ? s.folder : defaultBundleFolder();
}

std::filesystem::path Image::defaultBundleFolder() {
  // An empty variable counts as unset.
  if (const char* env = std::getenv("TAVRINI_BUNDLE"); env && *env) return env;
#ifdef TAVRINI_DEFAULT_BUNDLE_DIR
  return TAVRINI_DEFAULT_BUNDLE_DIR;
#else
  // With neither, `folder / name` in named is just the bare name, resolved against the current
  // directory.
  return {};
#endif
}

void Image::clearCache() {
  store().byName.clear();
}

std::shared_ptr<Image> Image::named(const std::string& name) {
  // Only plain file names are looked up; an empty name or one with a slash yields nullptr and is
  // never cached.
  if (name.empty() || name.find('/') != std::string::npos) return nullptr;
  Store& s = store();
  // A hit returns the same shared Image. A miss is not cached, so a missing file is searched for
  // again on every call.
  if (auto it = s.byName.find(name); it != s.byName.end()) return it->second;

  std::filesystem::path folder = bundleFolder();
  std::string stem = name, extension = ".png";
  if (auto dot = name.rfind('.'); dot != std::string::npos) {
    stem = name.substr(0, dot);
    extension = name.substr(dot);
  }
  std::shared_ptr<Image> image = fromFile(folder / (stem + "@2x" + extension), 2);
  if (!image) image = fromFile(folder / name, 1);
  if (image) {
    image->name_ = name;
    s.byName[name] = image;
  }
  return image;
}

std::shared_ptr<Image> Image::fromFile(const std::filesystem::path& path, double scale) {
  std::error_code error;
  // The error_code overload returns false instead of throwing, for a missing file as for an
  // unreadable one.
  if (!std::filesystem::is_regular_file(path, error)) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  // Cairo reports a failed load as an error surface rather than null, so its status is checked and
  // the surface released.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return std::make_shared<Image>(surface, scale, path.filename().string());
}

std::shared_ptr<Image> Image::filled(Size size, const Color& color, double scale) {
  // Pixels are rounded and never below 1. For example, a width of 10.3 pt at scale 2 gives 20.6 +
  // 0.5, which is 21 px, so size() later reports 10.5 pt.
  int w = std::max(1, static_cast<int>(size.width * scale + 0.5));
  int h = std::max(1, static_cast<int>(size.height * scale + 0.5));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  cairo_paint(cr);
  cairo_destroy(cr);
  return std::make_shared<Image>(surface, scale);
}

Image::Image(cairo_surface_t* surface, double scale, std::string name)
    : surface_(surface), scale_(scale > 0 ? scale : 1), name_(std::move(name)) {
  size_ = {cairo_image_surface_get_width(surface_) / scale_,
           cairo_image_surface_get_height(surface_) / scale_};
}

Image::~Image() {
  for (auto& s : scaled_) cairo_surface_destroy(s.surface);
  cairo_surface_destroy(surface_);
}

// Keeps up to six resampled sizes, found by linear search. When full, the one made first is
// evicted, whether or not it was used lately. The returned surface belongs to the Image and is
// destroyed on eviction or with the Image.
cairo_surface_t* Image::scaledSurface(int width, int height) const {
  for (auto& s : scaled_) {
    if (s.width == width && s.height == height) return s.surface;
  }
  constexpr std::size_t kKept = 6;
  if (scaled_.size() >= kKept) {
    cairo_surface_destroy(scaled_.front().surface);
    scaled_.erase(scaled_.begin());
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  // Maps source pixels onto the target size: 100 px drawn into 50 px scales by 0.5.
  cairo_scale(cr, static_cast<double>(width) / cairo_image_surface_get_width(surface_),
              static_cast<double>(height) / cairo_image_surface_get_height(surface_));
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // PAD repeats the edge pixels outward, so the filter does not blend the borders with transparent
  // black.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_destroy(cr);
  scaled_.push_back({width, height, surface});
  return surface;
}

}  // namespace tavrini::ui
