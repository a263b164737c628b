// The navigation stack, its bar, and the appearance calls passed on to the
// screen in front.
#include "platform/ui/NavigationController.h"

#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

namespace tavrini::ui {

// A null root leaves the stack empty, so topViewController() returns nullptr and the bar shows an
// empty title until a push.
NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
  if (root) {
    adopt(*root);
    stack_.push_back(std::move(root));
  }
}

// Screens can outlive this controller through other shared_ptr owners, so their back-pointers are
// cleared rather than left pointing at a destroyed stack.
NavigationController::~NavigationController() {
  for (auto& controller : stack_) controller->navigationController_ = nullptr;
}

void NavigationController::adopt(ViewController& controller) {
  if (controller.navigationController_ && controller.navigationController_ != this) {
    // A screen lives in one stack at a time.
    auto& other = controller.navigationController_->stack_;
    // Callers still hold a shared_ptr to the screen, so removing it from the other stack does not
    // destroy it.
    std::erase_if(other, [&](const auto& c) { return c.get() == &controller; });
  }
  controller.navigationController_ = this;
}

double NavigationController::barHeight() const {
  return Screen::kStatusBarHeight + NavigationBar::kHeight;
}

NavigationBar& NavigationController::navigationBar() {
  // Calling view() runs loadView() when the view is not loaded yet, which creates bar_; without it
  // bar_ could still be null here.
  view();
  return *bar_;
}

void NavigationController::loadView() {
  auto container = std::make_shared<View>(Screen::main().bounds());
  container->setBackgroundColor(Color::whiteColor());
  // The bar starts at the top edge and covers the status bar's room too; titleRect() then uses its
  // lowest 44 points.
  bar_ = std::make_shared<NavigationBar>(Rect{0, 0, container->bounds().width(), barHeight()});
  bar_->setAutoresizingMask(FlexibleWidth);
  container->addSubview(bar_);
  setView(std::move(container));
  showTop();
}

void NavigationController::showTop() {
  // Before the view loads, a push only records the stack; loadView() calls showTop() later.
  if (!isViewLoaded()) return;
  ViewController* top = topViewController();
  bar_->setTitle(top ? top->title() : std::string());
  if (!top) return;
  // Read before sharedView(), which loads the view and would make this always false.
  bool loadedNow = !top->isViewLoaded();
  auto topView = top->sharedView();
  // viewDidLoad may have changed the title.
  bar_->setTitle(top->title());
  topView->setFrame(view().bounds());
  topView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  // Inserted below the bar so the bar stays drawn on top.
  view().insertSubviewBelow(topView, bar_.get());
  // Only on first load; otherwise every return to this screen after a pop would add the bar's
  // height to the inset again.
  if (loadedNow && top->automaticallyAdjustsScrollViewInsets() && !topView->subviews().empty()) {
    if (auto* scroll = dynamic_cast<ScrollView*>(topView->subviews().front().get())) {
      // A scroll view at y 0 in the container is covered by the whole barHeight(); one that
      // already starts below the bar gives zero or less and is left alone.
      double covered = barHeight() - scroll->convertRectToView(scroll->bounds(), &view()).minY();
      if (covered > 0) {
        EdgeInsets inset = scroll->contentInset();
        inset.top += covered;
        scroll->setContentInset(inset);
        // Scrolls so the first content sits just below the bar.
        scroll->setContentOffset({scroll->contentOffset().x, -inset.top});
      }
    }
  }
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
  if (!controller) return;
  ViewController* old = topViewController();
  if (old == controller.get()) return;
  // Appearance calls go out only while this controller is on screen: old screen's disappear calls,
  // then the new screen's appear calls after showTop().
  if (visible_ && old) old->viewWillDisappear(animated);
  if (old && old->isViewLoaded()) old->view().removeFromSuperview();
  if (visible_ && old) old->viewDidDisappear(animated);
  adopt(*controller);
  stack_.push_back(std::move(controller));
  showTop();
  if (visible_) {
    topViewController()->viewWillAppear(animated);
    topViewController()->viewDidAppear(animated);
  }
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  // The root is never popped, and an empty stack has nothing to pop.
  if (stack_.size() < 2) return nullptr;
  std::shared_ptr<ViewController> popped = stack_.back();
  if (visible_) popped->viewWillDisappear(animated);
  if (popped->isViewLoaded()) popped->view().removeFromSuperview();
  if (visible_) popped->viewDidDisappear(animated);
  stack_.pop_back();
  popped->navigationController_ = nullptr;
  showTop();
  if (visible_) {
    topViewController()->viewWillAppear(animated);
    topViewController()->viewDidAppear(animated);
  }
  return popped;
}

void NavigationController::titleDidChange(ViewController& controller) {
  // bar_ is null until the view loads; showTop() sets the title then.
  if (bar_ && &controller == topViewController()) bar_->setTitle(controller.title());
}

void NavigationController::viewWillAppear(bool animated) {
  if (auto* top = topViewController()) top->viewWillAppear(animated);
}

void NavigationController::viewDidAppear(bool animated) {
  // visible_ gates the appearance calls that push and pop forward.
  visible_ = true;
  if (auto* top = topViewController()) top->viewDidAppear(animated);
}

void NavigationController::viewWillDisappear(bool animated) {
  if (auto* top = topViewController()) top->viewWillDisappear(animated);
}

void NavigationController::viewDidDisappear(bool animated) {
  visible_ = false;
  if (auto* top = topViewController()) top->viewDidDisappear(animated);
}

void NavigationController::didReceiveMemoryWarning() {
  for (auto& controller : stack_) controller->didReceiveMemoryWarning();
}

}  // namespace tavrini::ui
