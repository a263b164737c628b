// The Pango side of text: one shared context at 72 dpi with the keyboard's
// font options, used for measuring and for drawing. Internal to platform/ui.
#pragma once

#include <pango/pangocairo.h>

#include <memory>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Text.h"

namespace tavrini::ui::detail {

struct LayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// A layout of `text` in `font`; a width of 0 or less lays out without a width.
LayoutPtr makeLayout(const std::string& text, const Font& font, double width, const TextStyle& style);
// Logical size of a layout in points.
Size layoutSize(PangoLayout* layout);
// The font options used everywhere: grey antialiasing, no hinting.
const cairo_font_options_t* fontOptions();

}  // namespace tavrini::ui::detail
