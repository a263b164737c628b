/*
 * Builds a sideways-scrolling row with one button per title inside its own ScrollView, plus a
 * stripe view placed above the buttons. layoutSubviews works out each segment's width from its
 * title, sets the scroll view's content size and puts the stripe on the selected segment.
 * updateLooks sets the title colours and the stripe colour. Setters only store a value and then
 * mark layout or recolour, so frames are computed lazily. A tap goes through segmentTapped, which
 * lays out at once so the row can scroll the new segment into view before ValueChanged is sent.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

namespace tavrini::ui {

SegmentedControl::SegmentedControl(std::vector<std::string> sectionTitles, const Rect& frame)
    : Control(frame), titles_(std::move(sectionTitles)), scroll_(std::make_shared<ScrollView>()) {
  setBackgroundColor(Color::whiteColor());
  scroll_->setShowsHorizontalScrollIndicator(false);
  addSubview(scroll_);
  for (long i = 0; i < numberOfSegments(); ++i) {
    auto button = std::make_shared<Button>();
    button->setTitle(titles_[i], ControlStateNormal);
    button->setTitleFont(font_);
    // Each closure captures its own index, so a tapped button reports the segment it was made for.
    button->addTarget(this, "segmentTapped:", TouchUpInside, [this, i](Control&) { segmentTapped(i); });
    scroll_->addSubview(button);
    segments_.push_back(button);
  }
  indicator_ = std::make_shared<View>();
  indicator_->setUserInteractionEnabled(false);
  // The stripe is added after every button, so it is drawn above them. User interaction is off, so
  // hit testing skips it and taps reach the button underneath.
  scroll_->addSubview(indicator_);
  // A control with titles starts with segment 0 selected. With no titles it keeps -1, and the
  // stripe stays hidden.
  if (!titles_.empty()) selected_ = 0;
  updateLooks();
  setNeedsLayout();
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
  // Any index outside 0 to count-1, such as -1 or count itself, becomes -1. At the next layout
  // pass this hides the stripe.
  selected_ = index >= 0 && index < numberOfSegments() ? index : -1;
  updateLooks();
  setNeedsLayout();
}

void SegmentedControl::setSegmentEdgeInset(const EdgeInsets& inset) {
  segmentInset_ = inset;
  setNeedsLayout();
}

void SegmentedControl::setSelectionIndicatorColor(const Color& color) {
  indicatorColor_ = color;
  updateLooks();
}

void SegmentedControl::setSelectionIndicatorHeight(double height) {
  indicatorHeight_ = std::max(0.0, height);
  setNeedsLayout();
}

void SegmentedControl::setSelectionStyle(SelectionStyle style) {
  style_ = style;
  setNeedsLayout();
}

void SegmentedControl::setSelectionIndicatorLocation(SelectionIndicatorLocation location) {
  location_ = location;
  setNeedsLayout();
}

void SegmentedControl::setFont(const Font& font) {
  font_ = font;
  for (auto& segment : segments_) segment->setTitleFont(font_);
  setNeedsLayout();
}

Rect SegmentedControl::frameForSegment(long index) {
  // Forces any pending layout so the frame returned is current rather than the one from the last
  // pass.
  layoutIfNeeded();
  if (index < 0 || index >= numberOfSegments()) return {};
  return segments_[index]->frame();
}

Rect SegmentedControl::selectionIndicatorFrame() {
  layoutIfNeeded();
  return selected_ < 0 ? Rect() : indicator_->frame();
}

void SegmentedControl::layoutSubviews() {
  const Rect area = bounds();
  scroll_->setFrame(Rect({0, 0}, area.size));
  // Each segment is its title's width plus the insets and a little air;
  // when all of them fit, the spare width is shared out evenly.
  constexpr double kTitlePadding = 8;
  std::vector<double> widths;
  double total = 0;
  for (const auto& title : titles_) {
    // Example: a title 40 wide with the default insets of 5 and 5, plus 2 × 8 of padding, gives
    // 66.
    double w = font_.sizeOfText(title).width + segmentInset_.left + segmentInset_.right + 2 * kTitlePadding;
    widths.push_back(w);
    total += w;
  }
  // Example: three segments totalling 240 in a 320-wide control each gain 80 / 3 ≈ 26.7. The
  // content width then equals the control's width, so the row does not scroll.
  if (total < area.width() && !widths.empty()) {
    double extra = (area.width() - total) / widths.size();
    for (double& w : widths) w += extra;
    total = area.width();
  }
  double x = 0;
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    segments_[i]->setFrame({x, 0, widths[i], area.height()});
    segments_[i]->setContentEdgeInsets(segmentInset_);
    x += widths[i];
  }
  scroll_->setContentSize({total, area.height()});

  // With location None the stripe is hidden, but its frame is still computed below while a segment
  // is selected.
  bool shown = selected_ >= 0 && location_ != SelectionIndicatorLocation::None;
  indicator_->setHidden(!shown);
  if (selected_ >= 0) {
    Rect segment = segments_[selected_]->frame();
    Rect stripe = segment;
    if (style_ == SelectionStyle::TextWidthStripe) {
      double textWidth = font_.sizeOfText(titles_[selected_]).width;
      // The text-width stripe is centred on the segment. Example: a segment at x 0 and 66 wide
      // with text 40 wide gives a stripe from x 13, 40 wide.
      stripe.origin.x = segment.midX() - textWidth / 2;
      stripe.size.width = textWidth;
    }
    stripe.size.height = indicatorHeight_;
    // Down sets the stripe's top to the control's height minus the stripe height, which puts it
    // along the bottom. Up and None put it at y 0.
    stripe.origin.y = location_ == SelectionIndicatorLocation::Down ? area.height() - indicatorHeight_ : 0;
    indicator_->setFrame(stripe);
    // Keeps the stripe last among the scroll view's subviews, so it stays drawn above the buttons.
    scroll_->bringSubviewToFront(indicator_.get());
  }
}

void SegmentedControl::updateLooks() {
  indicator_->setBackgroundColor(indicatorColor_);
  for (long i = 0; i < numberOfSegments(); ++i) {
    segments_[i]->setTitleColor(i == selected_ ? Color::black() : Color::darkGray(), ControlStateNormal);
  }
}

void SegmentedControl::segmentTapped(long index) {
  // A second tap on the selected segment returns here: no relayout, no scrolling and no event.
  if (index == selected_) return;
  selected_ = index;
  updateLooks();
  setNeedsLayout();
  // Lays out now so that the frame handed to scrollRectToVisible already has the segment widths
  // for the new selection.
  layoutIfNeeded();
  scroll_->scrollRectToVisible(segments_[index]->frame(), true);
  sendActionsForControlEvents(ValueChanged);
}

}  // namespace tavrini::ui
