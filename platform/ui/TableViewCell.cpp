// A table row: background, selection and separator.
#include "platform/ui/TableViewCell.h"

#include "platform/ui/Graphics.h"

namespace tavrini::ui {

TableViewCell::TableViewCell(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)), contentView_(std::make_shared<View>()) {
  setBackgroundColor(Color::whiteColor());
  // The cell and its content view both start with zero size, and only the content view's width and
  // height are flexible. Every later change of the cell's size therefore goes entirely into the
  // content view's size.
  contentView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  addSubview(contentView_);
}

void TableViewCell::setSelected(bool selected) {
  // The setters return early when nothing changes, so they ask for no redraw.
  if (selected == selected_) return;
  selected_ = selected;
  setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void TableViewCell::setSeparator(bool shown, const Color& color) {
  // A redraw is skipped only when both the flag and the colour match.
  if (shown == separator_ && color == separatorColor_) return;
  separator_ = shown;
  separatorColor_ = color;
  setNeedsDisplay();
}

void TableViewCell::prepareForReuse() {
  // Goes through the setters, so a cell that was neither selected nor highlighted is not redrawn.
  setSelected(false);
  setHighlighted(false);
}

void TableViewCell::drawRect(Graphics& graphics, const Rect&) {
  Rect b = bounds();
  // Selection and highlight share one fill, drawn over the whole bounds.
  if (selected_ || highlighted_) graphics.fillRect(b, selectedColor_);
  if (separator_) {
    // A 0.5-wide line centred 0.25 above the lower edge lies fully inside the bounds. It starts
    // kSeparatorInset (15) from the left.
    double y = b.maxY() - 0.25;
    graphics.strokeLine({b.minX() + kSeparatorInset, y}, {b.maxX(), y}, separatorColor_, 0.5);
  }
}

}  // namespace tavrini::ui
