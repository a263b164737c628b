// The device's screen: its bounds in points and its scale in pixels per
// point. A phone-sized portrait screen unless a front end or a test sets
// another; the desktop window sets the size it shows.
#pragma once

#include "platform/ui/Geometry.h"

namespace tavrini::ui {

class Screen {
 public:
  static Screen& main();

  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& bounds) { bounds_ = bounds; }
  double scale() const { return scale_; }
  void setScale(double scale) { scale_ = scale > 0 ? scale : 1; }
  // Height of the status bar that a full-screen bar leaves room for.
  static constexpr double kStatusBarHeight = 20;

 private:
  Rect bounds_{0, 0, 320, 568};
  double scale_ = 2;
};

}  // namespace tavrini::ui
