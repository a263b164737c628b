// Gesture recognisers and the long press.
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/View.h"

namespace tavrini::ui {

using platform::RunLoop;

GestureRecognizer::~GestureRecognizer() = default;

// A pair already present, matched by target pointer and action name, is left as it is and the new
// handler is dropped.
void GestureRecognizer::addTarget(const void* target, std::string action, Action handler) {
  for (auto& t : targets_) {
    if (t.target == target && t.action == action) return;
  }
  targets_.push_back({target, std::move(action), std::move(handler)});
}

void GestureRecognizer::removeTarget(const void* target, const std::string& action) {
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                [&](auto& t) {
                                  // A null target matches every target and an empty action matches
                                  // every action, so removeTarget(nullptr, "") removes all pairs.
                                  return (target == nullptr || t.target == target) &&
                                         (action.empty() || t.action == action);
                                }),
                 targets_.end());
}

void GestureRecognizer::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled) {
    // An active gesture reports Cancelled so its targets see it end; reset is virtual, so a long
    // press also drops its timer here.
    if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Cancelled);
    reset();
  }
}

Point GestureRecognizer::locationInView(const View* view) const {
  return view ? view->convertPointFromView(lastLocation_, nullptr) : lastLocation_;
}

void GestureRecognizer::setState(GestureState state) {
  state_ = state;
  // Handlers run over a copy so they may add or remove targets while being notified; a pair
  // removed mid-loop still gets this call.
  auto targets = targets_;
  for (auto& t : targets) {
    if (t.handler) t.handler(*this);
  }
}

void GestureRecognizer::reset() {
  state_ = GestureState::Possible;
}

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
  // The timer's callback captures this, so it must not run after the recogniser is gone.
  RunLoop::main().cancel(timer_);
}

void LongPressGestureRecognizer::touchesBegan(const Touch& touch) {
  // Only one touch is tracked; another finger going down meanwhile is ignored.
  if (!isEnabled() || touchId_ != -1) return;
  touchId_ = touch.id;
  startLocation_ = touch.locationInWindow;
  lastLocation_ = touch.locationInWindow;
  timer_ = RunLoop::main().schedule(minimumPressDuration_, [this] {
    // Cleared before recognize so that later cancels do not name a task that has already run.
    timer_ = 0;
    recognize();
  });
}

void LongPressGestureRecognizer::recognize() {
  if (touchId_ == -1) return;
  setState(GestureState::Began);
  if (cancelsTouchesInView() && onRecognized) {
    // Calling a copy keeps the function alive even if the call replaces or clears onRecognized.
    auto cancel = onRecognized;
    cancel();
  }
}

void LongPressGestureRecognizer::touchesMoved(const Touch& touch) {
  if (touch.id != touchId_) return;
  lastLocation_ = touch.locationInWindow;
  if (state() == GestureState::Possible) {
    double dx = lastLocation_.x - startLocation_.x, dy = lastLocation_.y - startLocation_.y;
    // Measured from the touch-down point: a move of (8, 8) is about 11.3 points, past the default
    // 10, so the press fails; smaller moves are not reported.
    if (std::hypot(dx, dy) > allowableMovement_) finish(GestureState::Failed);
  } else {
    // Once begun there is no distance limit; each move reports Changed.
    setState(GestureState::Changed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const Touch& touch) {
  if (touch.id != touchId_) return;
  lastLocation_ = touch.locationInWindow;
  finish(state() == GestureState::Possible ? GestureState::Failed : GestureState::Ended);
}

void LongPressGestureRecognizer::touchesCancelled(const Touch& touch) {
  if (touch.id != touchId_) return;
  finish(state() == GestureState::Possible ? GestureState::Failed : GestureState::Cancelled);
}

// Touch and timer are cleared before targets are told, and reset then returns the state to
// Possible, so handlers must read state() during the call.
void LongPressGestureRecognizer::finish(GestureState state) {
  RunLoop::main().cancel(timer_);
  timer_ = 0;
  touchId_ = -1;
  setState(state);
  reset();
}

void LongPressGestureRecognizer::reset() {
  // Cancelling here as well matters because setEnabled(false) calls reset without going through
  // finish.
  RunLoop::main().cancel(timer_);
  timer_ = 0;
  touchId_ = -1;
  GestureRecognizer::reset();
}

}  // namespace tavrini::ui

namespace tavrini::ui {

Point PanGestureRecognizer::translationInView(const View* view) const {
  if (!view) return lastLocation_ - origin_;
  // Differences of points in the view's coordinates, so that scales apply.
  return view->convertPointFromView(lastLocation_, nullptr) - view->convertPointFromView(origin_, nullptr);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
  // Chooses origin_ so that translationInView(view) returns `translation` at once; passing (0, 0)
  // restarts counting from the finger's current place.
  Point now = view ? view->convertPointFromView(lastLocation_, nullptr) : lastLocation_;
  Point from = now - translation;
  origin_ = view ? view->convertPointToView(from, nullptr) : from;
}

void PanGestureRecognizer::touchesBegan(const Touch& touch) {
  if (!isEnabled() || touchId_ != -1) return;
  touchId_ = touch.id;
  startLocation_ = touch.locationInWindow;
  lastLocation_ = touch.locationInWindow;
  origin_ = touch.locationInWindow;
}

void PanGestureRecognizer::touchesMoved(const Touch& touch) {
  if (touch.id != touchId_) return;
  lastLocation_ = touch.locationInWindow;
  if (state() == GestureState::Possible) {
    double dx = lastLocation_.x - startLocation_.x, dy = lastLocation_.y - startLocation_.y;
    if (std::hypot(dx, dy) <= hysteresis_) return;
    // Counting from the start point, not from here, keeps the hysteresis distance: a 12-point move
    // to the right begins with translation (12, 0).
    origin_ = startLocation_;
    setState(GestureState::Began);
    if (cancelsTouchesInView() && onRecognized) {
      auto cancel = onRecognized;
      cancel();
    }
  } else {
    setState(GestureState::Changed);
  }
}

void PanGestureRecognizer::touchesEnded(const Touch& touch) {
  if (touch.id != touchId_) return;
  lastLocation_ = touch.locationInWindow;
  finish(state() == GestureState::Possible ? GestureState::Failed : GestureState::Ended);
}

void PanGestureRecognizer::touchesCancelled(const Touch& touch) {
  if (touch.id != touchId_) return;
  finish(state() == GestureState::Possible ? GestureState::Failed : GestureState::Cancelled);
}

void PanGestureRecognizer::finish(GestureState state) {
  touchId_ = -1;
  setState(state);
  reset();
}

void PanGestureRecognizer::reset() {
  touchId_ = -1;
  GestureRecognizer::reset();
}

}  // namespace tavrini::ui
