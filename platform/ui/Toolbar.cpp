// The toolbar's buttons and their places.
#include "platform/ui/Toolbar.h"

#include <algorithm>

#include "platform/ui/Graphics.h"

namespace tavrini::ui {

namespace {
const Color kHairlineColor = Color::white(0.7);
}

Toolbar::Toolbar(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::white(0.97));
}

// `animated` is ignored. The buttons are always rebuilt at once.
void Toolbar::setItems(std::vector<BarButtonItem> items, bool) {
  items_ = std::move(items);
  rebuildButtons();
}

void Toolbar::setTintColor(const Color& color) {
  tintColor_ = color;
  // The tint is copied into each button when it is made, so a tint change has to rebuild them all.
  rebuildButtons();
}

Button* Toolbar::buttonForItem(std::size_t index) const {
  return index < buttons_.size() ? buttons_[index].get() : nullptr;
}

void Toolbar::rebuildButtons() {
  // The old buttons leave the view before the new ones are added, so buttons from earlier items do
  // not pile up.
  for (auto& button : buttons_) button->removeFromSuperview();
  buttons_.clear();
  for (const BarButtonItem& item : items_) {
    auto button = std::make_shared<Button>();
    // An item's own tint overrides the bar's tint.
    Color tint = item.tintColor.value_or(tintColor_);
    button->setTitle(item.title, ControlStateNormal);
    button->setTitleColor(tint, ControlStateNormal);
    // A highlighted title shows the same tint at 30% alpha.
    button->setTitleColor(tint.withAlpha(0.3), ControlStateHighlighted);
    button->setTitleFont(item.style == BarButtonItemStyle::Done ? Font::boldSystemFont(17)
                                                                : Font::systemFont(17));
    if (item.action) {
      // The closure holds its own copy of the action, so it does not depend on `items_`, which a
      // later setItems replaces.
      auto action = item.action;
      button->addTarget(item.target, "barItemAction", TouchUpInside, [action](Control&) { action(); });
    }
    addSubview(button);
    buttons_.push_back(std::move(button));
  }
  setNeedsLayout();
}

void Toolbar::layoutSubviews() {
  Rect b = bounds();
  double x = b.minX() + kMargin;
  for (auto& button : buttons_) {
    Size fit = button->sizeThatFits(b.size);
    // The width is capped at the room left before the right margin. Example: on a bar 320 wide
    // with x at 260, a button that fits in 80 gets 320 − 12 − 260 = 48. Once x passes that point,
    // later buttons get width 0.
    double width = std::min(fit.width, std::max(0.0, b.maxX() - kMargin - x));
    button->setFrame({x, b.minY(), width, b.height()});
    x += width + kMargin;
  }
}

void Toolbar::drawRect(Graphics& graphics, const Rect&) {
  Rect b = bounds();
  // A 0.5-wide hairline centred 0.25 below the top edge lies fully inside the bar.
  graphics.strokeLine({b.minX(), b.minY() + 0.25}, {b.maxX(), b.minY() + 0.25}, kHairlineColor, 0.5);
}

}  // namespace tavrini::ui
