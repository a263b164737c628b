// Rows, cells in sight, reuse, separators and selection of the table view.
#include "platform/ui/DataTableView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Graphics.h"

namespace tavrini::ui {

// Lays out a scrolled list of rows from a data source. loadRowsIfNeeded asks once for section and
// row counts and heights, stores each row's index path, top y and height in rows_, and sets the
// content height to their total. layoutSubviews gives cells only to rows overlapping the bounds,
// recycling those that left into per-identifier pools that dequeueReusableCell draws from.
// reloadData clears all of this and marks rows unloaded, so the next query or layout reloads.
// Selection and the pressed row are kept as index paths, and styleCell reapplies them and the
// separator to every visible cell after each change.
DataTableView::DataTableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  setBackgroundColor(style == TableViewStyle::Plain ? Color::whiteColor() : Color::white(0.94));
}

void DataTableView::setDataSource(TableViewDataSource* dataSource) {
  dataSource_ = dataSource;
  reloadData();
}

void DataTableView::setDelegate(TableViewDelegate* delegate) {
  delegate_ = delegate;
  reloadData();
}

void DataTableView::setRowHeight(double height) {
  // Negative heights become 0; the reload is needed because rows_ holds heights computed from the
  // old value.
  rowHeight_ = std::max(0.0, height);
  reloadData();
}

void DataTableView::setSeparatorStyle(TableViewSeparatorStyle style) {
  separatorStyle_ = style;
  // Separators do not change rows or heights, so visible cells are restyled in place without a
  // reload.
  for (auto& [indexPath, cell] : visible_) styleCell(*cell, indexPath);
  setNeedsDisplay();
}

void DataTableView::setSeparatorColor(const Color& color) {
  separatorColor_ = color;
  for (auto& [indexPath, cell] : visible_) styleCell(*cell, indexPath);
  setNeedsDisplay();
}

void DataTableView::registerCellClass(const std::string& identifier, CellFactory factory) {
  factories_[identifier] = std::move(factory);
}

// The index path is not used; cells are chosen by identifier alone.
std::shared_ptr<TableViewCell> DataTableView::dequeueReusableCell(const std::string& identifier, IndexPath) {
  auto pool = reusable_.find(identifier);
  if (pool != reusable_.end() && !pool->second.empty()) {
    // The most recently recycled cell is taken first, and only reused cells get prepareForReuse.
    auto cell = std::move(pool->second.back());
    pool->second.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto factory = factories_.find(identifier);
  std::shared_ptr<TableViewCell> cell;
  // A missing or empty factory, or one that returns null, falls back to a plain cell with the
  // identifier.
  if (factory != factories_.end() && factory->second) cell = factory->second(identifier);
  return cell ? cell : std::make_shared<TableViewCell>(identifier);
}

void DataTableView::recycle(std::shared_ptr<TableViewCell> cell) {
  cell->removeFromSuperview();
  // Cells are pooled under their own reuseIdentifier, not the identifier they were dequeued with.
  reusable_[cell->reuseIdentifier()].push_back(std::move(cell));
}

void DataTableView::reloadData() {
  // Visible cells go back to the pools before the map is cleared, so they survive for reuse;
  // selection and press are dropped because their index paths may no longer exist.
  for (auto& [indexPath, cell] : visible_) recycle(cell);
  visible_.clear();
  rows_.clear();
  rowsInSection_.clear();
  rowsLoaded_ = false;
  selected_.reset();
  pressed_.reset();
  setNeedsLayout();
  setNeedsDisplay();
}

void DataTableView::loadRowsIfNeeded() {
  if (rowsLoaded_) return;
  // Set before asking the data source, so a callback that queries the table while loading gets the
  // partial rows instead of loading again.
  rowsLoaded_ = true;
  double y = 0;
  // Negative counts count as zero. Rows are laid end to end: with rowHeight 44 and a delegate
  // giving 60 for row 1, rows 0, 1 and 2 start at 0, 44 and 104, and the content is 148 tall.
  int sections = dataSource_ ? std::max(0, dataSource_->numberOfSectionsInTableView(*this)) : 0;
  for (int section = 0; section < sections; ++section) {
    int count = std::max(0, dataSource_->numberOfRowsInSection(*this, section));
    rowsInSection_.push_back(count);
    for (int row = 0; row < count; ++row) {
      IndexPath indexPath{section, row};
      double height = rowHeight_;
      if (delegate_) {
        if (auto h = delegate_->heightForRowAtIndexPath(*this, indexPath)) height = std::max(0.0, *h);
      }
      rows_.push_back({indexPath, y, height});
      y += height;
    }
  }
  // The width follows the current bounds; only the height comes from the rows.
  setContentSize({bounds().width(), y});
}

int DataTableView::numberOfSections() {
  loadRowsIfNeeded();
  return static_cast<int>(rowsInSection_.size());
}

int DataTableView::numberOfRowsInSection(int section) {
  loadRowsIfNeeded();
  if (section < 0 || section >= static_cast<int>(rowsInSection_.size())) return 0;
  return rowsInSection_[section];
}

const DataTableView::Row* DataTableView::rowAt(IndexPath indexPath) {
  loadRowsIfNeeded();
  // lower_bound needs rows_ sorted by IndexPath's <, in the section-then-row order it was filled.
  auto it = std::lower_bound(rows_.begin(), rows_.end(), indexPath,
                             [](const Row& row, IndexPath key) { return row.indexPath < key; });
  return it != rows_.end() && it->indexPath == indexPath ? &*it : nullptr;
}

Rect DataTableView::rectForRowAtIndexPath(IndexPath indexPath) {
  const Row* row = rowAt(indexPath);
  return row ? Rect{0, row->y, bounds().width(), row->height} : Rect{};
}

std::optional<IndexPath> DataTableView::indexPathForRowAtPoint(Point point) {
  loadRowsIfNeeded();
  // Points left or right of the table hit no row.
  if (point.x < 0 || point.x >= bounds().width()) return std::nullopt;
  // Finds the last row starting at or above point.y, then checks the point is above its bottom:
  // with rows at 0 and 44 of height 44, y 50 gives the second row and y 100 gives none.
  auto it = std::upper_bound(rows_.begin(), rows_.end(), point.y,
                             [](double y, const Row& row) { return y < row.y; });
  if (it == rows_.begin()) return std::nullopt;
  --it;
  if (point.y >= it->y + it->height) return std::nullopt;
  return it->indexPath;
}

std::shared_ptr<TableViewCell> DataTableView::cellForRowAtIndexPath(IndexPath indexPath) {
  // Laying out first gives a row just scrolled into sight its cell before the lookup.
  layoutIfNeeded();
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> DataTableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> cells;
  for (const auto& [indexPath, cell] : visible_) cells.push_back(cell);
  return cells;
}

void DataTableView::styleCell(TableViewCell& cell, IndexPath indexPath) const {
  cell.setSeparator(separatorStyle_ == TableViewSeparatorStyle::SingleLine, separatorColor_);
  // Comparing optionals: with nothing selected or pressed, no cell is selected or highlighted.
  cell.setSelected(selected_ == indexPath);
  cell.setHighlighted(pressed_ == indexPath);
}

void DataTableView::scrollViewDidScroll() {
  // Only marks the layout; cells come and go at the next layout pass.
  setNeedsLayout();
  ScrollView::scrollViewDidScroll();
}

void DataTableView::layoutSubviews() {
  loadRowsIfNeeded();
  Rect sight = bounds();
  // Rows leaving sight give their cells back first, so the rows coming in can reuse them.
  for (auto it = visible_.begin(); it != visible_.end();) {
    const Row* row = rowAt(it->first);
    // A row touching the bounds' edge counts as out of sight, and rows gone after a reload lose
    // their cells too.
    if (!row || row->y + row->height <= sight.minY() || row->y >= sight.maxY()) {
      recycle(std::move(it->second));
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  // Without a data source no new cells are made, though the stale ones above were still recycled.
  if (!dataSource_) return;
  for (const Row& row : rows_) {
    // rows_ is in y order, so the walk stops at the first row below sight; zero-height rows get no
    // cell.
    if (row.y >= sight.maxY()) break;
    if (row.y + row.height <= sight.minY() || row.height <= 0) continue;
    // operator[] inserts an empty slot for a new row; a data source returning null gets a plain
    // cell so the slot never stays empty.
    auto& cell = visible_[row.indexPath];
    if (!cell) {
      cell = dataSource_->cellForRowAtIndexPath(*this, row.indexPath);
      if (!cell) cell = std::make_shared<TableViewCell>();
      insertSubview(cell, 0);
    }
    // Frames are set on every pass, so a change of width reaches cells already in sight.
    cell->setFrame({0, row.y, sight.width(), row.height});
    styleCell(*cell, row.indexPath);
  }
}

void DataTableView::drawRect(Graphics& graphics, const Rect&) {
  // A plain table ruled to the bottom: lines continue below the last row.
  if (style_ != TableViewStyle::Plain || separatorStyle_ == TableViewSeparatorStyle::None) return;
  // A zero or negative step would never move the loop forward.
  if (rowHeight_ <= 0) return;
  Rect sight = bounds();
  double end = rows_.empty() ? 0 : rows_.back().y + rows_.back().height;
  // Lines start from the later of the last row's bottom and the rowHeight_ multiple at or above
  // the top of sight: with rowHeight 44, rows ending at 88 and sight from 100, the start is
  // max(88, 88) = 88 and lines fall at 132, 176 and on while above the bottom.
  double y = std::max(end, std::floor(sight.minY() / rowHeight_) * rowHeight_);
  // Shifting by 0.25 puts the 0.5-wide line just above the row boundary.
  for (y += rowHeight_; y - 0.25 < sight.maxY(); y += rowHeight_) {
    graphics.strokeLine({sight.minX() + TableViewCell::kSeparatorInset, y - 0.25}, {sight.maxX(), y - 0.25},
                        separatorColor_, 0.5);
  }
}

void DataTableView::selectRowAtIndexPath(IndexPath indexPath) {
  // A path with no row leaves the selection as it was.
  if (!rowAt(indexPath)) return;
  selected_ = indexPath;
  for (auto& [path, cell] : visible_) styleCell(*cell, path);
}

void DataTableView::deselectRowAtIndexPath(IndexPath indexPath) {
  // Any path other than the selected one does nothing.
  if (selected_ != indexPath) return;
  selected_.reset();
  for (auto& [path, cell] : visible_) styleCell(*cell, path);
}

void DataTableView::touchesBegan(const Touch& touch) {
  // A touch outside every row records nothing, which clears any earlier highlight.
  pressed_ = indexPathForRowAtPoint(touch.locationInView(this));
  for (auto& [path, cell] : visible_) styleCell(*cell, path);
}

void DataTableView::touchesEnded(const Touch& touch) {
  auto pressed = pressed_;
  pressed_.reset();
  // A tap selects only when it ends on the row it began on; ending elsewhere just clears the
  // highlight. The delegate hears after the cells are restyled.
  if (pressed && pressed == indexPathForRowAtPoint(touch.locationInView(this))) {
    selectRowAtIndexPath(*pressed);
    if (delegate_) delegate_->didSelectRowAtIndexPath(*this, *pressed);
  } else {
    for (auto& [path, cell] : visible_) styleCell(*cell, path);
  }
}

void DataTableView::touchesCancelled(const Touch&) {
  // The selection is untouched; only the highlight is cleared.
  pressed_.reset();
  for (auto& [path, cell] : visible_) styleCell(*cell, path);
}

}  // namespace tavrini::ui
