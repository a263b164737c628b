// An item of a toolbar: a title (or nothing), a style, a tint for its text
// and an optional action that a tap on it runs. Items are values that the
// toolbar turns into buttons of its own.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/Color.h"

namespace tavrini::ui {

enum class BarButtonItemStyle { Plain, Bordered, Done };

struct BarButtonItem {
  std::string title;
  BarButtonItemStyle style = BarButtonItemStyle::Plain;
  // Not owned; names who the action is for.
  const void* target = nullptr;
  // Nothing means a tap does nothing.
  std::function<void()> action;
  // Nothing means the toolbar's own tint.
  std::optional<Color> tintColor;
};

}  // namespace tavrini::ui
