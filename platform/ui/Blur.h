// Blurring what is already drawn, for translucent panels that show a soft
// picture of what lies beneath them. A Gaussian is approximated by three box
// blurs, each a running sum, so the cost grows with the pixels and not with
// the width of the blur.
#pragma once

#include <cstdint>

#include "platform/ui/Geometry.h"

namespace tavrini::ui {

class Graphics;

// Blurs premultiplied ARGB32 pixels in place (rows `stride` bytes apart)
// with a Gaussian of standard deviation `sigma` pixels; pixels beyond the
// edges repeat the edge.
void gaussianBlur(std::uint32_t* pixels, int width, int height, int stride, double sigma);

// Replaces what is drawn under `rect` (in the graphics' user space, which
// may be translated and scaled) by a Gaussian blur of it, of standard
// deviation `sigma` points. What lies up to three deviations outside the
// rectangle blurs into it.
void blurBackdrop(Graphics& graphics, const Rect& rect, double sigma);
// How far outside the rectangle blurBackdrop reads, in the same units as `sigma`.
double blurReach(double sigma);

}  // namespace tavrini::ui
