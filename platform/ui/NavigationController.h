// A stack of screens with a navigation bar on top that shows the title of the
// screen in front. The screens' views fill the controller's view, under the
// bar; a screen whose first subview is a scroll view gets its content moved
// below the bar (see automaticallyAdjustsScrollViewInsets), so nothing is
// hidden behind it.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

namespace tavrini::ui {

class NavigationController : public ViewController {
 public:
  explicit NavigationController(std::shared_ptr<ViewController> root);
  ~NavigationController() override;

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
  // Shows `controller` in front of the current top screen.
  void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
  // Takes the top screen away (never the root); returns it, or nullptr.
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);

  // Loads the view first when needed.
  NavigationBar& navigationBar();
  // Height of the bar together with the status bar's room above it.
  double barHeight() const;

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;

 private:
  friend class ViewController;

  void titleDidChange(ViewController& controller);
  // Puts the top screen's view in place under the bar.
  void showTop();
  void adopt(ViewController& controller);

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
  bool visible_ = false;
};

}  // namespace tavrini::ui
