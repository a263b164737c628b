// Key looks: background images by keyboard type and index, label fonts and
// colours, glyphs for the special keys.
#include "keyboard/views/TrKeyButton.h"

#include <algorithm>
#include <string_view>

#include "platform/ui/Graphics.h"

namespace tavrini::keyboard {

namespace {

constexpr const char* kFont = "HelveticaNeue-Light";
constexpr double kLettersPointSize = 20;
constexpr const char* kWhiteNormal = "white_keyboard_9_normal.png";
constexpr const char* kGrayNormal = "white_keyboard_9_gray_normal.png";
constexpr const char* kGrayPressed = "white_keyboard_9_gray_pressed.png";
constexpr const char* kNumberPressed = "white_keyboard_9_pressed.png";
constexpr const char* kWhitePressed = "white_keyboard_9_pressd.png";

// Grey keys as bit sets over the index.
constexpr std::uint64_t kT9Gray = 0x37888;      // 3, 7, 11, 12, 13, 14, 16, 17
constexpr std::uint64_t kNumberGray = 0x19008;  // 3, 12, 15, 16

bool inSet(std::uint64_t set, std::int64_t index) {
  return index >= 0 && index < 64 && ((set >> index) & 1);
}

const ui::Color kGreyText = ui::Color::rgb255(172, 172, 172);
const ui::Color kLettersUp = ui::Color::rgb255(133, 144, 146);

// The white face of the key images covers 3/48 to 45/48 of a key's width
// and 2/48 to 44/48 of its height; below it lies the shadow. Texts stay on
// the face, kTextMargin points clear of its edges.
constexpr double kFaceLeft = 3.0 / 48;
constexpr double kFaceRight = 45.0 / 48;
constexpr double kFaceTop = 2.0 / 48;
constexpr double kFaceBottom = 44.0 / 48;
constexpr double kTextMargin = 3;
// The least room, in points, between the glyphs of the hint and of the main
// text below it.
constexpr double kGlyphGap = 2;
// What the letter keys show as hints and as letters. A key whose text is
// plain ASCII is placed by all of these rather than by its own, so that the
// keys of a row keep one line for their hints and one for their letters.
constexpr const char* kHintTexts = "0123456789~!@#%'&*?()-_:;/";
constexpr const char* kLetterTexts = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// How far glyphs reach above and below the middle of their line (where a
// label centres the line), per point of font size.
struct GlyphReach {
  double above = 0, below = 0;
};

// Measured at the label's own size, whose glyphs its drawing needs anyway;
// without hinting the reach grows with the size.
GlyphReach measureReach(const std::string& text, double pointSize) {
  const ui::Rect glyphs =
      ui::Graphics::textGlyphBounds(text, ui::Font::named(kFont, pointSize), ui::Rect(0, 0, 1e6, 0),
                                    ui::TextStyle{ui::TextAlignment::Left, ui::LineBreakMode::Clip, 1});
  if (glyphs.isEmpty()) return {};
  return {-glyphs.minY() / pointSize, glyphs.maxY() / pointSize};
}

// The reach of a label's text; plain ASCII counts as the whole `sample`.
// Keys show few texts: each is measured once.
GlyphReach reachOf(const std::string& text, std::string_view sample, double pointSize) {
  const bool ascii =
      std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const std::string_view measured = ascii ? sample : std::string_view(text);
  static std::vector<std::pair<std::string, GlyphReach>> known;
  for (const auto& [seen, reach] : known) {
    if (seen == measured) return reach;
  }
  if (known.size() >= 16) known.erase(known.begin());
  known.emplace_back(measured, measureReach(std::string(measured), pointSize));
  return known.back().second;
}

// A label's font at another size; one at that size already is not redrawn.
void resize(ui::Label& label, double pointSize) {
  if (label.font().pointSize() != pointSize) label.setFont(label.font().withSize(pointSize));
}

// A hint over letters: their sizes and the middles of their lines.
struct Stack {
  double hintSize, lettersSize, hint, main;
};

// Stacks the hint `h` over the letters `m` on a key `height` points tall,
// starting from the sizes and line middles as designed. A key too short for
// both at those sizes (landscape) shows both smaller alike; then both go on
// the face, clear of its edges, and apart, each moving half the way where
// the face leaves room.
// A tall key keeps them as designed.
Stack stack(const GlyphReach& h, const GlyphReach& m, Stack s, double height) {
  const double top = kFaceTop * height + kTextMargin, bottom = kFaceBottom * height - kTextMargin;
  const double fit =
      (bottom - top - kGlyphGap) / (s.hintSize * (h.above + h.below) + s.lettersSize * (m.above + m.below));
  if (fit < 1) {
    // However short the key, the texts keep a tenth of their size.
    s.hintSize *= std::max(fit, 0.1);
    s.lettersSize *= std::max(fit, 0.1);
  }
  s.hint = std::max(s.hint, top + s.hintSize * h.above);
  s.main = std::min(s.main, bottom - s.lettersSize * m.below);
  const double shortfall = s.hintSize * h.below + kGlyphGap + s.lettersSize * m.above - (s.main - s.hint);
  if (shortfall > 0) {
    const double up = std::max(0.0, s.hint - s.hintSize * h.above - top);
    const double down = std::max(0.0, bottom - s.lettersSize * m.below - s.main);
    const double rise = std::min(up, std::max(shortfall / 2, shortfall - down));
    s.hint -= rise;
    s.main += std::min(down, shortfall - rise);
  }
  return s;
}

}  // namespace

TrKeyButton::TrKeyButton(const ui::Rect& frame) : KeyButtonBase(frame) {}

TrKeyButton::TrKeyButton(const ui::Rect& frame, std::int64_t index, const std::vector<std::string>& arText,
                         KeyboardType type)
    : KeyButtonBase(frame) {
  const double W = frame.width(), H = frame.height();
  Index = index;
  ArText = arText;
  KType = type;
  Digtal = arText.size() > 0 ? arText[0] : std::string();
  Letters = arText.size() > 1 ? arText[1] : std::string();
  SetTextAndBackgroundImage(Index, ArText, KType);

  if (!Digtal.empty()) {
    bool hasLetters = !Letters.empty();
    lblDigtal = std::make_shared<ui::Label>(ui::Rect(0, 0, W, 0.4 * H));
    mainPointSize_ = index == 32 ? 18 : hasLetters ? 11 : 17;
    lblDigtal->setFont(ui::Font::named(kFont, mainPointSize_));
    lblDigtal->setTextAlignment(ui::TextAlignment::Center);
    lblDigtal->setBackgroundColor(ui::Color::clear());
    lblDigtal->setAdjustsFontSizeToFitWidth(true);
    lblDigtal->setLineBreakMode(ui::LineBreakMode::WordWrap);
    lblDigtal->setTextColor(!hasLetters || index == 32 ? ui::Color::black() : kGreyText);
    addSubview(lblDigtal);

    if (hasLetters) {
      lblLetters = std::make_shared<ui::Label>(ui::Rect(0, 0.2 * H, W, 0.8 * H));
      lblLetters->setFont(ui::Font::named(kFont, kLettersPointSize));
      lblLetters->setTextAlignment(ui::TextAlignment::Center);
      lblLetters->setBackgroundColor(ui::Color::clear());
      lblLetters->setText(Letters);
      lblLetters->setTextColor(ui::Color::black());
      lblLetters->setAdjustsFontSizeToFitWidth(true);
      addSubview(lblLetters);
    }

    // The glyph rule: the first matching row applies.
    auto emptyLetters = [&] {
      if (lblLetters) lblLetters->setText("");
    };
    if (Digtal == "\U0001F310") {
      addGlyph("earth.png");
    } else if (Digtal == "\u232B") {
      addGlyph("white_back.png");
    } else if (Digtal == "\u21E7") {
      addGlyph("caplock.png");
    } else if (Digtal == "\u2B06\uFE0E") {
      // Shown as an empty key; the layout draws its arrow.
    } else if (Digtal == "\u4E2D") {
      emptyLetters();
      addGlyph("en.png");
    } else if (Digtal == "\u82F1") {
      emptyLetters();
      addGlyph("cn.png");
    } else if (Letters == "\u2423") {
      emptyLetters();
      addGlyph("spacel2.png");
    } else {
      lblDigtal->setText(Digtal);
    }
    // As designed for now; the first layout pass fits them to the glyphs.
    placeLabels(false);
  }
  if (index == 31) addGlyph("spacel.png");
}

void TrKeyButton::placeLabels(bool fitGlyphs) {
  // A key that showed no text when made has no labels; one whose text was
  // emptied later (the punctuation key while composing) still places them.
  if (!lblDigtal && !lblLetters) return;
  const double W = bounds().width(), H = bounds().height();
  // As designed: the main label (0, y, W, 0.4H) with y = 2 over letters,
  // else 0.3H; the letters label (0, 0.2H, W, 0.8H); each centres its line.
  Stack s{mainPointSize_, kLettersPointSize, (Letters.empty() ? 0.3 * H : 2) + 0.2 * H, 0.6 * H};
  // Every text of the key, however long, is drawn smaller rather than past
  // the face's margin; the insets hold for the frames layouts give the labels.
  const ui::EdgeInsets onFace{kFaceTop * H + kTextMargin, kFaceLeft * W + kTextMargin,
                              (1 - kFaceBottom) * H + kTextMargin, (1 - kFaceRight) * W + kTextMargin};
  // Texts written after creation may have no label to place.
  if (!Letters.empty() && lblLetters) {
    if (fitGlyphs) {
      s = stack(reachOf(lblDigtal ? lblDigtal->text() : std::string(), kHintTexts, s.hintSize),
                reachOf(lblLetters->text(), kLetterTexts, s.lettersSize), s, H);
    }
    resize(*lblLetters, s.lettersSize);
    lblLetters->setFrame(ui::Rect(0, s.main - 0.4 * H, W, 0.8 * H));
    lblLetters->setGlyphInsets(onFace);
  }
  if (lblDigtal) {
    lblDigtal->setGlyphInsets(onFace);
    resize(*lblDigtal, s.hintSize);
    lblDigtal->setFrame(ui::Rect(0, s.hint - 0.2 * H, W, 0.4 * H));
  }
}

void TrKeyButton::addGlyph(const std::string& imageName) {
  // A later glyph replaces the reference; the earlier view stays a subview.
  imageKView = std::make_shared<ui::ImageView>(ui::Image::named(imageName));
  imageKView->setCenter({bounds().width() / 2, bounds().height() / 2});
  addSubview(imageKView);
}

std::pair<std::string, std::string> TrKeyButton::backgroundImageNames(std::int64_t index, KeyboardType type) {
  switch (type) {
    case KeyboardType::T9:
      return {inSet(kT9Gray, index) ? kGrayNormal : kWhiteNormal, kGrayPressed};
    case KeyboardType::Number:
      return {inSet(kNumberGray, index) ? kGrayNormal : kWhiteNormal, kNumberPressed};
    case KeyboardType::Cand:
      return {kWhiteNormal, kWhitePressed};
    default: {
      bool white = (index >= 0 && index <= 25) || index == 31;
      return white ? std::pair<std::string, std::string>{kWhiteNormal, kWhitePressed}
                   : std::pair<std::string, std::string>{kGrayNormal, kGrayPressed};
    }
  }
}

void TrKeyButton::SetTextAndBackgroundImage(std::int64_t index, const std::vector<std::string>&,
                                            KeyboardType type) {
  auto [normal, highlighted] = backgroundImageNames(index, type);
  setBackgroundImage(ui::Image::named(normal), ui::ControlStateNormal);
  setBackgroundImage(ui::Image::named(highlighted), ui::ControlStateHighlighted);
}

void TrKeyButton::layoutSubviews() {
  KeyButtonBase::layoutSubviews();
  placeLabels(true);
  if (imageKView) imageKView->setCenter({bounds().width() / 2, bounds().height() / 2});
}

void TrKeyButton::ClickDown() {
  if (lblDigtal) lblDigtal->setTextColor(ui::Color::whiteColor());
  if (lblLetters) lblLetters->setTextColor(ui::Color::whiteColor());
}

void TrKeyButton::ClickUp() {
  if (lblDigtal) lblDigtal->setTextColor(ui::Color::black());
  if (lblLetters) lblLetters->setTextColor(kLettersUp);
}

}  // namespace tavrini::keyboard
