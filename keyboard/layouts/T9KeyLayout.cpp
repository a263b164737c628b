// The nine-key pad: its list, its 17 keys and their frames.
#include "keyboard/layouts/T9KeyLayout.h"

#include <string_view>

#include "keyboard/layouts/LayoutParts.h"
#include "platform/foundation/Graphemes.h"

namespace tavrini::keyboard {

namespace {

// The bottom row's texts; the grid's come from stringListT9.
const std::vector<std::vector<std::string>>& bottomRowTexts() {
  // These are the texts of keys 12 to 16, [main, second] each; the grid reads only the first 12
  // entries of stringListT9, and the bottom row takes these instead.
  static const std::vector<std::vector<std::string>> texts = {
      {"英", "中"}, {"🌐", ""}, {"123", ""}, {"0", "␣"}, {"⏎", ""}};
  return texts;
}

constexpr std::size_t kGridKeys = 12;
constexpr std::size_t kKeys = 17;
// Key 7 ends the grid's second row; key 15, the space key, is the only bottom key given a long
// press.
constexpr std::size_t kWorkModeKey = 7;
constexpr std::size_t kSpaceKey = 15;

}  // namespace

const std::vector<std::string>& T9KeyLayout::punctuationRows() {
  static const std::vector<std::string> rows = {"，", "。", "？", "！", "...", "：", "；", "～"};
  return rows;
}

T9KeyLayout::T9KeyLayout(const ui::Rect& frame)
    : KeyboardBase(frame),
      tbldata(punctuationRows()),
      stringListT9{{"1", ""},    {"2", "ABC"}, {"3", "DEF"},  {"⌫", ""},    {"4", "GHI"},  {"5", "JKL"},
                   {"6", "MNO"}, {"^_^", ""},  {"7", "PQRS"}, {"8", "TUV"}, {"9", "WXYZ"}, {"符", ""},
                   {"123", ""},  {"0", "␣"},   {"中/英", ""}, {"⏎", ""}} {}

double T9KeyLayout::topPadding() const {
  return isLandscape ? 3 : 6;
}
double T9KeyLayout::spacing() const {
  return isLandscape ? 6 : 4;
}
double T9KeyLayout::bottomKeyHeight() const {
  return isLandscape ? 30 : 39;
}
double T9KeyLayout::rightKeyWidth() const {
  return isLandscape ? 109 : 47;
}
double T9KeyLayout::tblleftWidth() const {
  return isLandscape ? 81 : 50;
}
double T9KeyLayout::baseWidth() const {
  return isLandscape ? 72 : 38;
}

double T9KeyLayout::keyHeight() const {
  // Three grid rows share what the top padding, the bottom row and four gaps leave: portrait at
  // 216 points gives (216 − 16 − 6 − 39) / 3 ≈ 51.67.
  return (frame().height() - 4 * spacing() - topPadding() - bottomKeyHeight()) / 3;
}

double T9KeyLayout::keyWidth() const {
  // Three equal middle columns share what the list, the wider right column and six gaps leave:
  // portrait at 320 gives (320 − 50 − 24 − 47) / 3 ≈ 66.33.
  return (frame().width() - tblleftWidth() - 6 * spacing() - rightKeyWidth()) / 3;
}

ui::Rect T9KeyLayout::listFrame() const {
  // The list runs from the top padding to one gap above the bottom row: portrait at 216 gives 163
  // tall, ending at 169 with the bottom row at 173.
  return {spacing(), topPadding(), tblleftWidth(),
          frame().height() - 2 * spacing() - topPadding() - bottomKeyHeight()};
}

ui::Rect T9KeyLayout::keyFrame(std::size_t i) const {
  const double sp = spacing(), kw = keyWidth(), kh = keyHeight(), tp = topPadding();
  if (i < kGridKeys) {
    double x = tblleftWidth() + 2 * sp + static_cast<double>(i % 4) * (kw + sp);
    double y = tp + static_cast<double>(i / 4) * (kh + sp);
    // The fourth column uses rightKeyWidth; key 3 in portrait at 320 starts at 50 + 8 + 3 × 70.33
    // = 269 and ends at 316, one gap from the edge.
    return {x, y, i % 4 == 3 ? rightKeyWidth() : kw, kh};
  }
  const double W = frame().width(), bw = baseWidth(), bkh = bottomKeyHeight();
  const double yb = tp + 3 * (kh + sp);
  switch (i) {
    case 12:
      return {sp, yb, bw, bkh};
    case 13:
      return {bw + 2 * sp, yb, bw, bkh};
    case 14:
      return {2 * bw + 3 * sp, yb, bw, bkh};
    case 15:
      // The space key takes what the other four leave: portrait at 320 gives 320 − 171 − 24 = 125,
      // ending at 255, one gap before return.
      return {3 * bw + 4 * sp, yb, W - 4.5 * bw - 6 * sp, bkh};
    default:
      // Return, and any higher index, is one and a half base widths wide and ends one gap from the
      // right edge.
      return {W - 1.5 * bw - sp, yb, 1.5 * bw, bkh};
  }
}

void T9KeyLayout::setKeyboardStyle(KeyboardStyle) {
  inputMode = InputMode::ChineseABC;
  keyboardType = KeyboardType::T9;

  // The list's cell count is taken from tbldata as it stands now.
  tblleft = makeLeftList(listFrame(), tbldata.size(), this);
  addSubview(tblleft);

  KeyWiring wiring{"btnKeyButtonClick:", [this](ui::Control& sender) { btnKeyButtonClick(sender); },
                   [this](ui::GestureRecognizer& r) { keyButtonhandleLongPressForGestureRecognizer(r); }};
  for (std::size_t i = 0; i < kGridKeys; ++i) {
    addKey(*this, keyFrame(i), static_cast<std::int64_t>(i), stringListT9.at(i), KeyboardType::T9, wiring,
           true);
  }
  for (std::size_t i = kGridKeys; i < kKeys; ++i) {
    auto key = addKey(*this, keyFrame(i), static_cast<std::int64_t>(i), bottomRowTexts()[i - kGridKeys],
                      KeyboardType::T9, wiring, i == kSpaceKey);
    key->setContentEdgeInsets({0, 1, 0, 0});
  }
}

ui::View* T9KeyLayout::hitTest(ui::Point point) {
  return hitTestFacesFirst(*this, point);
}

void T9KeyLayout::layoutSubviews() {
  KeyboardBase::layoutSubviews();
  placeAll();
}

void T9KeyLayout::placeAll() {
  // Before setKeyboardStyle has built the list, a layout pass places nothing, keys included.
  if (!tblleft) return;
  tblleft->setFrame(listFrame());
  auto keys = buttons();
  for (std::size_t i = 0; i < kKeys && i < keys.size(); ++i) keys[i]->setFrame(keyFrame(i));
}

void T9KeyLayout::keyButtonhandleLongPressForGestureRecognizer(ui::GestureRecognizer& recognizer) {
  handleLongPressForGestureRecognizer(&recognizer, KeyboardType::T9, ControlType::Button);
}

void T9KeyLayout::btnKeyButtonClick(ui::View& sender) {
  KeyButtonClicked(&sender, KeyboardType::T9, ControlType::Button);
}

std::shared_ptr<ui::View> T9KeyLayout::makeTableCellView(ui::ListView&, const ui::Rect& rect) {
  return makeListRowView(rect);
}

void T9KeyLayout::fillTableCell(ui::ListView&, ui::View& content, const ui::IndexPath& indexPath) {
  fillListRow(content, tbldata, indexPath.row);
}

void T9KeyLayout::tableCellSelected(ui::ListView&, ui::View& selected, const ui::IndexPath& indexPath,
                                    ui::View*) {
  if (indexPath.row < tbldata.size()) KeyButtonClicked(&selected, KeyboardType::T9, ControlType::Table);
}

void T9KeyLayout::getWorkModeKey(bool composing) {
  auto keys = buttons();
  // Before the keys are built there is no key 7, and nothing changes.
  if (keys.size() <= kWorkModeKey) return;
  const std::string title = composing ? "清空" : "^_^";
  auto& key = *keys[kWorkModeKey];
  // The title label may be absent; Digtal is written either way.
  if (key.lblDigtal) key.lblDigtal->setText(title);
  key.Digtal = title;
}

void T9KeyLayout::reset() {
  tbldata = punctuationRows();
  bOrigin = true;
  if (tblleft) tblleft->setNumberOfCells(tbldata.size());
}

std::vector<std::string> T9KeyLayout::reload(const std::string& text) {
  bOrigin = false;
  tbldata.clear();
  std::string_view rest = text;
  while (!rest.empty()) {
    // The cut is used as the byte length of the first character: "你好" becomes rows "你" and "好",
    // and empty text leaves no rows.
    std::size_t cut = platform::GraphemeOffset(rest, 1);
    // A zero cut would never shorten `rest`; the remainder then becomes one last row, so the loop
    // ends.
    if (cut == 0) cut = rest.size();
    tbldata.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
  }
  return tbldata;
}

}  // namespace tavrini::keyboard
