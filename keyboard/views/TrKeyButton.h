// The concrete key of every layout and panel.
//
// At creation it chooses its background images for the normal and the
// pressed state by keyboard type and index, creates the main-text label and
// the letters label, and on the special keys (globe, backspace, shift,
// language, space) shows a glyph image instead of text. Each layout pass puts
// the labels and the glyph back in place for the key's current size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "keyboard/views/KeyButtonBase.h"

namespace tavrini::keyboard {

class TrKeyButton : public KeyButtonBase {
 public:
  // A bare key: no labels, no glyph, no background images.
  explicit TrKeyButton(const ui::Rect& frame);
  // A key with its texts (main text, then letters; a missing text counts as
  // empty) in a layout of keyboard type `type`.
  TrKeyButton(const ui::Rect& frame, std::int64_t index, const std::vector<std::string>& arText,
              KeyboardType type);

  void layoutSubviews() override;
  // Sets the normal and the highlighted background image by the keyboard
  // type and the index; the texts are not read.
  virtual void SetTextAndBackgroundImage(std::int64_t index, const std::vector<std::string>& arText,
                                         KeyboardType type);
  // Label colours of a pressed key (white) and of a released one.
  virtual void ClickDown();
  virtual void ClickUp();

  // The background image names for a key, as (normal, highlighted).
  static std::pair<std::string, std::string> backgroundImageNames(std::int64_t index, KeyboardType type);

 private:
  void addGlyph(const std::string& imageName);
  // Frames and sizes of the labels for the key's current size, as designed
  // or, with `fitGlyphs`, fitted to the texts: over letters, both on the
  // key's face and the hint's glyphs clear of the letters'. Every text keeps
  // a margin from the face's edges, drawn smaller where it would not.
  void placeLabels(bool fitGlyphs);

  // The main label's point size as created; a short key shows it smaller.
  double mainPointSize_ = 0;
};

}  // namespace tavrini::keyboard
