// Drawing of the navigation bar.
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/ui/Graphics.h"

namespace tavrini::ui {

namespace {
const Color kBarColor = Color::white(0.97);
const Color kHairlineColor = Color::white(0.7);
}  // namespace

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
  setBackgroundColor(kBarColor);
}

void NavigationBar::setTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  setNeedsDisplay();
}

Rect NavigationBar::titleRect() const {
  Rect b = bounds();
  double height = std::min(kHeight, b.height());
  // Leave room on both sides for the buttons a bar may carry.
  return {b.x() + 60, b.maxY() - height, std::max(0.0, b.width() - 120), height};
}

void NavigationBar::drawRect(Graphics& graphics, const Rect&) {
  Rect b = bounds();
  graphics.strokeLine({b.minX(), b.maxY() - 0.25}, {b.maxX(), b.maxY() - 0.25}, kHairlineColor, 0.5);
  TextStyle style;
  style.alignment = TextAlignment::Center;
  graphics.drawText(title_, titleFont_, titleColor_, titleRect(), style);
}

}  // namespace tavrini::ui
