// Gesture recognisers: they watch the touches of the view they are attached
// to (and of its subviews) before the views get them, and report their state
// changes to their targets.
//
// A long press begins when a touch stays down for `minimumPressDuration`
// (0.5 s) without moving more than `allowableMovement` (10 points); it then
// reports Began, Changed for each move, and Ended or Cancelled. A touch that
// ends or moves too far first makes it Failed, which is reported too, so a
// target sees every outcome. Once it has begun, and with
// `cancelsTouchesInView` (the default), the view under the finger gets
// touchesCancelled: a recognised hold cancels the key's tap.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Responder.h"

namespace tavrini::ui {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizer {
 public:
  using Action = std::function<void(GestureRecognizer& sender)>;

  GestureRecognizer() = default;
  virtual ~GestureRecognizer();
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  // Adds a target-action pair; `action` names the message (for example
  // "keyButtonhandleLongPressForGestureRecognizer:") and `handler` runs it.
  // `target` is not owned and only identifies the pair.
  void addTarget(const void* target, std::string action, Action handler);
  void removeTarget(const void* target, const std::string& action);
  struct TargetAction {
    const void* target;
    std::string action;
    Action handler;
  };
  const std::vector<TargetAction>& targets() const { return targets_; }

  GestureState state() const { return state_; }
  // The view it is attached to, or nullptr.
  View* view() const { return view_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool value) { cancelsTouchesInView_ = value; }
  // Where the tracked touch is now, in `view`'s coordinates (the window's when null).
  Point locationInView(const View* view) const;

  // Fed by the window with the touches of the attached view's subtree.
  virtual void touchesBegan(const Touch& touch) = 0;
  virtual void touchesMoved(const Touch& touch) = 0;
  virtual void touchesEnded(const Touch& touch) = 0;
  virtual void touchesCancelled(const Touch& touch) = 0;

  // Set by the window while it tracks a touch for this recogniser: asks it
  // to cancel the touch in the view once the gesture is recognised.
  std::function<void()> onRecognized;

 protected:
  // Moves to `state` and tells every target.
  void setState(GestureState state);
  // Back to Possible, ready for the next touch.
  virtual void reset();
  Point lastLocation_;

 private:
  friend class View;
  View* view_ = nullptr;
  GestureState state_ = GestureState::Possible;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  std::vector<TargetAction> targets_;
};

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  LongPressGestureRecognizer() = default;
  ~LongPressGestureRecognizer() override;

  double minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
  double allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(double points) { allowableMovement_ = points; }

  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 protected:
  void reset() override;

 private:
  void recognize();
  void finish(GestureState state);

  double minimumPressDuration_ = 0.5;
  double allowableMovement_ = 10;
  int touchId_ = -1;
  Point startLocation_;
  platform::RunLoop::TaskId timer_ = 0;
};

// A pan (drag) begins once the touch has moved more than `hysteresis`
// points (10 by default) from where it went down, then reports Changed for
// every move and Ended when the finger lifts; a touch that ends before moving
// that far fails. Scroll views use one to scroll their content.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  PanGestureRecognizer() = default;

  double hysteresis() const { return hysteresis_; }
  void setHysteresis(double points) { hysteresis_ = points; }
  // How far the finger has moved since the pan began (since the last
  // setTranslation), in `view`'s coordinates (the window's when null).
  Point translationInView(const View* view) const;
  void setTranslation(Point translation, const View* view);

  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 protected:
  void reset() override;

 private:
  void finish(GestureState state);

  double hysteresis_ = 10;
  int touchId_ = -1;
  Point startLocation_;
  // The window point that translation counts from.
  Point origin_;
};

}  // namespace tavrini::ui
