// The base of every screen: a controller that owns one view tree, created on
// first use, and hears about the view's life (loaded, about to appear,
// appeared, about to disappear, disappeared) and about memory warnings.
//
// Controllers are shared objects (std::make_shared); a container (a
// navigation controller, a window) holds the controllers it shows. The view
// keeps a plain back pointer to its controller, so touches that no view takes
// travel up to it.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace tavrini::ui {

class NavigationController;

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The view, loaded on first use: loadView, then viewDidLoad.
  View& view();
  std::shared_ptr<View> sharedView();
  bool isViewLoaded() const { return view_ != nullptr; }

  // Makes the view; the default is a plain view with the main screen's bounds.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void didReceiveMemoryWarning() {}

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);

  // The navigation controller whose stack holds this controller, if any.
  NavigationController* navigationController() const { return navigationController_; }
  // When true (the default), a bar laid over the view moves the content of
  // the view's scroll views below it instead of hiding it.
  bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollViewInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool value) { adjustsScrollViewInsets_ = value; }

  // Touches that no view takes end here, then go to the view's superview.
  Responder* nextResponder() const override;

 protected:
  // For loadView: installs `view` as this controller's view.
  void setView(std::shared_ptr<View> view);

 private:
  friend class NavigationController;

  std::shared_ptr<View> view_;
  std::string title_;
  NavigationController* navigationController_ = nullptr;
  bool adjustsScrollViewInsets_ = true;
};

}  // namespace tavrini::ui
