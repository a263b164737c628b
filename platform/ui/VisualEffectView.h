// A translucent panel over a blur of what lies behind it: what is drawn
// beneath is blurred under the panel and tinted light or dark, and a content
// view (filling the whole panel) holds what is drawn on it. The blur is
// worked out each time the panel is drawn, so it costs nothing once the
// panel is gone.
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace tavrini::ui {

enum class BlurEffectStyle { ExtraLight, Light, Dark };

class VisualEffectView : public View {
 public:
  explicit VisualEffectView(BlurEffectStyle style, const Rect& frame = {});

  BlurEffectStyle style() const { return style_; }
  View& contentView() { return *contentView_; }
  // The colour laid over the blur.
  Color tintColor() const;

  void layoutSubviews() override;
  void drawRect(Graphics& graphics, const Rect& dirty) override;
  double backdropReach() const override;

 private:
  BlurEffectStyle style_;
  std::shared_ptr<View> contentView_;
};

}  // namespace tavrini::ui
