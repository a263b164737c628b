// The animation settings base view.
#include "keyboard/views/FunctionBase.h"

namespace tavrini::keyboard {

std::optional<FunctionBase::AnimationType> FunctionBase::animationTypeFromRaw(long raw) {
  if (raw < 0 || raw > 9) return std::nullopt;
  return static_cast<AnimationType>(raw);
}

FunctionBase::FunctionBase(const ui::Rect& frame) : ui::View(frame) {}

}  // namespace tavrini::keyboard
