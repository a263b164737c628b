// Scrolling by bounds origin, dragging through a pan recogniser, paging.
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Animation.h"

namespace tavrini::ui {

ScrollView::ScrollView(const Rect& frame) : View(frame), pan_(std::make_shared<PanGestureRecognizer>()) {
  setClipsToBounds(true);
  pan_->addTarget(this, "handlePan:", [this](GestureRecognizer& recognizer) { handlePan(recognizer); });
  addGestureRecognizer(pan_);
}

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(Size size) {
  contentSize_ = {std::max(0.0, size.width), std::max(0.0, size.height)};
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
  contentInset_ = inset;
}

Point ScrollView::minimumContentOffset() const {
  return {-contentInset_.left, -contentInset_.top};
}

Point ScrollView::maximumContentOffset() const {
  Point low = minimumContentOffset();
  Size visible = bounds().size;
  return {std::max(low.x, contentSize_.width + contentInset_.right - visible.width),
          std::max(low.y, contentSize_.height + contentInset_.bottom - visible.height)};
}

Point ScrollView::clamped(Point offset) const {
  Point low = minimumContentOffset(), high = maximumContentOffset();
  return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

void ScrollView::applyOffset(Point offset, bool animated) {
  Rect target = bounds();
  if (target.origin == offset) return;
  target.origin = offset;
  if (animated) {
    animate(0.3, 0, AnimationCurveEaseInOut, [&] { setBounds(target); });
  } else {
    setBounds(target);
  }
  if (delegate_) delegate_->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  applyOffset(offset, animated);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  Point offset = contentOffset();
  Size visible = bounds().size;
  if (rect.minX() < offset.x)
    offset.x = rect.minX();
  else if (rect.maxX() > offset.x + visible.width)
    offset.x = rect.maxX() - visible.width;
  if (rect.minY() < offset.y)
    offset.y = rect.minY();
  else if (rect.maxY() > offset.y + visible.height)
    offset.y = rect.maxY() - visible.height;
  applyOffset(clamped(offset), animated);
}

void ScrollView::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  pan_->setEnabled(enabled);
}

void ScrollView::handlePan(GestureRecognizer&) {
  switch (pan_->state()) {
    case GestureState::Began:
      dragging_ = true;
      dragStartOffset_ = contentOffset();
      if (delegate_) delegate_->scrollViewWillBeginDragging(*this);
      [[fallthrough]];
    case GestureState::Changed: {
      // Content follows the finger; an axis with nothing to scroll stays put.
      Point moved = pan_->translation();
      Point offset = {dragStartOffset_.x - moved.x, dragStartOffset_.y - moved.y};
      applyOffset(clamped(offset), false);
      break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
      dragging_ = false;
      if (pagingEnabled_) {
        Size page = bounds().size;
        Point offset = contentOffset();
        if (page.width > 0) offset.x = std::round(offset.x / page.width) * page.width;
        if (page.height > 0) offset.y = std::round(offset.y / page.height) * page.height;
        applyOffset(clamped(offset), false);
      }
      if (delegate_) delegate_->scrollViewDidEndDragging(*this);
      break;
    }
    default:
      break;
  }
}

}  // namespace tavrini::ui
