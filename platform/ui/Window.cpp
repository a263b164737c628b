// Touch delivery: hit testing, gesture recognisers first, then the view.
#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewController.h"

namespace tavrini::ui {

Window::Window(const Rect& frame) : View(frame) {}

namespace {
// The window that most recently called makeKeyAndVisible; it is not owned, and that window's
// destructor clears it.
Window* g_keyWindow = nullptr;
}

Window* Window::keyWindow() {
  return g_keyWindow;
}

// The old controller hears the disappear calls only if its view had appeared, and its view is only
// taken out if already loaded, so replacing a controller never loads its view. The new view
// appears now only when this window is key and shown; otherwise it waits for the next
// makeKeyAndVisible.
void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == rootViewController_) return;
  if (rootViewController_) {
    if (rootAppeared_) rootViewController_->viewWillDisappear(false);
    if (rootViewController_->isViewLoaded()) rootViewController_->view().removeFromSuperview();
    if (rootAppeared_) rootViewController_->viewDidDisappear(false);
  }
  rootViewController_ = std::move(controller);
  rootAppeared_ = false;
  if (rootViewController_ && isKeyWindow() && !isHidden()) makeKeyAndVisible();
}

void Window::makeKeyAndVisible() {
  setHidden(false);
  g_keyWindow = this;
  // Once the root has appeared, calling this again adds nothing and repeats no appear calls.
  if (!rootViewController_ || rootAppeared_) return;
  // Loads the view on first use (loadView, then viewDidLoad) before viewWillAppear is sent.
  auto rootView = rootViewController_->sharedView();
  rootView->setFrame(bounds());
  // Lets the root view follow later changes of the window's size.
  rootView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  rootViewController_->viewWillAppear(false);
  addSubview(std::move(rootView));
  rootAppeared_ = true;
  rootViewController_->viewDidAppear(false);
}

Window::~Window() {
  if (g_keyWindow == this) g_keyWindow = nullptr;
  // The callbacks installed in touchBegan capture this window, and the recognisers may outlive it.
  for (auto& [id, tracked] : touches_) {
    for (auto& recognizer : tracked.recognizers) recognizer->onRecognized = nullptr;
  }
}

namespace {

// A tracked touch's new position, keeping the one before.
void moveTouch(Touch& touch, Point location) {
  touch.previousLocationInWindow = touch.locationInWindow;
  touch.locationInWindow = location;
  touch.timestamp = platform::RunLoop::main().now();
}

}  // namespace

View* Window::viewAt(Point location) {
  // Pending layout runs first, so the hit test sees current positions; a null view converts from
  // the window's own coordinates.
  layoutIfNeeded();
  return hitTest(convertPointFromView(location, nullptr));
}

void Window::touchBegan(Point location, int touchId) {
  // Reusing a live touch id ends the old touch with a Cancelled before the new one starts.
  if (touches_.count(touchId)) touchCancelled(touchId);
  View* hit = viewAt(location);
  Tracked tracked;
  tracked.touch.id = touchId;
  tracked.touch.locationInWindow = location;
  tracked.touch.previousLocationInWindow = location;
  tracked.touch.timestamp = platform::RunLoop::main().now();
  tracked.touch.phase = TouchPhase::Began;
  // A weak link: if the view is released during the touch, deliver skips it and only the
  // recognisers hear later phases.
  if (hit) tracked.touch.view_ = hit->weak_from_this();
  // Enabled recognisers from the hit view up through every ancestor, deepest first; with no hit
  // view there are none.
  for (View* v = hit; v; v = v->superview()) {
    for (auto& recognizer : v->gestureRecognizers()) {
      if (recognizer->isEnabled()) tracked.recognizers.push_back(recognizer);
    }
  }
  auto [it, inserted] = touches_.emplace(touchId, std::move(tracked));
  for (auto& recognizer : it->second.recognizers) {
    // When a recogniser recognises, the view is told the touch was cancelled, and later phases go
    // to the recognisers alone.
    recognizer->onRecognized = [this, touchId] { cancelInView(touchId); };
  }
  deliver(it->second, TouchPhase::Began);
}

void Window::touchMoved(Point location, int touchId) {
  auto it = touches_.find(touchId);
  if (it == touches_.end()) return;
  moveTouch(it->second.touch, location);
  deliver(it->second, TouchPhase::Moved);
}

void Window::touchEnded(Point location, int touchId) {
  auto it = touches_.find(touchId);
  if (it == touches_.end()) return;
  moveTouch(it->second.touch, location);
  // Taken out of the map before delivery, so handlers that start or cancel touches with this id no
  // longer find it.
  Tracked tracked = std::move(it->second);
  touches_.erase(it);
  for (auto& recognizer : tracked.recognizers) recognizer->onRecognized = nullptr;
  deliver(tracked, TouchPhase::Ended);
}

void Window::touchCancelled(int touchId) {
  auto it = touches_.find(touchId);
  if (it == touches_.end()) return;
  Tracked tracked = std::move(it->second);
  touches_.erase(it);
  for (auto& recognizer : tracked.recognizers) recognizer->onRecognized = nullptr;
  deliver(tracked, TouchPhase::Cancelled);
}

// touchCancelled erases each entry, so taking the first one each time empties the map.
void Window::cancelAllTouches() {
  while (!touches_.empty()) touchCancelled(touches_.begin()->first);
}

void Window::tap(Point location, int touchId) {
  touchBegan(location, touchId);
  touchEnded(location, touchId);
}

void Window::deliver(Tracked& tracked, TouchPhase phase) {
  tracked.touch.phase = phase;
  const Touch& touch = tracked.touch;
  // Copies: a handler may end the touch, remove views or recognisers.
  auto recognizers = tracked.recognizers;
  for (auto& recognizer : recognizers) {
    switch (phase) {
      case TouchPhase::Began:
        recognizer->touchesBegan(touch);
        break;
      case TouchPhase::Moved:
        recognizer->touchesMoved(touch);
        break;
      case TouchPhase::Ended:
        recognizer->touchesEnded(touch);
        break;
      case TouchPhase::Cancelled:
        recognizer->touchesCancelled(touch);
        break;
    }
  }
  // A view whose touch a recogniser took already got its Cancelled from cancelInView and gets
  // nothing more.
  if (tracked.cancelledInView) return;
  std::shared_ptr<View> view = touch.view_.lock();
  if (!view) return;
  switch (phase) {
    case TouchPhase::Began:
      view->touchesBegan(touch);
      break;
    case TouchPhase::Moved:
      view->touchesMoved(touch);
      break;
    case TouchPhase::Ended:
      view->touchesEnded(touch);
      break;
    case TouchPhase::Cancelled:
      view->touchesCancelled(touch);
      break;
  }
}

void Window::cancelInView(int touchId) {
  auto it = touches_.find(touchId);
  // The cancelledInView flag makes sure the view is cancelled at most once per touch.
  if (it == touches_.end() || it->second.cancelledInView) return;
  it->second.cancelledInView = true;
  // A copy, so the tracked touch keeps its own phase for the recognisers.
  Touch touch = it->second.touch;
  touch.phase = TouchPhase::Cancelled;
  if (std::shared_ptr<View> view = touch.view_.lock()) view->touchesCancelled(touch);
}

}  // namespace tavrini::ui
