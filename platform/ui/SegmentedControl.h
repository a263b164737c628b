// A row of titled segments, one of them selected, for a category bar.
//
// When the titles are wider together than the control, the row scrolls
// sideways under the finger; otherwise the segments share the width. A
// stripe marks the selected segment, across its whole width or its title's,
// along the top or the bottom edge. A tap on another segment selects it and
// sends ValueChanged; setting the selection from code sends nothing, and a
// tap on the selected segment changes nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"

namespace tavrini::ui {

class SegmentedControl : public Control {
 public:
  enum class SelectionStyle { TextWidthStripe, FullWidthStripe };
  enum class SelectionIndicatorLocation { Up, Down, None };

  explicit SegmentedControl(std::vector<std::string> sectionTitles, const Rect& frame = {});

  const std::vector<std::string>& sectionTitles() const { return titles_; }
  long numberOfSegments() const { return static_cast<long>(titles_.size()); }
  // -1 when nothing is selected; 0 for a new control with segments.
  long selectedSegmentIndex() const { return selected_; }
  // Out-of-range values select nothing. Sends no event.
  void setSelectedSegmentIndex(long index);

  EdgeInsets segmentEdgeInset() const { return segmentInset_; }
  void setSegmentEdgeInset(const EdgeInsets& inset);
  Color selectionIndicatorColor() const { return indicatorColor_; }
  void setSelectionIndicatorColor(const Color& color);
  double selectionIndicatorHeight() const { return indicatorHeight_; }
  void setSelectionIndicatorHeight(double height);
  SelectionStyle selectionStyle() const { return style_; }
  void setSelectionStyle(SelectionStyle style);
  SelectionIndicatorLocation selectionIndicatorLocation() const { return location_; }
  void setSelectionIndicatorLocation(SelectionIndicatorLocation location);
  const Font& font() const { return font_; }
  void setFont(const Font& font);

  // Where segment `index` stands in the scrolling row, after a layout pass.
  Rect frameForSegment(long index);
  // The stripe, in the row's coordinates; empty when nothing is selected.
  Rect selectionIndicatorFrame();
  ScrollView& scrollView() { return *scroll_; }

  void layoutSubviews() override;

 private:
  void segmentTapped(long index);
  void updateLooks();

  std::vector<std::string> titles_;
  std::shared_ptr<ScrollView> scroll_;
  std::vector<std::shared_ptr<Button>> segments_;
  std::shared_ptr<View> indicator_;
  long selected_ = -1;
  EdgeInsets segmentInset_{0, 5, 0, 5};
  Color indicatorColor_{52.0 / 255, 181.0 / 255, 229.0 / 255, 1};
  double indicatorHeight_ = 3;
  SelectionStyle style_ = SelectionStyle::TextWidthStripe;
  SelectionIndicatorLocation location_ = SelectionIndicatorLocation::Down;
  Font font_ = Font::systemFont(14);
};

}  // namespace tavrini::ui
