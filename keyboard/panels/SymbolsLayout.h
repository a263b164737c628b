// The symbol and emoji panel: the symbols of one category in a scrolling
// grid over the left four fifths, the bar of 22 category titles under it and
// the column of four keys on the right ("返回", "⌫", "↑", "↓"). The symbols
// come from the bundle's "EmojisList", read afresh at every category change;
// a missing file, category or list shows an empty grid.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/views/KeyboardBase.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/SegmentedControl.h"

namespace tavrini::keyboard {

class SymbolsLayout : public KeyboardBase,
                      public ui::CollectionViewDataSource,
                      public ui::CollectionViewDelegate {
 public:
  explicit SymbolsLayout(const ui::Rect& frame);

  std::shared_ptr<ui::CollectionView> collectionView;
  std::shared_ptr<ui::CollectionViewFlowLayout> layout;
  std::shared_ptr<ui::SegmentedControl> tblBottom;
  static constexpr double bottomCellWidth = 60;
  static constexpr double bottomHeight = 35;
  static constexpr double spacing = 6;
  static const std::vector<std::string>& bottomArray();
  static const std::vector<std::vector<std::string>>& stringListRight();
  std::vector<std::string> collectionViewData;
  static constexpr const char* cellIdentifier = "cellIdentifier";
  std::optional<std::string> curCategory;

  // The whole "EmojisList" resource, read from the bundle at every call;
  // nothing when it is missing or not a dictionary.
  std::optional<platform::PlistValue> emojis() const;
  double initLeft() const;
  double width() const;
  double height() const;
  double itemSizeWidth() const;
  double mailWidth() const;

  // Rebuilds the panel for `category`.
  void initLayout(const std::optional<std::string>& category);
  void layoutSubviews() override;
  void btnKeyButtonClick(KeyButtonBase& sender);
  void keyButtonhandleLongPressForGestureRecognizer(ui::GestureRecognizer& recognizer);

  // The category's symbols; empty when the resource, the category or a list
  // of strings is missing (entries that are not strings are left out).
  std::vector<std::string> emojiListForCategory(const std::optional<std::string>& category) const;
  void setupData(const std::optional<std::string>& category);
  void configureCollectionView();
  void segmentedControlChangedValue(ui::SegmentedControl& control);

  long numberOfSectionsInCollectionView(ui::CollectionView&) override { return 1; }
  long numberOfItemsInSection(ui::CollectionView&, long) override {
    return static_cast<long>(collectionViewData.size());
  }
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                 const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
  std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<double> minimumInteritemSpacingForSection(ui::CollectionView&, long) override { return 0; }
  std::optional<double> minimumLineSpacingForSection(ui::CollectionView&, long) override { return 0; }
  std::optional<ui::EdgeInsets> insetForSection(ui::CollectionView&, long) override {
    return ui::EdgeInsets{};
  }

 private:
  ui::Rect keyFrame(int index) const;
};

}  // namespace tavrini::keyboard
