// A vertical list of rows of one fixed height, the left-hand lists of the key
// pads. The list does not keep row data itself: a delegate makes one content
// view per cell, fills it whenever the cell is given a row, and hears taps.
//
// Only the cells that show rows within the visible part of the list exist;
// a cell that scrolls out is kept and given the next row that scrolls in, so
// a content view is made once per cell and then only refilled. The cell count
// is set from outside: setting it only moves the end of the list, and the
// rows already on screen keep what they show until reloadData refills them.
//
// A tap on a row reports the row and the content view of the row tapped
// before (none when that row is off screen or was the same row). A drag of
// the list cancels the pending tap. No row stays highlighted after a tap.
// A tap on a cell whose row has gone (the count shrank while the finger was
// down) reports nothing.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace tavrini::ui {

class ListView;


enum class TableViewSeparatorStyle { None, SingleLine };

// The scrolling part of the list, where its look is set: separator style,
// background colour and corner radius (which also clips the rows).
class TableView : public ScrollView {
 public:
  explicit TableView(const Rect& frame = {});

  TableViewSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewSeparatorStyle style);
  Color separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& color);

  void layoutSubviews() override;
  // Hands rows to cells as they come into sight.
  void scrollViewDidScroll() override;

 private:
  friend class ListView;
  ListView* list_ = nullptr;
  TableViewSeparatorStyle separatorStyle_ = TableViewSeparatorStyle::SingleLine;
  Color separatorColor_ = {0.78, 0.78, 0.8, 1};
};

class ListViewDelegate {
 public:
  virtual ~ListViewDelegate() = default;
  // The content view of a new cell; `rect` is (0, 0, list width, cell height).
  virtual std::shared_ptr<View> makeTableCellView(ListView& list, const Rect& rect) = 0;
  // `content` is about to show row `indexPath.row`.
  virtual void fillTableCell(ListView& list, View& content, const IndexPath& indexPath) = 0;
  // The user tapped the row; `deselected` is the content view of the row
  // tapped before, when it is on screen.
  virtual void tableCellSelected(ListView& list, View& selected, const IndexPath& indexPath,
                                 View* deselected) = 0;
};

class ListView : public View {
 public:
  ListView(const Rect& frame, std::size_t numberOfCells, double cellHeight);
  ~ListView() override;

  TableView& tableView() { return *table_; }
  const TableView& tableView() const { return *table_; }

  // Not owned; set before the list is first laid out.
  void setDelegate(ListViewDelegate* delegate);
  ListViewDelegate* delegate() const { return delegate_; }

  std::size_t numberOfCells() const { return count_; }
  void setNumberOfCells(std::size_t count);
  double cellHeight() const { return cellHeight_; }
  // Refills every cell on screen from the delegate and keeps the offset
  // within the (possibly shorter) content.
  void reloadData();

  // The content view showing `row`, when that row is on screen.
  View* contentViewForRow(std::size_t row) const;
  // The row that was tapped last, while it is still within the count.
  std::optional<std::size_t> selectedRow() const { return selected_; }
  // The content views made so far (one per cell, reused cells counted once).
  std::size_t cellsMade() const { return cellsMade_; }

  void layoutSubviews() override;

 private:
  class Cell;
  friend class TableView;
  friend class Cell;

  // Gives the visible rows their cells, taking cells of rows that left.
  void tile();
  void placeCell(Cell& cell, std::size_t row);
  void styleSeparators();
  void cellTapped(Cell& cell);

  std::shared_ptr<TableView> table_;
  ListViewDelegate* delegate_ = nullptr;
  std::size_t count_;
  double cellHeight_;
  std::map<std::size_t, std::shared_ptr<Cell>> visible_;
  std::vector<std::shared_ptr<Cell>> spare_;
  std::optional<std::size_t> selected_;
  std::size_t cellsMade_ = 0;
};

}  // namespace tavrini::ui
