// View helpers over the view layer.
#include "keyboard/model/ViewExtensions.h"

#include <map>

#include "platform/ui/Animation.h"

namespace tavrini::keyboard {

namespace {

// Both fades share this. The animation block captures the view by reference, so the view has to
// live until the animation ends.
void fadeTo(ui::View& view, double alpha, double duration, double delay,
            std::function<void(bool)> completion) {
  ui::animate(
      duration, delay, ui::AnimationCurveEaseIn, [&view, alpha] { view.setAlpha(alpha); },
      std::move(completion));
}

// The registry is a function-local static, built on first use and shared by every registration and
// load.
std::map<std::string, NibFactory>& nibs() {
  static std::map<std::string, NibFactory> factories;
  return factories;
}

}  // namespace

void fadeInDuration(ui::View& view, double duration, double delay, std::function<void(bool)> completion) {
  fadeTo(view, 1, duration, delay, std::move(completion));
}

void fadeOutWithDuration(ui::View& view, double duration, double delay,
                         std::function<void(bool)> completion) {
  fadeTo(view, 0, duration, delay, std::move(completion));
}

ui::View& bringToFront(ui::View& view) {
  if (ui::View* parent = view.superview()) parent->bringSubviewToFront(&view);
  return view;
}

ui::View& sendToBack(ui::View& view) {
  if (ui::View* parent = view.superview()) parent->sendSubviewToBack(&view);
  return view;
}

ui::Rect frameInView(const ui::View& view, const ui::View* other) {
  return view.convertRectToView(view.bounds(), other);
}

ui::Rect frameInWindow(const ui::View& view) {
  return frameInView(view, nullptr);
}

ui::View& moveToView(ui::View& view, ui::View* target) {
  // Adding a view to one of its own descendants would make a cycle in the tree, so the view is
  // returned unchanged.
  if (target && target->isDescendantOf(&view)) return view;
  // The rectangle is taken before the move, while the view is still under its old superview. In
  // target coordinates, that rectangle then keeps it at the same screen spot.
  ui::Rect onScreen = frameInView(view, target);
  if (target) {
    // addSubview needs a shared pointer. A view not held by one stays in its parent, but it still
    // takes the frame.
    if (auto shared = view.weak_from_this().lock()) target->addSubview(shared);
  }
  view.setFrame(onScreen);
  return view;
}

ui::View& showInView(ui::View& view, ui::View* target) {
  if (!target) return view;
  if (auto shared = view.weak_from_this().lock()) target->addSubview(shared);
  return view;
}

void dismiss(ui::View& view) {
  view.removeFromSuperview();
}

void registerNib(const std::string& name, NibFactory factory) {
  // A second registration under the same name replaces the first.
  nibs()[name] = std::move(factory);
}

std::shared_ptr<ui::View> loadFromNibNamed(const std::string& name) {
  auto it = nibs().find(name);
  // A registered but empty factory counts as unknown and gives nullptr, since calling an empty
  // std::function would throw.
  if (it == nibs().end() || !it->second) return nullptr;
  return it->second();
}

}  // namespace tavrini::keyboard
