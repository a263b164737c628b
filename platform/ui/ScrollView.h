// A scroll view: shows a part of a larger content area and scrolls it when
// dragged. The content offset is the origin of the bounds, so subviews are
// placed in content coordinates and move as it scrolls.
//
// Dragging uses a pan recogniser: a touch that starts on a button inside the
// content and then moves more than 10 points scrolls and cancels the button's
// touch; a touch that does not move reaches the button as a tap. Dragging is
// limited to the content (no bouncing); with paging, lifting the finger
// settles on the nearest page. Setting the offset from code is not limited.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace tavrini::ui {

class ScrollView : public View {
 public:
  explicit ScrollView(const Rect& frame = {});

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  // With `animated`, the screen follows in 0.3 s; the value changes at once.
  void setContentOffset(Point offset, bool animated = false);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& insets);
  // The largest offset that dragging reaches (the smallest is minus the insets).
  Point maximumContentOffset() const;
  Point minimumContentOffset() const;
  // Scrolls as little as needed to show `rect` (in content coordinates).
  void scrollRectToVisible(const Rect& rect, bool animated);

  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled);
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
  // Whether a drag may move the content along an axis whose content fits.
  bool alwaysBounceHorizontal() const { return alwaysHorizontal_; }
  void setAlwaysBounceHorizontal(bool value) { alwaysHorizontal_ = value; }
  bool alwaysBounceVertical() const { return alwaysVertical_; }
  void setAlwaysBounceVertical(bool value) { alwaysVertical_ = value; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
  void setShowsHorizontalScrollIndicator(bool value) { showsHorizontalIndicator_ = value; }
  bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
  void setShowsVerticalScrollIndicator(bool value) { showsVerticalIndicator_ = value; }
  bool isDragging() const { return dragging_; }
  PanGestureRecognizer& panGestureRecognizer() { return *pan_; }

  // Called after every change of the content offset; calls onScroll.
  virtual void scrollViewDidScroll();
  // Called when a drag ends, before paging settles.
  virtual void scrollViewDidEndDragging();
  std::function<void(ScrollView&)> onScroll;
  std::function<void(ScrollView&)> onEndDragging;

 private:
  void handlePan(GestureRecognizer& recognizer);
  Point clamp(Point offset) const;

  Size contentSize_;
  EdgeInsets contentInset_;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  bool alwaysHorizontal_ = false;
  bool alwaysVertical_ = false;
  bool showsHorizontalIndicator_ = true;
  bool showsVerticalIndicator_ = true;
  bool dragging_ = false;
  Point dragStart_;
  std::shared_ptr<PanGestureRecognizer> pan_;
};

}  // namespace tavrini::ui
