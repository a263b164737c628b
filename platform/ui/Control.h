// Controls: views that track a touch themselves and send actions to their
// targets on control events (touch down, drag inside and outside, touch up
// inside or outside, cancel, value changed).
//
// While a touch is down inside, the control is highlighted. "Inside" is the
// control's own pointInside, so a key with a widened touch area keeps its
// highlight in the widened area. A disabled control does not track: its
// touches pass on to the next responder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace tavrini::ui {

enum ControlEvent : unsigned {
  TouchDown = 1 << 0,
  TouchDownRepeat = 1 << 1,
  TouchDragInside = 1 << 2,
  TouchDragOutside = 1 << 3,
  TouchDragEnter = 1 << 4,
  TouchDragExit = 1 << 5,
  TouchUpInside = 1 << 6,
  TouchUpOutside = 1 << 7,
  TouchCancel = 1 << 8,
  ValueChanged = 1 << 12,
  AllTouchEvents = 0x0fff,
  AllEvents = 0xffff,
};

// States that per-state looks are kept for; Normal is the fallback.
enum ControlState : unsigned {
  ControlStateNormal = 0,
  ControlStateHighlighted = 1 << 0,
  ControlStateDisabled = 1 << 1,
  ControlStateSelected = 1 << 2,
};

class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;

  explicit Control(const Rect& frame = {});

  // Registers `handler` for `events`. `target` (not owned) and `action`
  // (the message name, such as "btnKeyButtonClick:") identify the pair.
  void addTarget(const void* target, std::string action, unsigned events, Action handler);
  // Removes the pairs of `target` (all targets when null) for `events`;
  // an empty action removes every action of the target.
  void removeTarget(const void* target, const std::string& action, unsigned events);
  // The action names registered for `event` with `target` (any when null).
  std::vector<std::string> actionsForTarget(const void* target, ControlEvent event) const;
  bool hasTargets() const { return !targets_.empty(); }
  // Runs every action registered for any of `events`, in registration order.
  void sendActionsForControlEvents(unsigned events);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  // The current state bits.
  unsigned state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 private:
  struct TargetAction {
    const void* target;
    std::string action;
    unsigned events;
    Action handler;
  };

  std::vector<TargetAction> targets_;
  bool enabled_ = true;
  bool highlighted_ = false;
  bool selected_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
  int trackedTouch_ = -1;
};

}  // namespace tavrini::ui
