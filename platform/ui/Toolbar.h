// A bar of items along the bottom of a screen: the items sit side by side
// from the left edge, each a button showing its title in its tint, with a
// hairline along the bar's top edge.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace tavrini::ui {

class Toolbar : public View {
 public:
  // Room at each end of the bar and between items.
  static constexpr double kMargin = 12;

  explicit Toolbar(const Rect& frame = {});

  const std::vector<BarButtonItem>& items() const { return items_; }
  // The bar has nothing to animate, so `animated` changes nothing.
  void setItems(std::vector<BarButtonItem> items, bool animated);
  Color tintColor() const { return tintColor_; }
  void setTintColor(const Color& color);

  // The button that shows item `index`, or nullptr.
  Button* buttonForItem(std::size_t index) const;

  void layoutSubviews() override;
  void drawRect(Graphics& graphics, const Rect& dirty) override;

 private:
  void rebuildButtons();

  std::vector<BarButtonItem> items_;
  std::vector<std::shared_ptr<Button>> buttons_;
  Color tintColor_ = Color::rgb255(0, 122, 255);
};

}  // namespace tavrini::ui
