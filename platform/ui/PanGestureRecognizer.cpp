// The pan recogniser that scroll views drag their content with.
#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

namespace tavrini::ui {

void PanGestureRecognizer::touchesBegan(const Touch& touch) {
  if (!isEnabled() || touchId_ != -1) return;
  touchId_ = touch.id;
  startLocation_ = previousLocation_ = lastLocation_ = touch.locationInWindow;
}

void PanGestureRecognizer::touchesMoved(const Touch& touch) {
  if (touch.id != touchId_) return;
  previousLocation_ = lastLocation_;
  lastLocation_ = touch.locationInWindow;
  if (state() == GestureState::Possible) {
    Point moved = translation();
    if (std::hypot(moved.x, moved.y) <= minimumDistance_) return;
    // The first report covers the whole way since the touch went down.
    previousLocation_ = startLocation_;
    setState(GestureState::Began);
    if (cancelsTouchesInView() && onRecognized) {
      auto cancel = onRecognized;
      cancel();
    }
    return;
  }
  setState(GestureState::Changed);
}

void PanGestureRecognizer::touchesEnded(const Touch& touch) {
  if (touch.id != touchId_) return;
  previousLocation_ = lastLocation_;
  lastLocation_ = touch.locationInWindow;
  finish(state() == GestureState::Possible ? GestureState::Failed : GestureState::Ended);
}

void PanGestureRecognizer::touchesCancelled(const Touch& touch) {
  if (touch.id != touchId_) return;
  finish(state() == GestureState::Possible ? GestureState::Failed : GestureState::Cancelled);
}

void PanGestureRecognizer::finish(GestureState state) {
  touchId_ = -1;
  // A touch that never moved far enough is not a pan: nothing to report.
  if (state != GestureState::Failed) setState(state);
  reset();
}

void PanGestureRecognizer::reset() {
  touchId_ = -1;
  GestureRecognizer::reset();
}

}  // namespace tavrini::ui
