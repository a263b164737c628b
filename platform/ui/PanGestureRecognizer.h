// A pan: a touch that moves further than `minimumDistance` (10 points) from
// where it went down. It then reports Began, Changed for every move and
// Ended or Cancelled, and (with cancelsTouchesInView) takes the touch away
// from the view under the finger, so a drag never ends as a tap.
#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace tavrini::ui {

class PanGestureRecognizer : public GestureRecognizer {
 public:
  double minimumDistance() const { return minimumDistance_; }
  void setMinimumDistance(double points) { minimumDistance_ = points; }

  // Movement since the touch went down, in window coordinates.
  Point translation() const { return lastLocation_ - startLocation_; }
  // Movement since the previous report.
  Point stepTranslation() const { return lastLocation_ - previousLocation_; }

  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 protected:
  void reset() override;

 private:
  void finish(GestureState state);

  double minimumDistance_ = 10;
  int touchId_ = -1;
  Point startLocation_;
  Point previousLocation_;
};

}  // namespace tavrini::ui
