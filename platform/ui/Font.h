// Fonts by name and text measuring.
//
// The keyboard asks for fonts by the names its designs use ("HelveticaNeue-Light",
// the system font, the bold system font); they map onto the installed Noto
// Sans CJK SC at the nearest weight, so Latin, Han and symbols share one face
// and Han characters keep their simplified-Chinese forms. Unknown names get
// the regular face rather than nothing.
//
// Measuring and drawing share one Pango set-up at 72 dpi, so a point measured
// is a point drawn, at any scale.
#pragma once

#include <string>

#include "platform/ui/Geometry.h"

namespace tavrini::ui {

class Font {
 public:
  // Weights on the usual 100 to 900 scale.
  enum Weight { Light = 300, Regular = 400, Medium = 500, Bold = 700 };

  Font() = default;
  Font(std::string family, int weight, double pointSize);

  static Font named(const std::string& name, double pointSize);
  static Font systemFont(double pointSize);
  static Font boldSystemFont(double pointSize);

  const std::string& family() const { return family_; }
  int weight() const { return weight_; }
  double pointSize() const { return pointSize_; }
  Font withSize(double pointSize) const { return Font(family_, weight_, pointSize); }

  // Height of one line of text in this font.
  double lineHeight() const;
  // Size of `text` laid out on one line (newlines still break lines).
  Size sizeOfText(const std::string& text) const;
  // Size of `text` wrapped at word boundaries to `width` (the width of the
  // widest line, the height of all lines).
  Size sizeOfText(const std::string& text, double width) const;
  // The glyphs of `text` that neither this font nor any installed font it
  // falls back on has: each draws as a box of hex digits.
  int missingGlyphs(const std::string& text) const;

  friend bool operator==(const Font&, const Font&) = default;

 private:
  std::string family_ = "Noto Sans CJK SC";
  int weight_ = Regular;
  double pointSize_ = 17;
};

// Points the font machinery at the project's own fontconfig file. Runs once,
// before the first use of Pango; every text operation calls it, so callers
// never need to, but a program may call it first thing to be safe.
void setUpFonts();

}  // namespace tavrini::ui
