// Key looks: background images by keyboard type and index, label fonts and
// colours, glyphs for the special keys.
#include "keyboard/views/TrKeyButton.h"

#include <algorithm>

namespace tavrini::keyboard {

namespace {

constexpr const char* kFont = "HelveticaNeue-Light";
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
    lblDigtal = std::make_shared<ui::Label>(ui::Rect(0, mainLabelY(H), W, 0.4 * H));
    double size = index == 32 ? 18 : hasLetters ? 11 : 17;
    lblDigtal->setFont(ui::Font::named(kFont, size));
    lblDigtal->setTextAlignment(ui::TextAlignment::Center);
    lblDigtal->setBackgroundColor(ui::Color::clear());
    lblDigtal->setAdjustsFontSizeToFitWidth(true);
    lblDigtal->setLineBreakMode(ui::LineBreakMode::WordWrap);
    lblDigtal->setTextColor(!hasLetters || index == 32 ? ui::Color::black() : kGreyText);
    addSubview(lblDigtal);

    if (hasLetters) {
      lblLetters = std::make_shared<ui::Label>(ui::Rect(0, 0.2 * H, W, 0.8 * H));
      lblLetters->setFont(ui::Font::named(kFont, lettersPointSize(H)));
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
  }
  if (index == 31) addGlyph("spacel.png");
}

double TrKeyButton::lettersPointSize(double height) {
  // 20 points on a key of portrait height; a shorter key (landscape) gets a
  // smaller letter, which would otherwise run into the hint above it.
  return std::min(20.0, 0.5 * height);
}

double TrKeyButton::mainLabelY(double height) const {
  return Letters.empty() ? 0.3 * height : 2;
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
  const double W = bounds().width(), H = bounds().height();
  if (!Digtal.empty()) {
    // Texts written after creation may have no label to place.
    if (lblDigtal) lblDigtal->setFrame(ui::Rect(0, mainLabelY(H), W, 0.4 * H));
    if (!Letters.empty() && lblLetters) {
      lblLetters->setFrame(ui::Rect(0, 0.2 * H, W, 0.8 * H));
      lblLetters->setFont(lblLetters->font().withSize(lettersPointSize(H)));
    }
  }
  if (imageKView) imageKView->setCenter({W / 2, H / 2});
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
