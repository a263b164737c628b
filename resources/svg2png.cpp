// tavrini-svg2png: turns the keyboard's SVG images into the bundle's PNGs,
// each at 1x ("name.png") and 2x ("name@2x.png").
//
//   tavrini-svg2png OUTPUT_FOLDER IMAGE.svg...
//
// The size in points is the SVG's own width and height.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Draws the whole document into a new ARGB image whose size is the point size times `scale`, each
// side rounded up, so a 24.5-point-wide image is 25 pixels at 1x and 49 at 2x. The viewport is
// that pixel size, so librsvg scales the document to fill it. Failures are reported here and give
// false; the context and surface are freed on every path.
bool render(RsvgHandle* handle, double width, double height, double scale, const std::string& path) {
  int w = static_cast<int>(std::ceil(width * scale)), h = static_cast<int>(std::ceil(height * scale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
  GError* error = nullptr;
  bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
  // Nothing is written after a failed draw. The GError belongs to this caller, so it is freed
  // here.
  if (!ok) {
    std::fprintf(stderr, "tavrini-svg2png: %s: %s\n", path.c_str(), error ? error->message : "cannot draw");
    if (error) g_error_free(error);
  }
  cairo_destroy(cr);
  if (ok && cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "tavrini-svg2png: cannot write %s\n", path.c_str());
    ok = false;
  }
  cairo_surface_destroy(surface);
  return ok;
}

// Loads one SVG and takes its intrinsic size in pixels as the size in points. The 2x file is drawn
// only if the 1x file succeeded, because the two renders are joined by &&. The handle is released
// on every path once it exists.
bool convert(const std::filesystem::path& svg, const std::filesystem::path& folder) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(svg.c_str(), &error);
  if (!handle) {
    std::fprintf(stderr, "tavrini-svg2png: %s: %s\n", svg.c_str(), error ? error->message : "cannot read");
    if (error) g_error_free(error);
    return false;
  }
  double width = 0, height = 0;
  // A size that does not resolve to pixels, or is zero, is refused, and the `ok &&` below then
  // skips both renders.
  bool ok = rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 && height > 0;
  if (!ok) std::fprintf(stderr, "tavrini-svg2png: %s: needs a width and a height\n", svg.c_str());
  std::string stem = svg.stem().string();
  ok = ok && render(handle, width, height, 1, (folder / (stem + ".png")).string()) &&
       render(handle, width, height, 2, (folder / (stem + "@2x.png")).string());
  g_object_unref(handle);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tavrini-svg2png OUTPUT_FOLDER IMAGE.svg...\n");
    return 2;
  }
  std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "tavrini-svg2png: cannot create %s\n", folder.c_str());
    return 1;
  }
  int failures = 0;
  // Every SVG is tried even after one fails; the exit status is 1 if any failed.
  for (int i = 2; i < argc; ++i) failures += !convert(argv[i], folder);
  return failures ? 1 : 0;
}
