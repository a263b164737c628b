// The bar at the top of a navigation controller: a light, slightly gray
// strip below the status bar's room that shows the top screen's title in the
// middle, with a hairline along its lower edge.
#pragma once

#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace tavrini::ui {

class NavigationBar : public View {
 public:
  // Height of the bar itself, below the status bar's room.
  static constexpr double kHeight = 44;

  explicit NavigationBar(const Rect& frame = {});

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  const Font& titleFont() const { return titleFont_; }
  Color titleColor() const { return titleColor_; }
  // Where the title is drawn: the lowest kHeight points of the bar.
  Rect titleRect() const;

  void drawRect(Graphics& graphics, const Rect& dirty) override;

 private:
  std::string title_;
  Font titleFont_ = Font::boldSystemFont(17);
  Color titleColor_ = Color::black();
};

}  // namespace tavrini::ui
