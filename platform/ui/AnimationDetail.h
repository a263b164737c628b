// The running animations of the views. Internal to platform/ui.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Geometry.h"

namespace tavrini::ui {
class View;
}

namespace tavrini::ui::detail {

struct AnimationGroup {
  int remaining = 0;
  bool finished = true;
  bool completed = false;
  std::function<void(bool)> completion;
  platform::RunLoop::TaskId task = 0;
};

struct PropertyAnimation {
  enum class Property { Alpha, Center, Bounds, Transform };
  using Values = std::array<double, 6>;

  Property property;
  Values from{};
  Values to{};
  double start = 0;
  double duration = 0;
  unsigned curve = 0;
  std::shared_ptr<AnimationGroup> group;

  // Blend of from and to at the loop's current time.
  Values current() const;
};

// The list of running animations that each view keeps.
struct AnimationAccess {
  static std::vector<std::unique_ptr<PropertyAnimation>>& list(View& view);
};

// Called by the view's setters: inside an animation block, starts an
// animation of `property` from `from` to `to` on `view` and returns true.
bool recordChange(View& view, PropertyAnimation::Property property, const PropertyAnimation::Values& from,
                  const PropertyAnimation::Values& to);
// Ends one animation early or on time, telling its group.
void endAnimation(PropertyAnimation& animation, bool finished);

PropertyAnimation::Values pack(double v);
PropertyAnimation::Values pack(Point p);
PropertyAnimation::Values pack(const Rect& r);
PropertyAnimation::Values pack(const AffineTransform& t);

}  // namespace tavrini::ui::detail
