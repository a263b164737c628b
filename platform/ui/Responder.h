// Touches and the responder chain.
//
// A touch goes to the view that hit testing finds under the finger, and stays
// with that view until it ends, wherever it moves. A view that does not
// handle touches passes them to its next responder: its view controller when
// it has one, otherwise its superview. So a touch that lands on no control
// travels up to the view controller, which implements Responder to see it.
#pragma once

#include <memory>

#include "platform/ui/Geometry.h"

namespace tavrini::ui {

class View;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Touch {
 public:
  int id = 0;
  // Position in the coordinates of the root view of the window.
  Point locationInWindow;
  Point previousLocationInWindow;
  double timestamp = 0;
  TouchPhase phase = TouchPhase::Began;

  // The view that the touch began on, or nullptr once that view is gone.
  View* view() const { return view_.lock().get(); }
  // Position in `view`'s own coordinates (the window's when null).
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;

  std::weak_ptr<View> view_;
};

class Responder {
 public:
  virtual ~Responder() = default;

  virtual Responder* nextResponder() const { return nullptr; }

  // The defaults hand the touch to the next responder.
  virtual void touchesBegan(const Touch& touch);
  virtual void touchesMoved(const Touch& touch);
  virtual void touchesEnded(const Touch& touch);
  virtual void touchesCancelled(const Touch& touch);
};

}  // namespace tavrini::ui
