// The letter keyboard's keys, their frames and the looks that follow the
// input mode, shift and composition.
#include "keyboard/layouts/Key26Layout.h"

#include <cctype>

#include "keyboard/layouts/LayoutParts.h"

namespace tavrini::keyboard {

namespace {

// Key indexes run through the letters 0 to 25 in row order, then through the eight function keys
// 26 to 33 in the order of functionKeys(). That gives kKeys = 34 and puts shift, language, number
// and punctuation at 26, 28, 30 and 32.
constexpr std::size_t kLetterKeys = 26;
constexpr std::size_t kKeys = 34;
constexpr std::size_t kShiftKey = 26;
constexpr std::size_t kLanguageKey = 28;
constexpr std::size_t kNumberKey = 30;
constexpr std::size_t kPunctuationKey = 32;

// The keys after the letters: texts and whether a hold is reported.
struct FunctionKey {
  std::vector<std::string> texts;
  bool longPress;
};
// Each entry holds the two texts handed to addKey, as the letter rows pass theirs. Of the eight
// keys, only backspace and the comma key report a hold.
const std::vector<FunctionKey>& functionKeys() {
  static const std::vector<FunctionKey> keys = {
      {{"⇧", ""}, false},   {{"⌫", ""}, true},  {{"中", "英"}, false},    {{"🌐", ""}, false},
      {{"123", ""}, false}, {{" ", ""}, false}, {{"  ，", "  。"}, true}, {{"⏎", ""}, false}};
  return keys;
}

// Only single-byte ASCII characters change case. Bytes of multi-byte UTF-8 sequences are left
// whole, so texts such as "符" or "  ，" pass through unchanged.
std::string withCase(std::string text, bool upper) {
  for (char& c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) c = static_cast<char>(upper ? std::toupper(byte) : std::tolower(byte));
  }
  return text;
}

void setBackgrounds(KeyButtonBase& key, const char* normal, const char* highlighted) {
  key.setBackgroundImage(ui::Image::named(normal), ui::ControlStateNormal);
  key.setBackgroundImage(ui::Image::named(highlighted), ui::ControlStateHighlighted);
}

void setWhite(KeyButtonBase& key) {
  setBackgrounds(key, "white_keyboard_9_normal.png", "white_keyboard_9_pressd.png");
}

void setGrey(KeyButtonBase& key) {
  setBackgrounds(key, "white_keyboard_9_gray_normal.png", "white_keyboard_9_gray_pressed.png");
}

void setMainLabel(KeyButtonBase& key, const std::string& text) {
  if (key.lblDigtal) key.lblDigtal->setText(text);
}

void setLettersLabel(KeyButtonBase& key, const std::string& text) {
  if (key.lblLetters) key.lblLetters->setText(text);
}

void setMainLabelFrame(KeyButtonBase& key, const ui::Rect& frame) {
  if (key.lblDigtal) key.lblDigtal->setFrame(frame);
}

}  // namespace

Key26Layout::Key26Layout(const ui::Rect& frame)
    : KeyboardBase(frame),
      row1_{{"1", "q"}, {"2", "w"}, {"3", "e"}, {"4", "r"}, {"5", "t"},
            {"6", "y"}, {"7", "u"}, {"8", "i"}, {"9", "o"}, {"0", "p"}},
      row2_{{"~", "a"}, {"!", "s"}, {"@", "d"}, {"#", "f"}, {"%", "g"},
            {"'", "h"}, {"&", "j"}, {"*", "k"}, {"?", "l"}},
      row3_{{"(", "z"}, {")", "x"}, {"-", "c"}, {"_", "v"}, {":", "b"}, {";", "n"}, {"/", "m"}} {
  inputMode = InputMode::English;
  keyboardType = KeyboardType::ABC;
  initLayout();
}

// Each gap reads isLandscape on every call, so key frames follow a rotation only when
// layoutSubviews recomputes them.
double Key26Layout::spacing() const {
  return isLandscape ? 3 : 6;
}
double Key26Layout::keySpacing() const {
  return isLandscape ? 5 : 6;
}
double Key26Layout::rowSpacing() const {
  return isLandscape ? 7 : 15;
}
double Key26Layout::topPadding() const {
  return isLandscape ? 3 : 6;
}

// Ten keys and ten gaps fill the width, and one gap's worth is left as the widest row's margins.
// With width 320 and the portrait gap of 6, each key is 26 wide.
double Key26Layout::keyWidth() const {
  return (frame().width() - 10 * keySpacing()) / 10;
}

// Four rows share the height left after three row gaps, the top padding and 3 more points at the
// bottom.
double Key26Layout::keyHeight() const {
  return (frame().height() - 3 * rowSpacing() - topPadding() - 3) / 4;
}

// For a width of 320 in portrait (key 26, gaps 6), the letter rows start at x 3, 19 and 51. The
// bottom row places key 28 at 3, 29 at 48, 30 at 93, space at 138 with width 63, comma at 207 and
// enter at 252 up to 317. That leaves 6 between keys and 3 at each edge, since the fixed keys take
// 8.5 key widths and six gaps.
ui::Rect Key26Layout::keyFrame(std::size_t i) const {
  const double W = frame().width();
  const double kw = keyWidth(), kh = keyHeight(), ks = keySpacing(), rs = rowSpacing(), sp = spacing();
  const double y1 = topPadding(), y2 = y1 + (kh + rs), y3 = y2 + (kh + rs), y4 = y3 + (kh + rs);
  // Each letter row is centred: n keys and n - 1 gaps in the middle of W.
  auto rowKey = [&](double n, std::size_t at, double y) {
    double x = (W - (n - 1) * (ks + kw) - kw) / 2;
    return ui::Rect(x + static_cast<double>(at) * (kw + ks), y, kw, kh);
  };
  if (i < 10) return rowKey(10, i, y1);
  // Indexes 10 to 18 form the middle row and 19 to 25 the last letter row. Shift (26) and
  // backspace (27) flank that last row, and any index past 32 falls to the enter frame.
  if (i < 19) return rowKey(9, i - 10, y2);
  if (i < 26) return rowKey(7, i - 19, y3);
  switch (i) {
    case 26:
      return {sp / 2, y3, 1.5 * kw, kh};
    case 27:
      return {W - sp / 2 - 1.5 * kw, y3, 1.5 * kw, kh};
    case 28:
      return {sp / 2, y4, 1.5 * kw, kh};
    case 29:
      return {1.5 * kw + 1.5 * sp, y4, 1.5 * kw, kh};
    case 30:
      return {3 * kw + 2.5 * sp, y4, 1.5 * kw, kh};
    case 31:
      return {4.5 * kw + 3.5 * sp, y4, W - 8.5 * kw - 6 * sp, kh};
    case 32:
      return {W - 4 * kw - 1.5 * sp, y4, 1.5 * kw, kh};
    default:
      return {W - 2.5 * kw - sp / 2, y4, 2.5 * kw, kh};
  }
}

void Key26Layout::initLayout() {
  // One wiring serves every key, letter or function: taps go to keyPressed and holds to the
  // long-press handler.
  KeyWiring wiring{"keyPressed:", [this](ui::Control& sender) { keyPressed(sender); },
                   [this](ui::GestureRecognizer& r) { keyButtonhandleLongPressForGestureRecognizer(r); }};
  const RowTable* rows[] = {&stringListaABCrow1(), &stringListaABCrow2(), &stringListaABCrow3()};
  std::size_t index = 0;
  // The index runs on across all three rows, so each key's Index matches the numbering keyFrame
  // uses. Letter keys always report a hold.
  for (const RowTable* row : rows) {
    for (const auto& texts : *row) {
      auto key = addKey(*this, keyFrame(index), static_cast<std::int64_t>(index), texts, KeyboardType::ABC,
                        wiring, true);
      key->setContentEdgeInsets({0, 1, 0, 0});
      ++index;
    }
  }
  // The function keys continue from index 26, so their order must match the index constants above.
  for (const FunctionKey& function : functionKeys()) {
    auto key = addKey(*this, keyFrame(index), static_cast<std::int64_t>(index), function.texts,
                      KeyboardType::ABC, wiring, function.longPress);
    key->setContentEdgeInsets({0, 1, 0, 0});
    ++index;
  }
  // The outer keys of the centred middle row also catch touches in the
  // empty space between them and the edges.
  auto keys = buttons();
  keys.at(10)->setMargin(20);
  keys.at(18)->setMargin(20);
}

ui::View* Key26Layout::hitTest(ui::Point point) {
  return hitTestFacesFirst(*this, point);
}

// Frames are recomputed after the base pass because the frame size or isLandscape may have
// changed. The bound touches only the 34 known keys, even when fewer or more buttons exist.
void Key26Layout::layoutSubviews() {
  KeyboardBase::layoutSubviews();
  auto keys = buttons();
  for (std::size_t i = 0; i < kKeys && i < keys.size(); ++i) keys[i]->setFrame(keyFrame(i));
}

void Key26Layout::keyButtonhandleLongPressForGestureRecognizer(ui::GestureRecognizer& recognizer) {
  handleLongPressForGestureRecognizer(&recognizer, KeyboardType::ABC, ControlType::Button);
}

void Key26Layout::keyPressed(ui::View& sender) {
  auto* key = dynamic_cast<KeyButtonBase*>(&sender);
  // Shift toggles case inside the layout only in English. In the Chinese modes key 26 shows "符"
  // and goes to the controller like any other key.
  if (key && key->Index == static_cast<std::int64_t>(kShiftKey) && inputMode == InputMode::English) {
    altKeyPressed(&sender);
    return;
  }
  KeyButtonClicked(&sender, KeyboardType::ABC, ControlType::Button);
}

void Key26Layout::altKeyPressed(ui::View*) {
  auto keys = buttons();
  // Nothing changes until all 34 keys exist.
  if (keys.size() < kKeys) return;
  // Each call flips altPressed. Both the shown letter and Letters, the text a tap reports, change
  // case, so "q" becomes "Q" and back.
  const bool upper = !altPressed;
  for (std::size_t i = 0; i < kLetterKeys; ++i) {
    auto& key = *keys[i];
    if (key.lblLetters) key.lblLetters->setText(withCase(key.lblLetters->text(), upper));
    key.Letters = withCase(key.Letters, upper);
  }
  auto& shift = *keys[kShiftKey];
  shift.setKImage(ui::Image::named(upper ? "caplock_choose.png" : "caplock.png"));
  shift.Digtal = upper ? "⬆︎" : "⇧";
  altPressed = upper;
}

// In English, shift gets the caps-lock image and key 32 becomes a grey "符" key. In the Chinese
// modes, "符" moves onto shift, and key 32 becomes a white key reporting "，" while its small label
// shows "。". The labels carry two leading spaces that the reported texts lack.
void Key26Layout::altKey2Split(InputMode mode) {
  auto keys = buttons();
  if (keys.size() < kKeys) return;
  auto& shift = *keys[kShiftKey];
  auto& punctuation = *keys[kPunctuationKey];
  const double w = shift.frame().width(), h = shift.frame().height();
  const bool english = mode == InputMode::English;
  if (english) {
    setMainLabel(shift, "");
    shift.setKImage(ui::Image::named("caplock.png"));
    shift.Digtal = "⇧";
    setMainLabel(punctuation, "符");
    setMainLabelFrame(punctuation, {0, 0.3 * h, w, 0.4 * h});
    punctuation.Digtal = "符";
    setLettersLabel(punctuation, "");
    punctuation.Letters = "";
    setGrey(punctuation);
  } else {
    shift.setKImage(nullptr);
    setMainLabel(punctuation, "  ，");
    // A fixed 0.2 points from the top, not a fraction of the height.
    setMainLabelFrame(punctuation, {0, 0.2, w, 0.4 * h});
    punctuation.Digtal = "，";
    setLettersLabel(punctuation, "  。");
    punctuation.Letters = "。";
    setWhite(punctuation);
    setMainLabel(shift, "符");
    shift.Digtal = "符";
  }
  // The Chinese modes show capitals while the keys report lower case.
  for (std::size_t i = 0; i < kLetterKeys; ++i) {
    // altPressed is left alone here, so a caller leaving caps on must clear it, as
    // handleLanguageKey does before calling.
    auto& key = *keys[i];
    if (key.lblLetters) key.lblLetters->setText(withCase(key.lblLetters->text(), !english));
    key.Letters = withCase(key.Letters, false);
  }
}

// Digtal names the mode a tap switches to, and Letters the mode in use. In English the key reports
// "中", so handleLanguageKey, seeing no "英", opens the nine-key pad.
void Key26Layout::getRightSwitchKey() {
  auto keys = buttons();
  if (keys.size() <= kLanguageKey) return;
  auto& key = *keys[kLanguageKey];
  const bool english = inputMode == InputMode::English;
  setMainLabel(key, "");
  key.Digtal = english ? "中" : "英";
  setLettersLabel(key, "");
  key.Letters = english ? "英" : "中";
  key.setKImage(ui::Image::named(english ? "en.png" : "cn.png"));
}

// While composing, shift reports an apostrophe under "分词", the number key becomes a white "，" key,
// and key 32's main face empties. Otherwise these three go back to "符", "123" and "，".
void Key26Layout::getWorkModeKey(bool composing) {
  auto keys = buttons();
  if (keys.size() < kKeys) return;
  auto& shift = *keys[kShiftKey];
  auto& number = *keys[kNumberKey];
  auto& punctuation = *keys[kPunctuationKey];
  const double w = number.frame().width(), h = number.frame().height();
  if (composing) {
    setMainLabel(shift, "分词");
    // One character assigned as such: assigning the literal "'" is taken by
    // GCC 12 at -O3 for an overlapping copy (a false -Wrestrict).
    shift.Digtal.assign(1, '\'');
    setMainLabel(number, "  ，");
    number.Digtal = "，";
    setWhite(number);
    setMainLabelFrame(number, {0, 0.2 * h, w, 0.8 * h});
    setMainLabel(punctuation, "");
    punctuation.Digtal = "";
  } else {
    setMainLabel(shift, "符");
    shift.Digtal = "符";
    setMainLabel(number, "123");
    number.Digtal = "123";
    setGrey(number);
    setMainLabelFrame(number, {0, 0.3 * h, w, 0.4 * h});
    setMainLabel(punctuation, "  ，");
    punctuation.Digtal = "，";
  }
  // This is set in both branches, so key 32 always reports "。" as its Letters.
  setLettersLabel(punctuation, "  。");
  punctuation.Letters = "。";
}

}  // namespace tavrini::keyboard
