// The expanded candidate panel: every candidate of the current list in a
// vertically scrolling grid over the left four fifths, and a column of four
// keys on the right: "返回" and "⌫" go to the controller, "↑" and "↓" page
// the grid. A cell is as many grid units wide as its word needs (Wubi uses
// two units per row, other input four in portrait and seven in landscape);
// a tapped cell is reported with the cell as sender.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "keyboard/views/KeyboardBase.h"
#include "platform/ui/CollectionView.h"

namespace tavrini::keyboard {

class CandsLayout : public KeyboardBase,
                    public ui::CollectionViewDataSource,
                    public ui::CollectionViewDelegate {
 public:
  explicit CandsLayout(const ui::Rect& frame);

  std::shared_ptr<ui::CollectionView> cands;
  std::shared_ptr<ui::CollectionViewFlowLayout> layout;
  std::vector<std::string> candsData;
  double curWidth = 0;
  static constexpr double WORD_BUTTON_TITLE_MARGIN = 11;
  static constexpr double WORD_BUTTON_TITLE_PADDING = 6;
  static constexpr double spacing = 6;
  static constexpr const char* cellIdentifier = "candCellIdentifier";
  static const std::vector<std::vector<std::string>>& stringListRight();

  // The grid unit, from the current width, input mode and orientation.
  double itemSizeWidth() const;

  // Rebuilds the panel (grid and keys) for `words`, shown from the top.
  void initLayout(const std::vector<std::string>& words);
  // Replaces the data only; the caller reloads the grid.
  void setupData(const std::vector<std::string>& words);
  void configureCollectionView();
  void layoutSubviews() override;
  void setKeyboardStyle(KeyboardStyle) {}
  void btnKeyButtonClick(KeyButtonBase& sender);
  void keyButtonhandleLongPressForGestureRecognizer(ui::GestureRecognizer& recognizer);
  // Shrinks the label's font when its text is wider than the cell.
  void updateLabelScale(ui::Label& label, ui::Size cellSize);

  // The grid's questions.
  long numberOfSectionsInCollectionView(ui::CollectionView&) override { return 1; }
  long numberOfItemsInSection(ui::CollectionView&, long) override {
    return static_cast<long>(candsData.size());
  }
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                 const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
  std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&,
                                                 const ui::IndexPath& indexPath) override;
  std::optional<double> minimumInteritemSpacingForSection(ui::CollectionView&, long) override { return 0; }
  std::optional<double> minimumLineSpacingForSection(ui::CollectionView&, long) override { return 0; }
  std::optional<ui::EdgeInsets> insetForSection(ui::CollectionView&, long) override {
    return ui::EdgeInsets{};
  }

  // The width class of a word measuring `textWidth` for grid unit `unit`.
  static double cellWidth(double textWidth, double unit, bool wubi, bool landscape);

 private:
  ui::Rect gridFrame() const;
  ui::Rect keyFrame(int index) const;
};

}  // namespace tavrini::keyboard
