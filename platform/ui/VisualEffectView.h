// A translucent panel that stands for a blur of what lies behind it: a
// light or dark fill that lets the background show through, and a content
// view (filling the whole panel) that holds what is drawn on it.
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

  void layoutSubviews() override;

 private:
  BlurEffectStyle style_;
  std::shared_ptr<View> contentView_;
};

}  // namespace tavrini::ui
