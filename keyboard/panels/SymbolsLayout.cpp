/*
 * Lays out the symbols keyboard: a scrolling grid of symbols over the left 80% of the frame, a
 * segmented category bar below it, and four keys in the right 20%. The bar's segment titles double
 * as keys into the EmojisList property list. Choosing a segment loads that key's string array into
 * collectionViewData, which the grid's data source methods read. The right-column arrows page the
 * grid; the other keys, grid taps and long presses go to KeyButtonClicked or the long-press
 * handler with the Symbol keyboard type.
 */
#include "keyboard/panels/SymbolsLayout.h"

#include "keyboard/panels/GridCell.h"
#include "platform/foundation/Folders.h"

namespace tavrini::keyboard {

namespace {
// Fixed grid cell height; only the width follows orientation and category.
constexpr double kCellHeight = 40;
}

SymbolsLayout::SymbolsLayout(const ui::Rect& frame) : KeyboardBase(frame) {}

// The order matters: a segment index from the bar indexes this vector, and initLayout selects
// segments 0 and 3 by their titles.
const std::vector<std::string>& SymbolsLayout::bottomArray() {
  static const std::vector<std::string> titles{
      "常用", "中文", "英文", "表情", "对象", "数字", "地方", "邮件", "网络", "电话",   "时间",
      "图形", "数学", "序号", "拼音", "注音", "部首", "希腊", "拉丁", "俄语", "平假名", "片假名"};
  return titles;
}

// Each entry is one right-column key, top to bottom; the arrow entries are caught by
// btnKeyButtonClick.
const std::vector<std::vector<std::string>>& SymbolsLayout::stringListRight() {
  static const std::vector<std::vector<std::string>> texts{{"返回", ""}, {"⌫", ""}, {"↑", ""}, {"↓", ""}};
  return texts;
}

// The property list is read and parsed again on every call. The result is nullopt when the file is
// missing, unreadable or not a dictionary, and the error text is dropped.
std::optional<platform::PlistValue> SymbolsLayout::emojis() const {
  auto path = platform::PathForResource("EmojisList", "plist");
  if (!path) return std::nullopt;
  std::string error;
  auto value = platform::ReadPropertyList(*path, error);
  if (!value || !value->isDictionary()) return std::nullopt;
  return value;
}

// The right column starts one spacing past the grid's 80%. For a 400 by 200 frame with spacing 5:
// left 325, width 80 − 10 = 70, key height (200 − 25) / 4 = 43.75.
double SymbolsLayout::initLeft() const {
  return 0.8 * frame().width() + spacing;
}
double SymbolsLayout::width() const {
  return 0.2 * frame().width() - 2 * spacing;
}
double SymbolsLayout::height() const {
  return (frame().height() - 5 * spacing) * 0.25;
}
// Four columns in portrait, seven in landscape; a 320-point grid gives cells of 80 or about 45.7.
double SymbolsLayout::itemSizeWidth() const {
  double grid = 0.8 * frame().width();
  return isLandscape ? grid / 7 : grid * 0.25;
}
// Mail entries are wider: two per row in portrait, three in landscape.
double SymbolsLayout::mailWidth() const {
  double grid = 0.8 * frame().width();
  return isLandscape ? grid / 3 : grid * 0.5;
}

ui::Rect SymbolsLayout::keyFrame(int index) const {
  return rightColumnKeyFrame(frame().size, spacing, height(), index);
}

void SymbolsLayout::initLayout(const std::optional<std::string>& category) {
  // Iterates over a copy, since each removal changes the live subview list.
  for (auto view : std::vector(subviews())) view->removeFromSuperview();
  setButtons({});
  keyboardType = KeyboardType::Symbol;
  // The data is loaded before the collection view exists, so its first load already has the
  // category's list.
  setupData(category);
  configureCollectionView();

  ui::Size size = frame().size;
  tblBottom = std::make_shared<ui::SegmentedControl>(bottomArray());
  tblBottom->setFrame({0, size.height - bottomHeight, 0.8 * size.width, bottomHeight});
  tblBottom->setSegmentEdgeInset({0, 2, 0, 2});
  tblBottom->setSelectionIndicatorColor(ui::Color::lightGray());
  tblBottom->setSelectionStyle(ui::SegmentedControl::SelectionStyle::FullWidthStripe);
  tblBottom->setSelectionIndicatorLocation(ui::SegmentedControl::SelectionIndicatorLocation::Up);
  ui::SegmentedControl* bar = tblBottom.get();
  tblBottom->addTarget(this, "segmentedControlChangedValue:", ui::ValueChanged,
                       [this, bar](ui::Control&) { segmentedControlChangedValue(*bar); });
  // Only these two titles select a segment here; any other category sets no index in this method.
  if (category == "常用") {
    tblBottom->setSelectedSegmentIndex(0);
  } else if (category == "表情") {
    tblBottom->setSelectedSegmentIndex(3);
  }
  addSubview(tblBottom);

  buildRightColumn(
      *this, stringListRight(), [this](int i) { return keyFrame(i); },
      [this](KeyButtonBase& key) { btnKeyButtonClick(key); },
      [this](ui::GestureRecognizer& r) { keyButtonhandleLongPressForGestureRecognizer(r); });
}

void SymbolsLayout::layoutSubviews() {
  KeyboardBase::layoutSubviews();
  // Before initLayout has run there is nothing to place.
  if (!collectionView) return;
  ui::Size size = frame().size;
  collectionView->setFrame({0, spacing, 0.8 * size.width, size.height - 2 * spacing - bottomHeight});
  // Re-evaluated on each layout so a rotation switches between four and seven columns.
  layout->itemSize = {itemSizeWidth(), kCellHeight};
  collectionView->reloadData();
  collectionView->collectionViewLayout().invalidateLayout();
  // The bar is lifted one spacing above the bottom edge.
  if (tblBottom)
    tblBottom->setFrame({0, size.height - bottomHeight - spacing, 0.8 * size.width, bottomHeight});
  auto keys = buttons();
  // Only the first four buttons, the right column, are repositioned.
  for (int i = 0; i < static_cast<int>(keys.size()) && i < 4; ++i) keys[i]->setFrame(keyFrame(i));
}

void SymbolsLayout::btnKeyButtonClick(KeyButtonBase& sender) {
  // Digtal holds the key's title from stringListRight, so the arrows page the grid instead of
  // typing.
  if (sender.Digtal == "↑") {
    if (collectionView) pageUp(*collectionView);
  } else if (sender.Digtal == "↓") {
    if (collectionView) pageDown(*collectionView);
  } else {
    KeyButtonClicked(&sender, KeyboardType::Symbol, ControlType::Button);
  }
}

void SymbolsLayout::keyButtonhandleLongPressForGestureRecognizer(ui::GestureRecognizer& recognizer) {
  handleLongPressForGestureRecognizer(&recognizer, KeyboardType::Symbol, ControlType::Button);
}

// Returns empty when there is no category, no readable list, no such key or a non-array value;
// non-string entries are skipped.
std::vector<std::string> SymbolsLayout::emojiListForCategory(
    const std::optional<std::string>& category) const {
  std::vector<std::string> symbols;
  if (!category) return symbols;
  auto all = emojis();
  if (!all) return symbols;
  const platform::PlistValue* list = all->find(*category);
  if (!list || !list->isArray()) return symbols;
  for (const auto& entry : list->arrayValue())
    if (entry.isString()) symbols.push_back(entry.stringValue());
  return symbols;
}

void SymbolsLayout::setupData(const std::optional<std::string>& category) {
  curCategory = category;
  collectionViewData = emojiListForCategory(category);
}

void SymbolsLayout::configureCollectionView() {
  ui::Size size = frame().size;
  layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->scrollDirection = ui::ScrollDirection::Vertical;
  layout->itemSize = {itemSizeWidth(), kCellHeight};
  collectionView = std::make_shared<ui::CollectionView>(
      ui::Rect(0, spacing, 0.8 * size.width, size.height - spacing - bottomHeight), layout);
  collectionView->setScrollEnabled(true);
  collectionView->setDataSource(this);
  collectionView->setCollectionDelegate(this);
  registerGridCell(*collectionView, cellIdentifier);
  collectionView->setContentInset({});
  collectionView->setBackgroundColor(ui::Color::whiteColor());
  addSubview(collectionView);
}

void SymbolsLayout::segmentedControlChangedValue(ui::SegmentedControl& control) {
  long index = control.selectedSegmentIndex();
  // Guards the "no selection" index and any index past the titles.
  if (index < 0 || index >= static_cast<long>(bottomArray().size())) return;
  setupData(bottomArray()[index]);
  if (collectionView) {
    // Scrolls to the top without animation before reloading, so the new list starts at its first
    // row.
    collectionView->setContentOffset({0, 0}, false);
    collectionView->reloadData();
  }
}

std::optional<ui::Size> SymbolsLayout::sizeForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) {
  // "邮件" cells use the mail width; every other category uses the grid width.
  double w = curCategory == "邮件" ? mailWidth() : itemSizeWidth();
  return ui::Size{w, kCellHeight};
}

std::shared_ptr<ui::CollectionViewCell> SymbolsLayout::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
  // at() throws for a row past the current data rather than reading past it.
  return dequeueGridCell(view, cellIdentifier, indexPath, collectionViewData.at(indexPath.row));
}

void SymbolsLayout::didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) {
  // A cell that is not currently visible comes back null and the tap is ignored.
  auto cell = view.cellForItemAtIndexPath(indexPath);
  if (!cell) return;
  KeyButtonClicked(cell.get(), KeyboardType::Symbol, ControlType::CollectionViewCell);
}

}  // namespace tavrini::keyboard
