// One row of a table view. What a row shows goes into its content view;
// the cell itself draws the row's background, its selection and, when the
// table asks for them, the separator along its lower edge.
//
// A cell carries the reuse identifier it was made for: when its row scrolls
// away, the table keeps it and hands it out again for another row with the
// same identifier, after prepareForReuse.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace tavrini::ui {

class TableViewCell : public View {
 public:
  explicit TableViewCell(std::string reuseIdentifier = {});

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Fills the cell and follows its size.
  View& contentView() { return *contentView_; }

  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  Color selectedBackgroundColor() const { return selectedColor_; }

  // Set by the table: a line along the lower edge, inset on the left.
  void setSeparator(bool shown, const Color& color);
  bool showsSeparator() const { return separator_; }

  // Called before the table hands the cell out again; the default clears
  // the selection and leaves the content as it is.
  virtual void prepareForReuse();

  void drawRect(Graphics& graphics, const Rect& dirty) override;

  // Left inset of the separator line.
  static constexpr double kSeparatorInset = 15;

 private:
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  bool selected_ = false;
  bool highlighted_ = false;
  bool separator_ = false;
  Color separatorColor_;
  Color selectedColor_ = Color::white(0.85);
};

}  // namespace tavrini::ui
