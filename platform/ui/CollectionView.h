// A scrolling grid of cells laid out by a vertical flow layout.
//
// The owner answers how many items there are, makes (dequeues) the cell of an
// item and may answer, per item and per section, the item size, the spacings
// and the section insets; what it leaves unanswered comes from the layout's
// own values. Rows are packed left to right: an item that does not fit in
// the rest of a row starts the next one; the content height is the bottom of
// the last row plus the section's bottom inset.
//
// Cells are kept only for the items in the visible part of the content; a
// cell that scrolls out goes back to the reuse pool of its identifier and is
// handed out again by dequeueReusableCell. Cells are made by the factory
// registered for the identifier. A finished tap on a cell is reported to the
// delegate as a selection; a drag that scrolls the grid cancels it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace tavrini::ui {

class CollectionView;


// A grid cell: a view with a content view that holds what the cell shows.
class CollectionViewCell : public View {
 public:
  explicit CollectionViewCell(const Rect& frame = {});

  View& contentView() { return *contentView_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // The item the cell shows now; meaningless while it sits in the pool.
  IndexPath indexPath() const { return indexPath_; }

  void layoutSubviews() override;
  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 private:
  friend class CollectionView;
  std::shared_ptr<View> contentView_;
  std::string reuseIdentifier_;
  IndexPath indexPath_;
  CollectionView* owner_ = nullptr;
  bool touchInside_ = false;
};

enum class ScrollDirection { Vertical, Horizontal };

class CollectionViewFlowLayout {
 public:
  // Only vertical packing is laid out; the value is kept as set.
  ScrollDirection scrollDirection = ScrollDirection::Vertical;
  Size itemSize{50, 50};
  double minimumInteritemSpacing = 10;
  double minimumLineSpacing = 10;
  EdgeInsets sectionInset;

  // Asks the grid to lay its items out again at its next layout pass.
  void invalidateLayout();
  bool isValid() const { return valid_; }

 private:
  friend class CollectionView;
  CollectionView* collectionView_ = nullptr;
  bool valid_ = false;
};

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual long numberOfSectionsInCollectionView(CollectionView&) { return 1; }
  virtual long numberOfItemsInSection(CollectionView& view, long section) = 0;
  virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view,
                                                                     const IndexPath& indexPath) = 0;
};

// The delegate, also asked the flow layout's questions; an empty answer
// takes the layout's own value.
class CollectionViewDelegate {
 public:
  virtual ~CollectionViewDelegate() = default;
  virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, const IndexPath&) { return {}; }
  virtual std::optional<double> minimumInteritemSpacingForSection(CollectionView&, long) { return {}; }
  virtual std::optional<double> minimumLineSpacingForSection(CollectionView&, long) { return {}; }
  virtual std::optional<EdgeInsets> insetForSection(CollectionView&, long) { return {}; }
};

class CollectionView : public ScrollView {
 public:
  using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;

  CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout);
  ~CollectionView() override;

  CollectionViewFlowLayout& collectionViewLayout() { return *layout_; }
  std::shared_ptr<CollectionViewFlowLayout> layoutObject() const { return layout_; }

  // Not owned.
  void setDataSource(CollectionViewDataSource* dataSource) { dataSource_ = dataSource; }
  void setCollectionDelegate(CollectionViewDelegate* delegate) { delegate_ = delegate; }

  // `factory` makes the cells of `reuseIdentifier`; a factory that gives no
  // cell gets a plain one.
  void registerCell(const std::string& reuseIdentifier, CellFactory factory);
  // A cell from the pool of the identifier, or a new one.
  std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier,
                                                          const IndexPath& indexPath);

  // Forgets the cells on screen and asks the data source again at the next
  // layout pass.
  void reloadData();
  long numberOfSections() const { return static_cast<long>(counts_.size()); }
  long numberOfItemsInSection(long section) const;
  // The cell on screen for the item, or nullptr.
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
  // Where the item stands in the content, after a layout pass; empty for an
  // unknown item.
  std::optional<Rect> frameForItemAtIndexPath(const IndexPath& indexPath);
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();

  void layoutSubviews() override;
  void drawRect(Graphics& graphics, const Rect& dirty) override;
  View* hitTest(Point point) override;

 protected:
  void boundsSizeDidChange(Size oldSize) override;

 private:
  friend class CollectionViewCell;
  friend class CollectionViewFlowLayout;
  struct Item {
    IndexPath path;
    Rect frame;
  };

  void prepareLayout();
  void updateVisibleCells();
  void recycle(const std::shared_ptr<CollectionViewCell>& cell);
  void cellTapped(CollectionViewCell& cell);

  std::shared_ptr<CollectionViewFlowLayout> layout_;
  CollectionViewDataSource* dataSource_ = nullptr;
  CollectionViewDelegate* delegate_ = nullptr;
  std::map<std::string, CellFactory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> pool_;
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
  std::vector<long> counts_;
  std::vector<Item> items_;
  bool dataValid_ = false;
  bool updating_ = false;
};

}  // namespace tavrini::ui
