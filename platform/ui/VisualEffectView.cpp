#include "platform/ui/VisualEffectView.h"

namespace tavrini::ui {

namespace {
Color fillFor(BlurEffectStyle style) {
  switch (style) {
    case BlurEffectStyle::ExtraLight:
      return Color::white(0.98, 0.9);
    case BlurEffectStyle::Light:
      return Color::white(0.95, 0.82);
    case BlurEffectStyle::Dark:
      return Color::white(0.12, 0.8);
  }
  return Color::white(0.95, 0.82);
}
}  // namespace

VisualEffectView::VisualEffectView(BlurEffectStyle style, const Rect& frame)
    : View(frame), style_(style), contentView_(std::make_shared<View>(Rect({0, 0}, frame.size))) {
  setBackgroundColor(fillFor(style));
  setOpaque(false);
  addSubview(contentView_);
}

void VisualEffectView::layoutSubviews() {
  contentView_->setFrame(Rect({0, 0}, bounds().size));
}

}  // namespace tavrini::ui
