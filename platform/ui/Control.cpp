// Touch tracking and target-action of controls.
#include "platform/ui/Control.h"

#include <algorithm>

namespace tavrini::ui {

// Keeps a control's target-action pairs and turns touch calls into control events. touchesBegan
// starts tracking one touch id and highlights the control; touchesMoved follows only that id and
// reports drag enter, exit, inside and outside; touchesEnded or touchesCancelled stop tracking and
// send the final event. Every event goes through sendActionsForControlEvents, which runs the
// handlers whose event bits match. The enabled, highlighted and selected flags redraw only on a
// real change, and state() folds them into ControlState bits. A disabled control hands its touches
// on to View.
Control::Control(const Rect& frame) : View(frame) {}

// A pair matches on both the target pointer and the action name; a new pair goes to the end, which
// fixes the order handlers run in.
void Control::addTarget(const void* target, std::string action, unsigned events, Action handler) {
  for (auto& t : targets_) {
    if (t.target == target && t.action == action) {
      // The same pair again only widens its events, as on the phone.
      t.events |= events;
      // An empty handler keeps the one already stored, so widening the events need not repeat it.
      if (handler) t.handler = std::move(handler);
      return;
    }
  }
  targets_.push_back({target, std::move(action), events, std::move(handler)});
}

void Control::removeTarget(const void* target, const std::string& action, unsigned events) {
  for (auto& t : targets_) {
    // Only the given event bits are cleared: a pair on TouchDown|TouchUpInside that loses
    // TouchDown stays for TouchUpInside, and a pair is dropped only when no bits remain.
    if ((target == nullptr || t.target == target) && (action.empty() || t.action == action))
      t.events &= ~events;
  }
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](auto& t) { return t.events == 0; }),
                 targets_.end());
}

std::vector<std::string> Control::actionsForTarget(const void* target, ControlEvent event) const {
  std::vector<std::string> names;
  for (auto& t : targets_) {
    if ((target == nullptr || t.target == target) && (t.events & event)) names.push_back(t.action);
  }
  return names;
}

void Control::sendActionsForControlEvents(unsigned events) {
  // An action may remove targets or the control itself: work on a copy and
  // keep the control alive.
  auto keep = weak_from_this().lock();
  auto targets = targets_;
  for (auto& t : targets) {
    // A pair without a handler still shows in actionsForTarget but runs nothing here.
    if ((t.events & events) && t.handler) t.handler(*this);
  }
}

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Setting the field directly skips setHighlighted's redraw; the setNeedsDisplay below covers
  // both changes.
  if (!enabled) highlighted_ = false;
  setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void Control::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  setNeedsDisplay();
}

unsigned Control::state() const {
  unsigned s = ControlStateNormal;
  if (highlighted_) s |= ControlStateHighlighted;
  if (!enabled_) s |= ControlStateDisabled;
  if (selected_) s |= ControlStateSelected;
  return s;
}

void Control::touchesBegan(const Touch& touch) {
  // An enabled control already tracking ignores a second touch without passing it on.
  if (!enabled_ || tracking_) {
    if (!enabled_) View::touchesBegan(touch);
    return;
  }
  tracking_ = true;
  touchInside_ = true;
  trackedTouch_ = touch.id;
  setHighlighted(true);
  sendActionsForControlEvents(TouchDown);
}

void Control::touchesMoved(const Touch& touch) {
  if (!tracking_ || touch.id != trackedTouch_) {
    if (!enabled_) View::touchesMoved(touch);
    return;
  }
  bool inside = pointInside(touch.locationInView(this));
  bool was = touchInside_;
  touchInside_ = inside;
  setHighlighted(inside);
  // Enter or exit fires only on the move that crosses the edge, and before the drag event of that
  // move.
  if (inside != was) sendActionsForControlEvents(inside ? TouchDragEnter : TouchDragExit);
  sendActionsForControlEvents(inside ? TouchDragInside : TouchDragOutside);
}

void Control::touchesEnded(const Touch& touch) {
  if (!tracking_ || touch.id != trackedTouch_) {
    if (!enabled_) View::touchesEnded(touch);
    return;
  }
  // Inside is measured before the tracking state resets, so handlers see a control that is neither
  // tracking nor highlighted.
  bool inside = pointInside(touch.locationInView(this));
  tracking_ = false;
  touchInside_ = false;
  trackedTouch_ = -1;
  setHighlighted(false);
  sendActionsForControlEvents(inside ? TouchUpInside : TouchUpOutside);
}

void Control::touchesCancelled(const Touch& touch) {
  if (!tracking_ || touch.id != trackedTouch_) {
    if (!enabled_) View::touchesCancelled(touch);
    return;
  }
  tracking_ = false;
  touchInside_ = false;
  trackedTouch_ = -1;
  setHighlighted(false);
  sendActionsForControlEvents(TouchCancel);
}

}  // namespace tavrini::ui
