// Cells made on demand for the rows in sight and handed on as rows scroll.
#include "platform/ui/ListView.h"

#include <algorithm>
#include <cmath>

namespace tavrini::ui {

// One row's place in the list: the delegate's content view and, above it,
// the separator line when the table draws one.
class ListView::Cell : public View {
 public:
  // `list_` points back to the owning list and is cleared by detach.
  Cell(ListView& list, std::shared_ptr<View> content) : list_(&list), content_(std::move(content)) {
    separator_ = std::make_shared<View>();
    separator_->setUserInteractionEnabled(false);
    if (content_) addSubview(content_);
    // Added after the content, so the separator draws above it.
    addSubview(separator_);
  }

  View* content() const { return content_.get(); }
  std::shared_ptr<View> sharedContent() const { return content_; }
  // `row` and `assigned` are kept by the list's tile and placeCell; `assigned` is false while the
  // cell waits among the spares.
  std::size_t row = 0;
  bool assigned = false;

  void place(const Rect& frame) {
    setFrame(frame);
    if (content_) content_->setFrame({0, 0, frame.size.width, frame.size.height});
    // A 0.5-point line along the bottom edge of the cell.
    separator_->setFrame({0, frame.size.height - 0.5, frame.size.width, 0.5});
  }
  void styleSeparator(const TableView& table) {
    separator_->setHidden(table.separatorStyle() == TableViewSeparatorStyle::None);
    separator_->setBackgroundColor(table.separatorColor());
  }

  void touchesBegan(const Touch&) override { pressed_ = true; }
  void touchesMoved(const Touch&) override {}
  void touchesEnded(const Touch& touch) override {
    if (!pressed_) return;
    pressed_ = false;
    // A tap counts only when the touch began on this cell and ends inside it; a cancelled touch,
    // as when the list is dragged, clears `pressed_`.
    if (list_ && pointInside(touch.locationInView(this))) list_->cellTapped(*this);
  }
  void touchesCancelled(const Touch&) override { pressed_ = false; }
  // The list is going; a cell kept alive elsewhere reports nothing more.
  void detach() { list_ = nullptr; }

 private:
  ListView* list_;
  std::shared_ptr<View> content_;
  std::shared_ptr<View> separator_;
  bool pressed_ = false;
};

TableView::TableView(const Rect& frame) : ScrollView(frame) {
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
}

void TableView::setSeparatorStyle(TableViewSeparatorStyle style) {
  separatorStyle_ = style;
  // Restyles both visible and spare cells; cells made later are styled in tile.
  if (list_) list_->styleSeparators();
}

void TableView::setSeparatorColor(const Color& color) {
  separatorColor_ = color;
  if (list_) list_->styleSeparators();
}

void TableView::scrollViewDidScroll() {
  ScrollView::scrollViewDidScroll();
  // Runs after the base scroll handling, so tile reads the new offset.
  if (list_) list_->tile();
}

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  if (list_) list_->tile();
}

ListView::ListView(const Rect& frame, std::size_t numberOfCells, double cellHeight)
    : View(frame),
      table_(std::make_shared<TableView>(Rect{{0, 0}, frame.size})),
      count_(numberOfCells),
      cellHeight_(std::max(0.0, cellHeight)) {
  // A raw back-pointer, cleared in the destructor so a table kept alive elsewhere never calls into
  // a destroyed list.
  table_->list_ = this;
  table_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  // The content height is the count times the row height: 20 rows of 44 pt give 880.
  table_->setContentSize({frame.size.width, count_ * cellHeight_});
  addSubview(table_);
}

ListView::~ListView() {
  table_->list_ = nullptr;
  // Cells may outlive the list as subviews held elsewhere; detaching them stops later taps from
  // reaching it.
  for (auto& [row, cell] : visible_) cell->detach();
  for (auto& cell : spare_) cell->detach();
}

void ListView::setDelegate(ListViewDelegate* delegate) {
  delegate_ = delegate;
  // Layout runs tile, which does nothing until a delegate is set.
  setNeedsLayout();
}

void ListView::setNumberOfCells(std::size_t count) {
  count_ = count;
  table_->setContentSize({bounds().size.width, count_ * cellHeight_});
  // A selection past the new end of the list is dropped.
  if (selected_ && *selected_ >= count_) selected_.reset();
  table_->setNeedsLayout();
}

void ListView::reloadData() {
  Point low = table_->minimumContentOffset(), high = table_->maximumContentOffset();
  Point offset = table_->contentOffset();
  // The content may have shrunk, so the offset is clamped into the new range before tiling.
  table_->setContentOffset({std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)});
  tile();
  if (!delegate_) return;
  // Copied first: a delegate may set the count again while filling.
  auto cells = visible_;
  for (auto& [row, cell] : cells) {
    if (cell->assigned && cell->row == row && cell->content())
      delegate_->fillTableCell(*this, *cell->content(), {0, row});
  }
}

View* ListView::contentViewForRow(std::size_t row) const {
  auto it = visible_.find(row);
  return it == visible_.end() ? nullptr : it->second->content();
}

void ListView::layoutSubviews() {
  View::layoutSubviews();
  table_->setFrame({{0, 0}, bounds().size});
  table_->setContentSize({bounds().size.width, count_ * cellHeight_});
  tile();
}

void ListView::tile() {
  // A zero row height would divide by zero below.
  if (!delegate_ || cellHeight_ <= 0) return;
  double top = table_->contentOffset().y;
  double height = table_->bounds().size.height;
  // Offset 100, view height 300 and row height 44 give first = floor(2.27) = 2 and end =
  // ceil(9.09) = 10, so rows 2 to 9, capped by the count. A negative offset gives first 0.
  std::size_t first = static_cast<std::size_t>(std::max(0.0, std::floor(top / cellHeight_)));
  double end = std::ceil((top + height) / cellHeight_);
  std::size_t last = std::min(count_, static_cast<std::size_t>(std::max(0.0, end)));

  for (auto it = visible_.begin(); it != visible_.end();) {
    // Cells whose rows left the range are hidden and made spare; the rest are placed again, since
    // the width may have changed.
    if (it->first < first || it->first >= last) {
      it->second->assigned = false;
      it->second->setHidden(true);
      spare_.push_back(it->second);
      it = visible_.erase(it);
    } else {
      placeCell(*it->second, it->first);
      ++it;
    }
  }
  for (std::size_t row = first; row < last; ++row) {
    if (visible_.count(row)) continue;
    std::shared_ptr<Cell> cell;
    if (!spare_.empty()) {
      // A spare cell is reused before any new one is made, so cellsMade counts only new cells.
      cell = spare_.back();
      spare_.pop_back();
    } else {
      Rect rect{0, 0, bounds().size.width, cellHeight_};
      cell = std::make_shared<Cell>(*this, delegate_->makeTableCellView(*this, rect));
      ++cellsMade_;
      cell->styleSeparator(*table_);
      table_->addSubview(cell);
    }
    cell->setHidden(false);
    cell->assigned = true;
    visible_[row] = cell;
    placeCell(*cell, row);
    // Every newly assigned row is filled, whether its cell is new or reused; cells that kept their
    // row are not refilled here.
    if (cell->content()) delegate_->fillTableCell(*this, *cell->content(), {0, row});
  }
}

void ListView::placeCell(Cell& cell, std::size_t row) {
  cell.row = row;
  // The y position is in content coordinates: row 3 at 44 pt sits at y 132.
  cell.place({0, row * cellHeight_, bounds().size.width, cellHeight_});
}

void ListView::styleSeparators() {
  for (auto& [row, cell] : visible_) cell->styleSeparator(*table_);
  for (auto& cell : spare_) cell->styleSeparator(*table_);
}

void ListView::cellTapped(Cell& cell) {
  // A cell that lost its row while the finger was down (the count shrank,
  // or it scrolled away and was reused) reports nothing.
  if (!cell.assigned || cell.row >= count_ || !delegate_) return;
  auto content = cell.sharedContent();
  if (!content) return;
  std::size_t row = cell.row;
  std::shared_ptr<View> previous;
  // A previous content view is reported only for a different row that is still on screen.
  if (selected_ && *selected_ != row) {
    auto it = visible_.find(*selected_);
    if (it != visible_.end()) previous = it->second->sharedContent();
  }
  // Recorded before the delegate is told, so selectedRow already gives the new row inside the
  // callback.
  selected_ = row;
  delegate_->tableCellSelected(*this, *content, {0, row}, previous.get());
}

}  // namespace tavrini::ui
