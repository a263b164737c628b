// The check that every key and grid cell draws its texts inside itself with
// a margin a reader can see, shared by the layouts' and the panels' tests.
// What counts is where the glyphs are drawn, measured as the drawing places
// them and before the labels' clip, so that a text cut at a label's side
// fails as well as one running onto a border.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "keyboard/views/KeyButtonBase.h"
#include "platform/ui/Label.h"

namespace tavrini::keyboard::test {

// Points between a text's glyphs and the edge of its key's face, and
// between them and the inner edge of its cell's border (a thin line round a
// single text, which looks closer); less reads as touching.
inline constexpr double kKeyMargin = 3;
inline constexpr double kCellMargin = 4;

// The white face of the key images: 3/48 to 45/48 of the width, 2/48 to
// 44/48 of the height; the shadow lies below it.
inline ui::Rect keyFace(const ui::View& key) {
  const ui::Rect b = key.bounds();
  return {b.width() * 3 / 48, b.height() * 2 / 48, b.width() * 42 / 48, b.height() * 42 / 48};
}

// Expects the glyphs of every shown label within `container` to lie inside
// `area` (in the container's coordinates) less `margin`; `what` names the
// container in a failure. Returns how many texts were checked.
inline int expectTextsInside(const ui::View& container, const ui::Rect& area, double margin,
                             const std::string& what) {
  int checked = 0;
  // Measured extents round to 1/1024 point.
  const ui::Rect inside = area.insetBy(margin - 0.01, margin - 0.01);
  auto visit = [&](auto&& self, const ui::View& view) -> void {
    if (view.isHidden()) return;
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) {
      const ui::Rect glyphs = label->unclippedGlyphBounds();
      if (!glyphs.isEmpty()) {
        ++checked;
        const ui::Rect at = label->convertRectToView(glyphs, &container);
        std::ostringstream message;
        message << what << ": \"" << label->text() << "\" at " << label->effectiveFont().pointSize()
                << " pt, glyphs " << at << ", not " << margin << " pt inside " << area;
        EXPECT_TRUE(inside.containsRect(at)) << message.str();
      }
    }
    for (const auto& subview : view.subviews()) self(self, *subview);
  };
  visit(visit, container);
  return checked;
}

// Every key of `keys` shows its texts on its face, with the margin.
template <typename Keys>
int expectKeyTextsInside(const Keys& keys, const std::string& what) {
  int checked = 0;
  for (const auto& key : keys) {
    checked +=
        expectTextsInside(*key, keyFace(*key), kKeyMargin, what + ", key " + std::to_string(key->Index));
  }
  return checked;
}

}  // namespace tavrini::keyboard::test
