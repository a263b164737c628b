// The root of a view tree and the way touches come in.
//
// A host (the simulated host application, the desktop window, a test) puts
// its views into a Window and reports each finger as touchBegan, touchMoved,
// touchEnded or touchCancelled with a position in the window's coordinates.
// A new touch runs the layout pass, finds its view by hit testing, shows
// itself first to the gesture recognisers of that view and its ancestors,
// then to the view. Later phases of the touch go to the same view and
// recognisers wherever the finger is, unless a recogniser cancelled the
// touch in the view.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace tavrini::ui {

class ViewController;

class Window : public View {
 public:
  explicit Window(const Rect& frame = {});
  ~Window() override;

  void touchBegan(Point location, int touchId = 0);
  void touchMoved(Point location, int touchId = 0);
  void touchEnded(Point location, int touchId = 0);
  void touchCancelled(int touchId = 0);
  // Cancels every touch still down, as when the views under the fingers are
  // about to go.
  void cancelAllTouches();
  // A whole tap at one point: began then ended.
  void tap(Point location, int touchId = 0);

  // The view that a touch at `location` would go to, after a layout pass.
  View* viewAt(Point location);
  std::size_t activeTouchCount() const { return touches_.size(); }

  // The controller whose view fills the window; the window holds it. A
  // visible window shows the new root's view at once.
  void setRootViewController(std::shared_ptr<ViewController> controller);
  ViewController* rootViewController() const { return rootViewController_.get(); }
  // Shows the window and makes it the key window; the root controller's
  // view appears (viewWillAppear, viewDidAppear) the first time.
  void makeKeyAndVisible();
  bool isKeyWindow() const { return keyWindow() == this; }
  // The window made key last, or nullptr.
  static Window* keyWindow();

 private:
  struct Tracked {
    Touch touch;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    bool cancelledInView = false;
  };

  void cancelInView(int touchId);
  void deliver(Tracked& tracked, TouchPhase phase);

  std::map<int, Tracked> touches_;
  std::shared_ptr<ViewController> rootViewController_;
  bool rootAppeared_ = false;
};

}  // namespace tavrini::ui
