// The key model and its widened touch area.
#include "keyboard/views/KeyButtonBase.h"

namespace tavrini::keyboard {

KeyButtonBase::KeyButtonBase(const ui::Rect& frame) : ui::Button(frame) {}

void KeyButtonBase::setKImage(std::shared_ptr<ui::Image> image) {
  // A key without a glyph view drops the image.
  if (imageKView) imageKView->setImage(std::move(image));
}

bool KeyButtonBase::pointInside(ui::Point point) const {
  ui::Rect area = bounds();
  // Example: bounds (0, 0, 40, 50) with a margin of 5 become (-5, 0, 50, 50), so a touch at x = -4
  // still hits.
  if (margin > 0) area = ui::Rect(area.x() - margin, area.y(), area.width() + 2 * margin, area.height());
  return area.contains(point);
}

}  // namespace tavrini::keyboard
