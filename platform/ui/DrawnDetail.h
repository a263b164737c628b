// What the redraws of damaged parts keep on each view, and the pixels a
// drawing covers. Internal to platform/ui.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/View.h"

namespace tavrini::ui::detail {

// The pixels of an image under `r` as `toPoints` maps it into the image's
// points, at `scale` pixels a point, with one pixel more on each side for
// antialiased edges.
inline Rect pixelBox(const cairo_matrix_t& toPoints, const Rect& r, double scale) {
  double xs[4] = {r.minX(), r.maxX(), r.maxX(), r.minX()}, ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int i = 0; i < 4; ++i) {
    cairo_matrix_transform_point(&toPoints, &xs[i], &ys[i]);
    x0 = i ? std::min(x0, xs[i]) : xs[i];
    x1 = i ? std::max(x1, xs[i]) : xs[i];
    y0 = i ? std::min(y0, ys[i]) : ys[i];
    y1 = i ? std::max(y1, ys[i]) : ys[i];
  }
  const double left = std::floor(x0 * scale) - 1, top = std::floor(y0 * scale) - 1;
  return {left, top, std::ceil(x1 * scale) + 1 - left, std::ceil(y1 * scale) + 1 - top};
}

struct DrawnAccess {
  // Adds to `ink` what `view` and its subviews covered when last drawn, and
  // what subviews removed from them since had covered, and forgets it: they
  // count as never drawn.
  static Rect takeInk(View& view, Rect ink);
  static View::Drawn& drawn(View& view) { return view.drawn_; }
  static bool& needsDisplay(View& view) { return view.needsDisplay_; }
  static Rect& lostInk(View& view) { return view.lostInk_; }
};

}  // namespace tavrini::ui::detail
