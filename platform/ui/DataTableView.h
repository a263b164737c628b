// A vertical list of rows in sections, on a scroll view, fed by a data
// source that makes each row's cell (ListView, by contrast, has rows of one
// height and one kind of content for the key pads' lists). The data source
// says how many rows there are and makes the cell of each row; the delegate
// may give row heights and hears about selections. Only the rows in sight
// have cells: a row that scrolls away gives its cell back for reuse, and
// dequeueReusableCell hands it out again (or makes a new one with the class
// registered for the identifier).
//
// The table asks its data source lazily, at its first layout pass or after
// reloadData, never from the setters.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace tavrini::ui {

class DataTableView;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(DataTableView&) { return 1; }
  virtual int numberOfRowsInSection(DataTableView& tableView, int section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(DataTableView& tableView,
                                                               IndexPath indexPath) = 0;
};

class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  // Nothing means the table's rowHeight.
  virtual std::optional<double> heightForRowAtIndexPath(DataTableView&, IndexPath) { return std::nullopt; }
  virtual void didSelectRowAtIndexPath(DataTableView&, IndexPath) {}
};

enum class TableViewStyle { Plain, Grouped };

class DataTableView : public ScrollView {
 public:
  using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& identifier)>;

  static constexpr double kDefaultRowHeight = 44;

  explicit DataTableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);

  TableViewStyle style() const { return style_; }

  // Neither is owned.
  void setDataSource(TableViewDataSource* dataSource);
  TableViewDataSource* dataSource() const { return dataSource_; }
  void setDelegate(TableViewDelegate* delegate);
  TableViewDelegate* delegate() const { return delegate_; }

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  TableViewSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewSeparatorStyle style);
  Color separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& color);

  // Cells for `identifier` are made by `factory` (a plain cell when none).
  void registerCellClass(const std::string& identifier, CellFactory factory = {});
  template <typename Cell>
  void registerClass(const std::string& identifier) {
    registerCellClass(identifier, [](const std::string& id) { return std::make_shared<Cell>(id); });
  }
  // A cell kept for reuse under `identifier`, or a new one of the registered
  // class. An identifier that was never registered still gets a plain cell,
  // so a data source's slip shows as a row, not a crash.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, IndexPath indexPath);

  // Forgets every row and asks the data source again at the next layout.
  void reloadData();
  int numberOfSections();
  int numberOfRowsInSection(int section);
  // In the table's content coordinates; empty for a row that does not exist.
  Rect rectForRowAtIndexPath(IndexPath indexPath);
  std::optional<IndexPath> indexPathForRowAtPoint(Point point);
  // The cell of a row in sight, or nullptr.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath indexPath);
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;

  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  void selectRowAtIndexPath(IndexPath indexPath);
  void deselectRowAtIndexPath(IndexPath indexPath);

  // Cells come and go as the rows move in and out of sight.
  void scrollViewDidScroll() override;
  void layoutSubviews() override;
  void drawRect(Graphics& graphics, const Rect& dirty) override;

  void touchesBegan(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 private:
  struct Row {
    IndexPath indexPath;
    double y;
    double height;
  };

  void loadRowsIfNeeded();
  const Row* rowAt(IndexPath indexPath);
  void recycle(std::shared_ptr<TableViewCell> cell);
  void styleCell(TableViewCell& cell, IndexPath indexPath) const;

  TableViewStyle style_;
  TableViewDataSource* dataSource_ = nullptr;
  TableViewDelegate* delegate_ = nullptr;
  double rowHeight_ = kDefaultRowHeight;
  TableViewSeparatorStyle separatorStyle_ = TableViewSeparatorStyle::SingleLine;
  Color separatorColor_ = Color::white(0.8);
  std::map<std::string, CellFactory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusable_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::vector<Row> rows_;
  std::vector<int> rowsInSection_;
  bool rowsLoaded_ = false;
  std::optional<IndexPath> selected_;
  std::optional<IndexPath> pressed_;
};

}  // namespace tavrini::ui
