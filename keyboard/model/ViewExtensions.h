// Helpers on any view: fading, stacking order, frames in other views, moving
// a view elsewhere on screen, showing and dismissing, and views made from a
// named layout.
//
// Every operation is safe on a view without a superview and with a missing
// target.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace tavrini::keyboard {

// Animate alpha to 1 or to 0 with the ease-in curve after `delay`; the
// completion gets the finished flag. The view is not hidden or removed.
void fadeInDuration(ui::View& view, double duration, double delay, std::function<void(bool)> completion);
void fadeOutWithDuration(ui::View& view, double duration, double delay, std::function<void(bool)> completion);

// In front of / behind all siblings; nothing without a superview.
ui::View& bringToFront(ui::View& view);
ui::View& sendToBack(ui::View& view);

// The view's bounds in `other`'s coordinates (the window's when null).
ui::Rect frameInView(const ui::View& view, const ui::View* other);
ui::Rect frameInWindow(const ui::View& view);

// Moves the view into `target` at the same place on screen. Without a
// target the view stays where it is in the tree and takes its window
// rectangle as its frame. A target inside the view itself is refused.
ui::View& moveToView(ui::View& view, ui::View* target);
// `target` adds the view in front of its subviews; nothing without a target.
ui::View& showInView(ui::View& view, ui::View* target);
// Removes the view from its superview.
void dismiss(ui::View& view);

// Views made from a named layout: a layout registers how to make its view,
// and loadFromNibNamed makes one; unknown names give nullptr.
using NibFactory = std::function<std::shared_ptr<ui::View>()>;
void registerNib(const std::string& name, NibFactory factory);
std::shared_ptr<ui::View> loadFromNibNamed(const std::string& name);

}  // namespace tavrini::keyboard
