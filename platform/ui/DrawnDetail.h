// What the redraws of damaged parts keep on each view. Internal to platform/ui.
#pragma once

#include "platform/ui/View.h"

namespace tavrini::ui::detail {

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
