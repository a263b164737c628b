/*
 * Lays out a grid's items in rows and keeps cell views only for the items on screen. prepareLayout
 * holds two caches: the item counts from the data source, renewed when dataValid_ is false, and
 * the item frames, renewed when the layout's valid_ is false; renewing the counts also renews the
 * frames. updateVisibleCells runs on layout, drawing, hit tests and cell queries. It moves cells
 * that left the visible part into pool_ under their reuse identifier and asks the data source for
 * cells that came in. Cells report finished taps through their owner_ pointer, which the
 * destructor clears.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

namespace tavrini::ui {

namespace {
// Sums of fractional widths (seven cells of 384/7) may land a hair past the
// row's edge; such an item still fits.
constexpr double kFitSlack = 1e-6;
}  // namespace

// The content view starts at the cell's size, and layoutSubviews sets it to the bounds again on
// every pass.
CollectionViewCell::CollectionViewCell(const Rect& frame)
    : View(frame), contentView_(std::make_shared<View>(Rect({0, 0}, frame.size))) {
  contentView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  addSubview(contentView_);
}

void CollectionViewCell::layoutSubviews() {
  contentView_->setFrame(Rect({0, 0}, bounds().size));
}

void CollectionViewCell::touchesBegan(const Touch&) {
  touchInside_ = true;
}

void CollectionViewCell::touchesMoved(const Touch& touch) {
  touchInside_ = bounds().contains(touch.locationInView(this));
}

// A tap counts only if the touch was inside at its last move and is still inside when it ends;
// touchesCancelled drops it.
void CollectionViewCell::touchesEnded(const Touch& touch) {
  bool inside = touchInside_ && bounds().contains(touch.locationInView(this));
  touchInside_ = false;
  if (inside && owner_) owner_->cellTapped(*this);
}

void CollectionViewCell::touchesCancelled(const Touch&) {
  touchInside_ = false;
}

// setNeedsLayout makes the grid's next layout pass reach prepareLayout through updateVisibleCells.
void CollectionViewFlowLayout::invalidateLayout() {
  valid_ = false;
  if (collectionView_) collectionView_->setNeedsLayout();
}

// A null layout gets a default one. The layout points back at the newest grid given it; the
// destructor clears that pointer only while it still points here.
CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {
  layout_->collectionView_ = this;
  layout_->valid_ = false;
}

// Cells can outlive the grid through shared pointers, so their back-pointers are cleared and a
// later tap cannot reach a destroyed grid.
CollectionView::~CollectionView() {
  if (layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
  for (auto& [path, cell] : visible_) cell->owner_ = nullptr;
  for (auto& [id, cells] : pool_)
    for (auto& cell : cells) cell->owner_ = nullptr;
}

void CollectionView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
  factories_[reuseIdentifier] = std::move(factory);
}

// The pool is last in, first out. A pooled cell keeps its identifier, and a new one gets it here.
// Owner, item and touch state are reset so that nothing from the cell's last item carries over.
std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                                        const IndexPath& indexPath) {
  std::shared_ptr<CollectionViewCell> cell;
  auto& pool = pool_[reuseIdentifier];
  if (!pool.empty()) {
    cell = std::move(pool.back());
    pool.pop_back();
  } else {
    auto factory = factories_.find(reuseIdentifier);
    if (factory != factories_.end() && factory->second) cell = factory->second();
    if (!cell) cell = std::make_shared<CollectionViewCell>();
    cell->reuseIdentifier_ = reuseIdentifier;
  }
  cell->owner_ = this;
  cell->indexPath_ = indexPath;
  cell->touchInside_ = false;
  return cell;
}

// Nothing is asked yet: numberOfSections and numberOfItemsInSection keep the old counts until the
// next layout pass.
void CollectionView::reloadData() {
  for (auto& [path, cell] : visible_) recycle(cell);
  visible_.clear();
  dataValid_ = false;
  setNeedsLayout();
}

long CollectionView::numberOfItemsInSection(long section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return counts_[section];
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) {
  updateVisibleCells();
  auto found = visible_.find(indexPath);
  return found == visible_.end() ? nullptr : found->second;
}

std::optional<Rect> CollectionView::frameForItemAtIndexPath(const IndexPath& indexPath) {
  prepareLayout();
  for (const Item& item : items_)
    if (item.path == indexPath) return item.frame;
  return std::nullopt;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
  updateVisibleCells();
  std::vector<std::shared_ptr<CollectionViewCell>> cells;
  for (auto& [path, cell] : visible_) cells.push_back(cell);
  return cells;
}

void CollectionView::prepareLayout() {
  if (!dataValid_) {
    counts_.clear();
    if (dataSource_) {
      long sections = std::max(0L, dataSource_->numberOfSectionsInCollectionView(*this));
      for (long s = 0; s < sections; ++s)
        counts_.push_back(std::max(0L, dataSource_->numberOfItemsInSection(*this, s)));
    }
    dataValid_ = true;
    layout_->valid_ = false;
  }
  if (layout_->valid_) return;
  items_.clear();
  const double width = bounds().width();
  double y = 0;
  for (long s = 0; s < numberOfSections(); ++s) {
    EdgeInsets inset = layout_->sectionInset;
    double interitem = layout_->minimumInteritemSpacing;
    double line = layout_->minimumLineSpacing;
    if (delegate_) {
      inset = delegate_->insetForSection(*this, s).value_or(inset);
      interitem = delegate_->minimumInteritemSpacingForSection(*this, s).value_or(interitem);
      line = delegate_->minimumLineSpacingForSection(*this, s).value_or(line);
    }
    y += inset.top;
    double x = inset.left;
    double rowHeight = 0;
    bool rowEmpty = true;
    // Rows wrap only when the row is not empty, so an item wider than the row still gets a row of
    // its own. Example: width 320, no insets, 100-wide items, spacing 10: x is 0, 110 and 220, and
    // the fourth item would end at 430, so it starts the next row.
    for (long r = 0; r < counts_[s]; ++r) {
      IndexPath path{s, r};
      Size size = layout_->itemSize;
      if (delegate_) size = delegate_->sizeForItemAtIndexPath(*this, path).value_or(size);
      size.width = std::max(0.0, size.width);
      size.height = std::max(0.0, size.height);
      if (!rowEmpty && x + size.width > width - inset.right + kFitSlack) {
        y += rowHeight + line;
        x = inset.left;
        rowHeight = 0;
      }
      items_.push_back({path, Rect({x, y}, size)});
      x += size.width + interitem;
      rowHeight = std::max(rowHeight, size.height);
      rowEmpty = false;
    }
    // The last row adds no line spacing. An empty section still adds both its top and bottom
    // insets.
    y += rowHeight + inset.bottom;
  }
  setContentSize({width, y});
  layout_->valid_ = true;
}

// Removed from the grid so that it is no longer drawn, and so that cellTapped ignores it.
void CollectionView::recycle(const std::shared_ptr<CollectionViewCell>& cell) {
  cell->removeFromSuperview();
  pool_[cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::updateVisibleCells() {
  // A call made during a pass returns at once rather than work on visible_ while it is being
  // rebuilt.
  if (updating_) return;
  updating_ = true;
  prepareLayout();
  // While an animated scroll runs, what is drawn lies between the old and
  // the new offset: keep cells for both.
  Rect visible = bounds().unionWith(presentationBounds());
  std::vector<const Item*> shown;
  for (const Item& item : items_) {
    // An empty frame is also taken when its origin lies inside the visible part.
    if (item.frame.intersects(visible) || (item.frame.isEmpty() && visible.contains(item.frame.origin)))
      shown.push_back(&item);
  }
  // Cells that left the visible part go back to the pool first, so the
  // items that came in take them.
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> kept;
  for (const Item* item : shown) {
    auto found = visible_.find(item->path);
    if (found == visible_.end()) continue;
    kept.emplace(item->path, std::move(found->second));
    visible_.erase(found);
  }
  for (auto& [path, cell] : visible_) recycle(cell);
  visible_.clear();
  for (const Item* item : shown) {
    auto found = kept.find(item->path);
    if (found != kept.end()) {
      // A kept cell's frame is set again, since a new layout may have moved its item.
      found->second->setFrame(item->frame);
      continue;
    }
    if (!dataSource_) continue;
    std::shared_ptr<CollectionViewCell> cell = dataSource_->cellForItemAtIndexPath(*this, item->path);
    if (!cell) continue;
    // Set here as well, for cells that the data source made without dequeueReusableCell.
    cell->owner_ = this;
    cell->indexPath_ = item->path;
    cell->setFrame(item->frame);
    if (cell->superview() != this) addSubview(cell);
    cell->layoutIfNeeded();
    kept.emplace(item->path, std::move(cell));
  }
  visible_ = std::move(kept);
  updating_ = false;
}

// Wrapping depends on the width, so the frames are redone while the counts are kept.
void CollectionView::boundsSizeDidChange(Size oldSize) {
  ScrollView::boundsSizeDidChange(oldSize);
  layout_->valid_ = false;
}

void CollectionView::layoutSubviews() {
  ScrollView::layoutSubviews();
  updateVisibleCells();
}

void CollectionView::drawRect(Graphics& graphics, const Rect& dirty) {
  ScrollView::drawRect(graphics, dirty);
  updateVisibleCells();
}

View* CollectionView::hitTest(Point point) {
  // Cells are brought up to date before the hit test so that a touch finds an item that has just
  // scrolled in.
  if (!isHidden() && isUserInteractionEnabled()) updateVisibleCells();
  return ScrollView::hitTest(point);
}

void CollectionView::cellTapped(CollectionViewCell& cell) {
  // A cell recycled between the start and end of a touch is no longer a subview, and its tap is
  // dropped.
  if (cell.superview() != this || !delegate_) return;
  delegate_->didSelectItemAtIndexPath(*this, cell.indexPath());
}

}  // namespace tavrini::ui
