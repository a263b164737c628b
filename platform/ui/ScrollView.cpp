// Scrolling by dragging, paging and scrolling from code.
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Animation.h"

namespace tavrini::ui {

// The pan recogniser is owned by this view and attached to it. Its callback runs handlePan for
// every state change. Clipping hides content that lies outside the bounds.
ScrollView::ScrollView(const Rect& frame) : View(frame), pan_(std::make_shared<PanGestureRecognizer>()) {
  setClipsToBounds(true);
  pan_->addTarget(this, "handlePan:", [this](GestureRecognizer& r) { handlePan(r); });
  addGestureRecognizer(pan_);
}

void ScrollView::setContentSize(Size size) {
  contentSize_ = size;
  setNeedsDisplay();
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
  contentInset_ = insets;
  setNeedsDisplay();
}

void ScrollView::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  pan_->setEnabled(enabled);
}

Point ScrollView::minimumContentOffset() const {
  return {-contentInset_.left, -contentInset_.top};
}

Point ScrollView::maximumContentOffset() const {
  Point min = minimumContentOffset();
  // Example: content 1000 tall with no insets in bounds 568 tall gives a largest y of 432. Content
  // 300 tall would give -268, which is raised to the minimum, minus the top inset, so short
  // content cannot scroll.
  return {std::max(min.x, contentSize_.width + contentInset_.right - bounds().width()),
          std::max(min.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

Point ScrollView::clamp(Point offset) const {
  Point min = minimumContentOffset(), max = maximumContentOffset();
  return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  // An unchanged offset returns here, so onScroll is not called.
  if (offset == contentOffset()) return;
  Rect b = bounds();
  if (animated) {
    // The closure captures `offset` and `b` by reference. It sets the bounds inside the animation
    // block.
    animate(0.3, 0, AnimationCurveEaseInOut, [&] { setBounds(Rect(offset, b.size)); });
  } else {
    setBounds(Rect(offset, b.size));
  }
  // Called once per change, straight after the bounds are set, whether or not the change is
  // animated.
  scrollViewDidScroll();
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  Rect visible = bounds();
  Point offset = visible.origin;
  // Each axis moves only if the rect sticks out of the visible area. When the rect is larger than
  // the view, the min edge is tested first and wins.
  if (rect.minX() < visible.minX())
    offset.x = rect.minX();
  else if (rect.maxX() > visible.maxX())
    offset.x = rect.maxX() - visible.width();
  if (rect.minY() < visible.minY())
    offset.y = rect.minY();
  else if (rect.maxY() > visible.maxY())
    offset.y = rect.maxY() - visible.height();
  // Clamping keeps the result between the minimum and maximum offsets. The offset therefore stays
  // inside the content even for a rect near its edges.
  setContentOffset(clamp(offset), animated);
}

void ScrollView::scrollViewDidScroll() {
  if (onScroll) onScroll(*this);
}

void ScrollView::scrollViewDidEndDragging() {
  if (onEndDragging) onEndDragging(*this);
}

void ScrollView::handlePan(GestureRecognizer& recognizer) {
  auto& pan = static_cast<PanGestureRecognizer&>(recognizer);
  switch (pan.state()) {
    case GestureState::Began:
      dragging_ = true;
      dragStart_ = contentOffset();
      // Began falls through so the first movement is applied, measured from the offset saved here.
      [[fallthrough]];
    case GestureState::Changed: {
      // Translation in the superview's terms: the content follows the finger.
      Point moved = pan.translationInView(superview());
      // An axis follows the finger only when the content is longer than the view along it, or when
      // the always-bounce flag for it is set. Otherwise that coordinate stays at its value from
      // the drag's start.
      bool horizontal = contentSize_.width > bounds().width() || alwaysHorizontal_;
      bool vertical = contentSize_.height > bounds().height() || alwaysVertical_;
      // The offset moves against the finger. Example: starting at y 0 and dragging up by 50 gives
      // a translation of -50 and a target of 50, then clamped.
      Point target{horizontal ? dragStart_.x - moved.x : dragStart_.x,
                   vertical ? dragStart_.y - moved.y : dragStart_.y};
      setContentOffset(clamp(target), false);
      break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
      dragging_ = false;
      // The end-of-drag callback runs before the paging settle below starts.
      scrollViewDidEndDragging();
      // The positive-size test keeps the divisions below from dividing by zero.
      if (pagingEnabled_ && bounds().width() > 0 && bounds().height() > 0) {
        Point offset = contentOffset();
        // Rounds to the nearest multiple of the page size. Example: width 320 and offset x 500
        // give round(1.5625) = 2, so 640, which is then clamped.
        Point page{std::round(offset.x / bounds().width()) * bounds().width(),
                   std::round(offset.y / bounds().height()) * bounds().height()};
        setContentOffset(clamp(page), true);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace tavrini::ui
