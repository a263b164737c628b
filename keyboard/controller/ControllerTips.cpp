// The key tip: a bubble over the key with its character, shown for 0.3 s
// after a tap on the letter keyboard and for as long as a key is held.
#include "keyboard/controller/KeyboardViewController.h"

namespace tavrini::keyboard {

void KeyboardViewController::keyLongPressed(KeyButtonBase* key, bool bLongPress, KeyboardType keyboardType) {
  if (!key) return;
  const std::string text = bLongPress ? key->Digtal : key->Letters;
  if (text.empty()) return;
  if (!viewTipButton) showMidTips();

  const ui::Rect keyFrame = key->frame();
  const double x = keyFrame.x(), y = keyFrame.y(), w = keyFrame.width(), h = keyFrame.height();
  double padding;
  std::string image = "tip_avatar.png";
  double left = x - w / 2;
  if (keyboardType == KeyboardType::ABC) {
    padding = key26Layout()->topPadding();
    if (key->Index == 0) {
      image = "tip_avatar_left.png";
      left = x;
    } else if (key->Index == 9) {
      image = "tip_avatar_right.png";
      left = x - w;
    }
  } else {
    padding = t9Layout()->topPadding();
  }
  ui::Button& bubble = *viewTipButton;
  bubble.setBackgroundImage(ui::Image::named(image), ui::ControlStateNormal);
  bubble.setFrame({left, y - padding, 2 * w, padding + wordPickerHeight + h});
  bubble.setHidden(false);
  bubble.setTitle(text, ui::ControlStateNormal);
  bubble.setTitleEdgeInsets({6, 0, h, 0});
  // A bubble taken out of the view while the keyboard was away comes back.
  if (bubble.superview() != view()) view()->addSubview(viewTipButton);

  if (!bLongPress) {
    // Only the newest tap's timer may hide the bubble; an older one would
    // hide the bubble of this tap early.
    cancelTipTimers();
    tipTimer = Timer::scheduledTimerWithTimeInterval(0.3, [this] { HiddenTipTimer(); });
  }
}

void KeyboardViewController::showMidTips() {
  viewTipButton = std::make_shared<ui::Button>(ui::Rect(0, 0, 45, 45));
  viewTipButton->setTitleColor(ui::Color::black(), ui::ControlStateNormal);
  viewTipButton->setTitleFont(ui::Font::systemFont(36));
  viewTipButton->setUserInteractionEnabled(false);
  viewTipButton->setHidden(true);
  view()->addSubview(viewTipButton);
}

void KeyboardViewController::HiddenTipTimer() {
  if (!viewTipButton) return;
  viewTipButton->setHidden(true);
  viewTipButton->removeFromSuperview();
  viewTipButton.reset();
}

void KeyboardViewController::cancelTipTimers() {
  if (tipTimer) tipTimer->invalidate();
  tipTimer.reset();
}

}  // namespace tavrini::keyboard
