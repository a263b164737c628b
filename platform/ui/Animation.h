// Block animations on the main run loop.
//
// Inside the `animations` block, changes of alpha, frame, bounds, center and
// transform take their new values at once (reading them gives the new value)
// while the screen shows a blend from the old to the new value over
// `duration` seconds, after `delay`, along the chosen curve. When the time is
// up the completion runs with finished true; if the animation was cut short
// (removeAllAnimations, a newer animation of the same property, the view
// going away) it runs with finished false. Completions always run from the run
// loop, never inside animate().
#pragma once

#include <functional>

namespace tavrini::ui {

// Option bits; the curve is a two-bit field.
enum AnimationOptions : unsigned {
  AnimationAllowUserInteraction = 1 << 1,
  AnimationBeginFromCurrentState = 1 << 2,
  AnimationCurveEaseInOut = 0 << 16,
  AnimationCurveEaseIn = 1 << 16,
  AnimationCurveEaseOut = 2 << 16,
  AnimationCurveLinear = 3 << 16,
};

void animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
             std::function<void(bool finished)> completion = {});
void animate(double duration, const std::function<void()>& animations,
             std::function<void(bool finished)> completion = {});

// Progress along a curve (an AnimationCurve* value) at linear time t in [0, 1].
double animationCurveValue(unsigned curve, double t);

// True while any animation anywhere is still running; a window keeps
// redrawing while it is.
bool animationsRunning();

}  // namespace tavrini::ui
