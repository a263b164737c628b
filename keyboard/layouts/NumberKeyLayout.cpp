// The number pad's list, its 17 keys and their frames.
#include "keyboard/layouts/NumberKeyLayout.h"

#include "keyboard/layouts/LayoutParts.h"

namespace tavrini::keyboard {

namespace {
// Keys 0 to 15 are the grid and take their texts from stringListT9123; key 16 is the symbols key
// under the list.
constexpr std::size_t kGridKeys = 16;
constexpr std::size_t kSymbolsKey = 16;
}  // namespace

NumberKeyLayout::NumberKeyLayout(const ui::Rect& frame)
    : KeyboardBase(frame),
      stringListT9123{{"1", ""},    {"2", ""}, {"3", ""}, {"⌫", ""}, {"4", ""}, {"5", ""},
                      {"6", ""},    {".", ""}, {"7", ""}, {"8", ""}, {"9", ""}, {"#", ""},
                      {"返回", ""}, {"0", ""}, {"␣", ""}, {"⏎", ""}},
      tbldata_{"/", "+", "-", "*", ":", "=", "@", "_"} {
  initLayout();
}

double NumberKeyLayout::keyWidth() const {
  // There are five equal columns, the list's and four grid columns, with six gaps: a 320-point pad
  // at spacing 6 gives (320 − 36) / 5 = 56.8.
  return (frame().width() - 6 * spacing()) / 5;
}

double NumberKeyLayout::keyHeight() const {
  // There are four rows with five gaps: a 216-point pad gives (216 − 30) / 4 = 46.5.
  return (frame().height() - 5 * spacing()) / 4;
}

ui::Rect NumberKeyLayout::listFrame() const {
  const double sp = spacing();
  // The list runs from the top down to one gap above the symbols key: 216 − 18 − 46.5 = 151.5
  // tall, ending at 157.5, with the key at 163.5.
  return {sp, sp, keyWidth(), frame().height() - 3 * sp - keyHeight()};
}

ui::Rect NumberKeyLayout::keyFrame(std::size_t i) const {
  const double sp = spacing(), kw = keyWidth(), kh = keyHeight();
  if (i == kSymbolsKey) return {sp, frame().height() - sp - kh, kw, kh};
  // Key i sits in column i % 4 and row i / 4, right of the list column; key 7 at 320 by 216 lands
  // at x 257.2, y 58.5 and ends 6 points short of the edge.
  return {kw + 2 * sp + static_cast<double>(i % 4) * (kw + sp), sp + static_cast<double>(i / 4) * (kh + sp),
          kw, kh};
}

void NumberKeyLayout::initLayout() {
  keyboardType = KeyboardType::Number;
  tblleft = makeLeftList(listFrame(), tbldata_.size(), this);
  addSubview(tblleft);

  KeyWiring wiring{"btnKeyButtonClick:", [this](ui::Control& sender) { btnKeyButtonClick(sender); },
                   [this](ui::GestureRecognizer& r) { keyButtonhandleLongPressForGestureRecognizer(r); }};
  // Keys are appended to buttons() in index order, which layoutSubviews relies on when it gives
  // buttons()[i] the frame of key i.
  for (std::size_t i = 0; i < kGridKeys; ++i) {
    addKey(*this, keyFrame(i), static_cast<std::int64_t>(i), stringListT9123.at(i), KeyboardType::Number,
           wiring, true);
  }
  // The symbols key gets no long-press recogniser, unlike the grid keys.
  addKey(*this, keyFrame(kSymbolsKey), static_cast<std::int64_t>(kSymbolsKey), {"符", ""},
         KeyboardType::Number, wiring, false);
}

ui::View* NumberKeyLayout::hitTest(ui::Point point) {
  return hitTestFacesFirst(*this, point);
}

void NumberKeyLayout::layoutSubviews() {
  KeyboardBase::layoutSubviews();
  if (tblleft) tblleft->setFrame(listFrame());
  auto keys = buttons();
  // Only the first 17 buttons are placed, and fewer if fewer exist.
  for (std::size_t i = 0; i <= kSymbolsKey && i < keys.size(); ++i) keys[i]->setFrame(keyFrame(i));
}

void NumberKeyLayout::btnKeyButtonClick(ui::View& sender) {
  KeyButtonClicked(&sender, KeyboardType::Number, ControlType::Button);
}

void NumberKeyLayout::keyButtonhandleLongPressForGestureRecognizer(ui::GestureRecognizer& recognizer) {
  handleLongPressForGestureRecognizer(&recognizer, KeyboardType::Number, ControlType::Button);
}

std::shared_ptr<ui::View> NumberKeyLayout::makeTableCellView(ui::ListView&, const ui::Rect& rect) {
  return makeListRowView(rect);
}

void NumberKeyLayout::fillTableCell(ui::ListView&, ui::View& content, const ui::IndexPath& indexPath) {
  fillListRow(content, tbldata_, indexPath.row);
}

void NumberKeyLayout::tableCellSelected(ui::ListView&, ui::View& selected, const ui::IndexPath& indexPath,
                                        ui::View*) {
  // Reported as the number pad's own row: the controller inserts its text
  // directly, whatever the nine-key pad's list shows at the time.
  if (indexPath.row < tbldata_.size()) KeyButtonClicked(&selected, KeyboardType::Number, ControlType::Table);
}

}  // namespace tavrini::keyboard
