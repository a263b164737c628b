// The blur of a translucent panel's backdrop: sampled from the drawing's
// target, blurred in memory, painted back under the panel.
#include "platform/ui/Blur.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/ui/Graphics.h"

namespace tavrini::ui {

namespace {

// Radii of three box blurs whose sequence comes closest to a Gaussian of
// deviation `sigma`: boxes of two odd widths, the narrower ones first.
std::array<int, 3> boxRadii(double sigma) {
  constexpr int kPasses = 3;
  const double variance = sigma * sigma;
  int lower = static_cast<int>(std::floor(std::sqrt(12 * variance / kPasses + 1)));
  if (lower % 2 == 0) --lower;
  lower = std::max(lower, 1);
  const int upper = lower + 2;
  const double narrow =
      (12 * variance - kPasses * lower * lower - 4 * kPasses * lower - 3 * kPasses) / (-4.0 * lower - 4);
  const int narrowCount = static_cast<int>(std::lround(narrow));
  std::array<int, 3> radii{};
  for (int pass = 0; pass < kPasses; ++pass) radii[pass] = ((pass < narrowCount ? lower : upper) - 1) / 2;
  return radii;
}

// One box blur of radius `radius` along a line of `count` pixels, read from
// `padded` (the line with radius + 1 copies of each end pixel beyond its
// ends) and written to `out`, `step` pixels apart.
void boxBlurLine(const std::uint32_t* padded, int count, int radius, std::uint32_t* out,
                 std::ptrdiff_t step) {
  const std::uint32_t* in = padded + radius + 1;
  // Dividing by the box's width as a multiplication in 16-bit fixed point.
  const std::uint32_t scale = (65536u + radius) / (2u * radius + 1);
  std::uint32_t sums[4] = {};
  for (int i = -radius; i <= radius; ++i) {
    for (int c = 0; c < 4; ++c) sums[c] += (in[i] >> (8 * c)) & 0xff;
  }
  for (int i = 0; i < count; ++i) {
    std::uint32_t pixel = 0;
    for (int c = 0; c < 4; ++c) pixel |= std::min((sums[c] * scale + 32768) >> 16, 255u) << (8 * c);
    out[i * step] = pixel;
    const std::uint32_t entering = in[i + radius + 1], leaving = in[i - radius];
    for (int c = 0; c < 4; ++c) sums[c] += ((entering >> (8 * c)) & 0xff) - ((leaving >> (8 * c)) & 0xff);
  }
}

}  // namespace

void gaussianBlur(std::uint32_t* pixels, int width, int height, int stride, double sigma) {
  if (pixels == nullptr || width <= 0 || height <= 0 || !(sigma > 0)) return;
  const std::ptrdiff_t rowStep = stride / static_cast<std::ptrdiff_t>(sizeof(std::uint32_t));
  std::vector<std::uint32_t> padded;
  // Copies one line (`count` pixels `step` apart from `first`) into `padded`.
  auto load = [&](const std::uint32_t* first, int count, std::ptrdiff_t step, int radius) {
    padded.assign(static_cast<std::size_t>(count + 2 * radius + 2), first[0]);
    for (int i = 0; i < count; ++i) padded[static_cast<std::size_t>(radius + 1 + i)] = first[i * step];
    std::fill(padded.begin() + radius + 1 + count, padded.end(), first[(count - 1) * step]);
  };
  for (int radius : boxRadii(sigma)) {
    if (radius == 0) continue;
    for (int y = 0; y < height; ++y) {
      load(pixels + y * rowStep, width, 1, radius);
      boxBlurLine(padded.data(), width, radius, pixels + y * rowStep, 1);
    }
    for (int x = 0; x < width; ++x) {
      load(pixels + x, height, rowStep, radius);
      boxBlurLine(padded.data(), height, radius, pixels + x, rowStep);
    }
  }
}

double blurReach(double sigma) {
  return std::ceil(3 * sigma);
}

void blurBackdrop(Graphics& graphics, const Rect& rect, double sigma) {
  if (rect.isEmpty() || !(sigma > 0)) return;
  cairo_t* cr = graphics.cairo();
  cairo_surface_t* target = cairo_get_group_target(cr);
  cairo_surface_flush(target);
  // A blur several points wide needs no finer sampling than one sample every
  // other point: a sixteenth of the pixels of a double-scale screen keeps it
  // cheap, and the smooth result scales back up cleanly.
  constexpr double kSamplesPerPoint = 0.5;
  const double margin = blurReach(sigma);
  const Rect area = rect.insetBy(-margin, -margin);
  const int width = static_cast<int>(std::ceil(area.width() * kSamplesPerPoint));
  const int height = static_cast<int>(std::ceil(area.height() * kSamplesPerPoint));
  cairo_surface_t* sample = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(sample) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(sample);
    return;
  }

  // The target as the panel's user space sees it; beyond the target's edges
  // its edge pixels repeat, so the blur does not darken there.
  cairo_t* copy = cairo_create(sample);
  cairo_scale(copy, kSamplesPerPoint, kSamplesPerPoint);
  cairo_translate(copy, -area.x(), -area.y());
  cairo_pattern_t* backdrop = cairo_pattern_create_for_surface(target);
  cairo_matrix_t toTarget;
  cairo_get_matrix(cr, &toTarget);
  cairo_pattern_set_matrix(backdrop, &toTarget);
  cairo_pattern_set_extend(backdrop, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(backdrop, CAIRO_FILTER_BILINEAR);
  cairo_set_source(copy, backdrop);
  cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
  cairo_paint(copy);
  cairo_pattern_destroy(backdrop);
  cairo_destroy(copy);

  cairo_surface_flush(sample);
  gaussianBlur(reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(sample)), width, height,
               cairo_image_surface_get_stride(sample), sigma * kSamplesPerPoint);
  cairo_surface_mark_dirty(sample);

  cairo_save(cr);
  cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_clip(cr);
  cairo_pattern_t* blurred = cairo_pattern_create_for_surface(sample);
  cairo_matrix_t toSample;
  cairo_matrix_init_scale(&toSample, kSamplesPerPoint, kSamplesPerPoint);
  cairo_matrix_translate(&toSample, -area.x(), -area.y());
  cairo_pattern_set_matrix(blurred, &toSample);
  cairo_pattern_set_filter(blurred, CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(blurred, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, blurred);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_pattern_destroy(blurred);
  cairo_restore(cr);
  cairo_surface_destroy(sample);
}

}  // namespace tavrini::ui
