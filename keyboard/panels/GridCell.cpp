/*
 * Supplies the bordered grid cell and the pieces both grids share. makeGridCell registers a
 * GridCell factory under the layout name once per process and makes cells through
 * loadFromNibNamed. registerGridCell gives that maker to a grid's reuse pool, and dequeueGridCell
 * resets a pooled cell's label for the new text. buildRightColumn makes the key column from the
 * panel's frame function and callbacks. pageUp and pageDown move the content offset by one frame
 * height, clamped to the content.
 */
#include "keyboard/panels/GridCell.h"

#include <algorithm>
#include <mutex>

#include "keyboard/model/ViewExtensions.h"

namespace tavrini::keyboard {

namespace {

// The least room, in points, between the inner edge of a cell's border and
// the glyphs of its text.
constexpr double kTextMargin = 4;

// The cell keeps its label centred and never wider than itself less the
// margins; a text that is wider or taller still is drawn smaller by the
// label, which keeps its glyphs inside that margin.
class GridCell : public ui::CollectionViewCell {
 public:
  GridCell() : ui::CollectionViewCell(ui::Rect(0, 0, 50, 40)) {
    label_ = std::make_shared<ui::Label>(ui::Rect(0, 0, 50, 40));
    label_->setTag(kGridCellLabelTag);
    label_->setTextAlignment(ui::TextAlignment::Center);
    label_->setFont(ui::Font::systemFont(17));
    label_->setTextColor(ui::Color::black());
    contentView().addSubview(label_);
    setBackgroundColor(ui::Color::whiteColor());
  }

  void layoutSubviews() override {
    ui::CollectionViewCell::layoutSubviews();
    // For example, a 0.5 border gives a margin of 4.5, so in a content area 100 wide the label is
    // at most 91 wide and is placed at x 4.5.
    const double margin = borderWidth() + kTextMargin;
    ui::Size area = contentView().bounds().size;
    ui::Size text = label_->bounds().size;
    // The max with 0 keeps a cell narrower than both margins from giving a negative width.
    double width = std::min(text.width, std::max(0.0, area.width - 2 * margin));
    double height = std::min(std::max(text.height, 0.0), area.height);
    label_->setFrame({(area.width - width) / 2, (area.height - height) / 2, width, height});
    label_->setGlyphInsets(ui::EdgeInsets{margin, margin, margin, margin});
  }

 private:
  std::shared_ptr<ui::Label> label_;
};

}  // namespace

std::shared_ptr<ui::CollectionViewCell> makeGridCell() {
  // call_once makes the registration happen once, even if several threads make the first cell at
  // the same time.
  static std::once_flag registered;
  std::call_once(registered,
                 [] { registerNib(kGridCellLayoutName, [] { return std::make_shared<GridCell>(); }); });
  // The factory yields a View. The cast recovers the cell type and gives nullptr if the name now
  // makes something else.
  return std::dynamic_pointer_cast<ui::CollectionViewCell>(loadFromNibNamed(kGridCellLayoutName));
}

void registerGridCell(ui::CollectionView& grid, const std::string& reuseIdentifier) {
  grid.registerCell(reuseIdentifier, [] { return makeGridCell(); });
}

ui::Label* gridCellLabel(ui::View& cell) {
  return dynamic_cast<ui::Label*>(cell.viewWithTag(kGridCellLabelTag));
}

std::shared_ptr<ui::CollectionViewCell> dequeueGridCell(ui::CollectionView& grid,
                                                        const std::string& reuseIdentifier,
                                                        const ui::IndexPath& indexPath,
                                                        const std::string& text) {
  auto cell = grid.dequeueReusableCell(reuseIdentifier, indexPath);
  // Border and label are set on every dequeue, since the pool may hand back a new cell or a used
  // one.
  cell->setBorderWidth(0.5);
  cell->setBorderColor(ui::Color::lightGray());
  if (ui::Label* label = gridCellLabel(*cell)) {
    // A cell reused after showing a shrunk first candidate starts from the
    // full size again.
    label->setFont(ui::Font::systemFont(17));
    label->setText(text);
    label->setAdjustsFontSizeToFitWidth(true);
    // sizeToFit sizes the label to its text. The layout pass requested below then caps that size
    // to the cell.
    label->sizeToFit();
  }
  cell->setNeedsLayout();
  return cell;
}

ui::Rect rightColumnKeyFrame(ui::Size size, double spacing, double keyHeight, int index) {
  return {0.8 * size.width + spacing, spacing + index * (keyHeight + spacing), 0.2 * size.width - 2 * spacing,
          keyHeight};
}

void buildRightColumn(KeyboardBase& panel, const std::vector<std::vector<std::string>>& texts,
                      const std::function<ui::Rect(int)>& frameOf, std::function<void(KeyButtonBase&)> onTap,
                      std::function<void(ui::GestureRecognizer&)> onLongPress) {
  std::vector<std::shared_ptr<KeyButtonBase>> keys;
  for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
    auto key = std::make_shared<TrKeyButton>(frameOf(i), i, texts[i], KeyboardType::Cand);
    KeyButtonBase* raw = key.get();
    // The closure captures a raw pointer, not the shared key, so the key does not hold a shared
    // reference to itself.
    key->addTarget(&panel, "btnKeyButtonClick:", ui::TouchUpInside,
                   [onTap, raw](ui::Control&) { onTap(*raw); });
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->addTarget(&panel, "keyButtonhandleLongPressForGestureRecognizer:",
                     [onLongPress](ui::GestureRecognizer& recognizer) { onLongPress(recognizer); });
    key->addGestureRecognizer(press);
    panel.addSubview(key);
    keys.push_back(key);
  }
  // The keys are handed over in index order, the order in which CandsLayout places keys[i] at
  // keyFrame(i).
  panel.setButtons(std::move(keys));
}

void pageUp(ui::ScrollView& grid) {
  // The lowest allowed offset is minus the top inset. With no inset, an offset of 100 in a grid
  // 160 high goes to -60 and is clamped to 0.
  double y = std::max(grid.contentOffset().y - grid.frame().height(), -grid.contentInset().top);
  grid.setContentOffset({0, y}, true);
}

void pageDown(ui::ScrollView& grid) {
  double content = grid.contentSize().height;
  double visible = grid.bounds().height();
  // When the content is no taller than the view there is nothing to page, and the clamp below
  // would go to zero or below. With content 500 and visible 200, offset 250 plus 200 is clamped to
  // 300.
  if (!(content > visible)) return;
  double y = std::min(grid.contentOffset().y + grid.frame().height(), content - visible);
  grid.setContentOffset({0, y}, true);
}

}  // namespace tavrini::keyboard
