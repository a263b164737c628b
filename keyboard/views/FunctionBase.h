// A view base that carries the settings of an appear and a disappear
// animation. Nothing in the keyboard derives from it yet.
#pragma once

#include <optional>

#include "platform/ui/View.h"

namespace tavrini::keyboard {

class FunctionBase : public ui::View {
 public:
  enum class AnimationType : long {
    None = 0,
    Fade = 1,
    SlideFromTop = 2,
    SlideFromBottom = 3,
    SlideFromLeft = 4,
    SlideFromRight = 5,
    Scale = 6,
    Flip = 7,
    Bounce = 8,
    Spring = 9,
  };
  // The case with raw value `raw`, or nothing outside 0 to 9.
  static std::optional<AnimationType> animationTypeFromRaw(long raw);

  explicit FunctionBase(const ui::Rect& frame = {});

  AnimationType appearAnimationType = AnimationType::Fade;
  AnimationType disappearAnimationType = AnimationType::Fade;
  double appearTime = 0.5;
  double disappearTime = 0.3;
  bool finished = false;
};

}  // namespace tavrini::keyboard
