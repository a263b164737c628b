// A view that shows part of a larger content: the content offset is the
// origin of the bounds, so subviews placed at content coordinates move as the
// content scrolls. The scroll view clips to its bounds.
//
// A finger that moves more than 10 points on a scroll view (or on anything
// inside it) drags the content and takes the touch away from the view it
// began on, so a pending tap on a cell or button is cancelled. Offsets are
// kept between -inset and content size + inset - bounds size. With paging,
// a drag ends on the nearest whole page (the bounds' size). There are no
// scroll indicators; the flags only keep what the caller set.
#pragma once

#include <memory>

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"

namespace tavrini::ui {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  virtual void scrollViewDidEndDragging(ScrollView&) {}
};

class ScrollView : public View {
 public:
  explicit ScrollView(const Rect& frame = {});
  ~ScrollView() override;

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  // Sets the offset as given (callers may place it anywhere); `animated`
  // eases it over 0.3 s on the run loop.
  void setContentOffset(Point offset, bool animated = false);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& inset);
  // The largest offset on each axis, never below the smallest.
  Point maximumContentOffset() const;
  Point minimumContentOffset() const;
  // Scrolls the least distance that makes `rect` (content coordinates) visible.
  void scrollRectToVisible(const Rect& rect, bool animated = false);

  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled);
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
  void setShowsHorizontalScrollIndicator(bool value) { showsHorizontalIndicator_ = value; }
  bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
  void setShowsVerticalScrollIndicator(bool value) { showsVerticalIndicator_ = value; }
  bool isDragging() const { return dragging_; }

  // Not owned.
  void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
  ScrollViewDelegate* delegate() const { return delegate_; }

  PanGestureRecognizer& panGestureRecognizer() { return *pan_; }

 private:
  void handlePan(GestureRecognizer& recognizer);
  Point clamped(Point offset) const;
  void applyOffset(Point offset, bool animated);

  Size contentSize_;
  EdgeInsets contentInset_;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  bool showsHorizontalIndicator_ = true;
  bool showsVerticalIndicator_ = true;
  bool dragging_ = false;
  Point dragStartOffset_;
  ScrollViewDelegate* delegate_ = nullptr;
  std::shared_ptr<PanGestureRecognizer> pan_;
};

}  // namespace tavrini::ui
