// One key: a button that knows its place in its layout, its two texts, the
// keyboard type of its layout, the labels and glyph that show it, and a
// horizontal touch margin that widens the area in which it takes touches.
//
// The fields are plain data with the names the layouts and the controller
// use; writing a text changes no label and writing a view reference adds or
// removes no subview. TrKeyButton creates the labels and the glyph.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "keyboard/model/Enums.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace tavrini::keyboard {

class KeyButtonBase : public ui::Button {
 public:
  // Every field at its initial value: index 0, no texts, type Unknown, no
  // labels or glyph, margin 5.
  explicit KeyButtonBase(const ui::Rect& frame);

  // The key's position in its layout's `buttons`.
  std::int64_t Index = 0;
  // The texts as given at creation: main text, then letters.
  std::vector<std::string> ArText;
  KeyboardType KType = KeyboardType::Unknown;
  // The main text (a digit, a symbol, a word or a function such as "⌫").
  std::string Digtal;
  // The secondary text: a digit key's letters, a letter key's letter.
  std::string Letters;
  std::shared_ptr<ui::Label> lblDigtal;
  std::shared_ptr<ui::Label> lblLetters;
  std::shared_ptr<ui::ImageView> imageKView;
  // How far beyond the left and right edges the key takes touches, in points.
  double margin = 5;

  void setMargin(double value) { margin = value; }
  // Shows `image` in the glyph view (an absent image empties it); a key
  // without a glyph view is left as it is.
  void setKImage(std::shared_ptr<ui::Image> image);

  // The bounds widened by `margin` on both sides (not at all when the
  // margin is 0 or less); top and bottom never move. Where the widened areas
  // of neighbours overlap, the later subview wins as hit testing goes.
  bool pointInside(ui::Point point) const override;
};

}  // namespace tavrini::keyboard
