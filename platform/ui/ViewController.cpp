// Lazy loading of a controller's view and the back link from view to controller.
#include "platform/ui/ViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace tavrini::ui {

ViewController::ViewController() = default;

ViewController::~ViewController() {
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
}

View& ViewController::view() {
  return *sharedView();
}

std::shared_ptr<View> ViewController::sharedView() {
  if (!view_) {
    loadView();
    // A loadView that made nothing still leaves the controller a view.
    if (!view_) ViewController::loadView();
    viewDidLoad();
  }
  return view_;
}

void ViewController::loadView() {
  setView(std::make_shared<View>(Screen::main().bounds()));
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
  view_ = std::move(view);
  if (view_) view_->setViewController(this);
}

void ViewController::setTitle(const std::string& title) {
  title_ = title;
  if (navigationController_) navigationController_->titleDidChange(*this);
}

Responder* ViewController::nextResponder() const {
  return view_ ? view_->superview() : nullptr;
}

}  // namespace tavrini::ui
