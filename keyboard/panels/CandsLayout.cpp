/*
 * Builds and runs the expanded candidate panel. initLayout clears the panel, keeps the words and
 * builds a vertical flow-layout grid over the left four fifths. It then adds the right-hand key
 * column through the shared grid helpers. The panel is the grid's data source and delegate, so the
 * grid asks it for counts, cells and item sizes. layoutSubviews recomputes the grid unit and
 * frames and reloads the grid. Taps on cells and keys go to KeyButtonClicked, except the two
 * paging keys.
 */
#include "keyboard/panels/CandsLayout.h"

#include "keyboard/panels/GridCell.h"

namespace tavrini::keyboard {

namespace {
constexpr double kCellHeight = 40;
constexpr double kMeasureFontSize = 17;

double measuredWidth(const std::string& text) {
  return ui::Font::systemFont(kMeasureFontSize).sizeOfText(text).width;
}
}  // namespace

CandsLayout::CandsLayout(const ui::Rect& frame) : KeyboardBase(frame) {}

const std::vector<std::vector<std::string>>& CandsLayout::stringListRight() {
  static const std::vector<std::vector<std::string>> texts{{"返回", ""}, {"⌫", ""}, {"↑", ""}, {"↓", ""}};
  return texts;
}

double CandsLayout::itemSizeWidth() const {
  // The unit divides the grid width, which is four fifths of the panel less one spacing: Wubi fits
  // 2 per row, landscape 7, otherwise 4. For example, a 400 wide panel gives 314, a unit of 78.5
  // in portrait.
  double grid = frame().width() * 0.8 - spacing;
  if (inputMode == InputMode::ChineseWB) return grid * 0.5;
  if (isLandscape) return grid / 7;
  return grid * 0.25;
}

ui::Rect CandsLayout::gridFrame() const {
  ui::Size size = frame().size;
  return {spacing, spacing, 0.8 * size.width - spacing, size.height - 2 * spacing};
}

ui::Rect CandsLayout::keyFrame(int index) const {
  ui::Size size = frame().size;
  // The four keys share the height left after 30 points are set aside; a 230 high panel gives keys
  // 50 high.
  return rightColumnKeyFrame(size, spacing, (size.height - 30) * 0.25, index);
}

void CandsLayout::initLayout(const std::vector<std::string>& words) {
  // The loop runs over a copy, since removeFromSuperview changes subviews while it runs.
  for (auto view : std::vector(subviews())) view->removeFromSuperview();
  setButtons({});
  keyboardType = KeyboardType::Cand;
  setupData(words);
  configureCollectionView();
  buildRightColumn(
      *this, stringListRight(), [this](int i) { return keyFrame(i); },
      [this](KeyButtonBase& key) { btnKeyButtonClick(key); },
      [this](ui::GestureRecognizer& r) { keyButtonhandleLongPressForGestureRecognizer(r); });
}

void CandsLayout::setupData(const std::vector<std::string>& words) {
  candsData = words;
}

void CandsLayout::configureCollectionView() {
  layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->scrollDirection = ui::ScrollDirection::Vertical;
  layout->itemSize = {itemSizeWidth(), kCellHeight};
  cands = std::make_shared<ui::CollectionView>(gridFrame(), layout);
  cands->setScrollEnabled(true);
  cands->setDataSource(this);
  cands->setCollectionDelegate(this);
  registerGridCell(*cands, cellIdentifier);
  cands->setContentInset({});
  cands->setBackgroundColor(ui::Color::whiteColor());
  addSubview(cands);
}

void CandsLayout::layoutSubviews() {
  KeyboardBase::layoutSubviews();
  // Layout can run before initLayout has built the grid.
  if (!cands) return;
  cands->setFrame(gridFrame());
  // The unit depends on the new width and the orientation, so the item size is reset and the grid
  // is reloaded and laid out again.
  layout->itemSize = {itemSizeWidth(), kCellHeight};
  cands->reloadData();
  cands->collectionViewLayout().invalidateLayout();
  auto keys = buttons();
  // At most four keys are moved, matching the four frames of the right column.
  for (int i = 0; i < static_cast<int>(keys.size()) && i < 4; ++i) keys[i]->setFrame(keyFrame(i));
}

void CandsLayout::btnKeyButtonClick(KeyButtonBase& sender) {
  if (sender.Digtal == "↑") {
    if (cands) pageUp(*cands);
  } else if (sender.Digtal == "↓") {
    if (cands) pageDown(*cands);
  } else {
    KeyButtonClicked(&sender, KeyboardType::Cand, ControlType::Button);
  }
}

void CandsLayout::keyButtonhandleLongPressForGestureRecognizer(ui::GestureRecognizer& recognizer) {
  handleLongPressForGestureRecognizer(&recognizer, KeyboardType::Cand, ControlType::Button);
}

// Rounds the text width up to whole units, capped per row: Wubi takes 1 or 2, portrait at most 4,
// landscape 5 or else the whole row of 7. For example, with unit 78.5 a text 160 wide is past 157
// and gives 3 units, 235.5.
double CandsLayout::cellWidth(double w, double u, bool wubi, bool landscape) {
  if (wubi) return w < u ? u : 2 * u;
  if (w < u) return u;
  if (w < 2 * u) return 2 * u;
  if (w < 3 * u) return 3 * u;
  if (!landscape) return 4 * u;
  if (w < 5 * u) return 5 * u;
  return 7 * u;
}

std::optional<ui::Size> CandsLayout::sizeForItemAtIndexPath(ui::CollectionView&,
                                                            const ui::IndexPath& indexPath) {
  // at throws for a row beyond candsData, so the data and the grid's item count have to agree.
  const std::string& word = candsData.at(indexPath.row);
  double width =
      cellWidth(measuredWidth(word), itemSizeWidth(), inputMode == InputMode::ChineseWB, isLandscape);
  return ui::Size{width, kCellHeight};
}

std::shared_ptr<ui::CollectionViewCell> CandsLayout::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                            const ui::IndexPath& indexPath) {
  auto cell = dequeueGridCell(view, cellIdentifier, indexPath, candsData.at(indexPath.row));
  // Only the first candidate's label is scaled down to fit its cell.
  if (indexPath.row == 0) {
    // The size the flow layout gives this item; the cell gets its frame after this call.
    ui::Size size = view.frameForItemAtIndexPath(indexPath).value_or(cell->bounds()).size;
    if (ui::Label* label = gridCellLabel(*cell)) updateLabelScale(*label, size);
  }
  return cell;
}

void CandsLayout::updateLabelScale(ui::Label& label, ui::Size cellSize) {
  double textWidth = measuredWidth(label.text());
  // The font shrinks in proportion: text 100 wide in a cell 78.5 wide gets size 17 × 78.5 / 100 ≈
  // 13.3.
  if (textWidth > cellSize.width)
    label.setFont(label.font().withSize(cellSize.width * kMeasureFontSize / textWidth));
}

void CandsLayout::didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) {
  auto cell = view.cellForItemAtIndexPath(indexPath);
  if (!cell) return;
  // The cell itself is the sender, with control type UIButton, unlike the right-hand keys, which
  // report Button.
  KeyButtonClicked(cell.get(), KeyboardType::Cand, ControlType::UIButton);
}

}  // namespace tavrini::keyboard
