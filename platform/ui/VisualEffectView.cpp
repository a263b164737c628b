#include "platform/ui/VisualEffectView.h"

#include "platform/ui/Blur.h"
#include "platform/ui/Graphics.h"

namespace tavrini::ui {

namespace {
// Deviation of the blur, in points: wide enough that key captions beneath
// dissolve into soft shapes.
constexpr double kBlurDeviation = 8;
}  // namespace

VisualEffectView::VisualEffectView(BlurEffectStyle style, const Rect& frame)
    : View(frame), style_(style), contentView_(std::make_shared<View>(Rect({0, 0}, frame.size))) {
  setOpaque(false);
  addSubview(contentView_);
}

Color VisualEffectView::tintColor() const {
  switch (style_) {
    case BlurEffectStyle::ExtraLight:
      return Color::white(0.97, 0.8);
    case BlurEffectStyle::Light:
      return Color::white(0.97, 0.6);
    case BlurEffectStyle::Dark:
      return Color::white(0.11, 0.73);
  }
  return Color::white(0.97, 0.6);
}

void VisualEffectView::drawRect(Graphics& graphics, const Rect&) {
  // The background colour, when one is set, lies beneath the blur like
  // anything else drawn before it.
  blurBackdrop(graphics, bounds(), kBlurDeviation);
  graphics.fillRect(bounds(), tintColor());
}

double VisualEffectView::backdropReach() const {
  return blurReach(kBlurDeviation);
}

void VisualEffectView::layoutSubviews() {
  contentView_->setFrame(Rect({0, 0}, bounds().size));
}

}  // namespace tavrini::ui
