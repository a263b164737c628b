// Block animations: a stack of open blocks records property changes; each
// change becomes a PropertyAnimation on its view, and a run-loop task ends the
// block's group when its time is up.
#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/ui/AnimationDetail.h"
#include "platform/ui/View.h"

namespace tavrini::ui {

namespace {

using detail::AnimationGroup;
using detail::PropertyAnimation;
using platform::RunLoop;

struct OpenBlock {
  double start;
  double duration;
  unsigned curve;
  std::shared_ptr<AnimationGroup> group;
  // Views animated by this group, to end their animations on completion.
  std::vector<std::weak_ptr<View>> views;
};

std::vector<OpenBlock>& openBlocks() {
  static std::vector<OpenBlock> blocks;
  return blocks;
}

// Groups started and not yet known to be over.
std::vector<std::weak_ptr<AnimationGroup>>& liveGroups() {
  static std::vector<std::weak_ptr<AnimationGroup>> groups;
  return groups;
}

// A cubic Bézier timing curve from (0,0) to (1,1) with control points
// (x1,y1) and (x2,y2): solve x(s) = t for s, return y(s).
double bezier(double x1, double y1, double x2, double y2, double t) {
  auto coord = [](double p1, double p2, double s) {
    double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
  };
  double lo = 0, hi = 1, s = t;
  for (int i = 0; i < 40; ++i) {
    s = (lo + hi) / 2;
    if (coord(x1, x2, s) < t) {
      lo = s;
    } else {
      hi = s;
    }
  }
  return coord(y1, y2, s);
}

void complete(const std::shared_ptr<AnimationGroup>& group) {
  if (group->completed) return;
  group->completed = true;
  if (group->completion) {
    auto completion = std::move(group->completion);
    completion(group->finished);
  }
}

}  // namespace

double animationCurveValue(unsigned curve, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (curve & (3u << 16)) {
    case AnimationCurveEaseIn:
      return bezier(0.42, 0, 1, 1, t);
    case AnimationCurveEaseOut:
      return bezier(0, 0, 0.58, 1, t);
    case AnimationCurveLinear:
      return t;
    default:
      return bezier(0.42, 0, 0.58, 1, t);
  }
}

bool animationsRunning() {
  // A group whose run-loop task was dropped (a loop reset in tests) is over too.
  auto& groups = liveGroups();
  groups.erase(std::remove_if(groups.begin(), groups.end(),
                              [](const std::weak_ptr<AnimationGroup>& weak) {
                                auto group = weak.lock();
                                return !group || group->completed ||
                                       !RunLoop::main().isScheduled(group->task);
                              }),
               groups.end());
  return !groups.empty();
}

void animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
  animate(duration, 0, AnimationCurveEaseInOut, animations, std::move(completion));
}

void animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
             std::function<void(bool)> completion) {
  RunLoop& loop = RunLoop::main();
  duration = std::max(0.0, duration);
  delay = std::max(0.0, delay);
  auto group = std::make_shared<AnimationGroup>();
  group->completion = std::move(completion);
  liveGroups().push_back(group);
  openBlocks().push_back(OpenBlock{loop.now() + delay, duration, options, group, {}});
  if (animations) animations();
  OpenBlock block = std::move(openBlocks().back());
  openBlocks().pop_back();

  auto views = std::move(block.views);
  group->task = loop.schedule(delay + duration, [group, views] {
    group->task = 0;
    for (const auto& weak : views) {
      auto view = weak.lock();
      if (!view) continue;
      // Ends this group's animations on the view, at their final values.
      auto& list = detail::AnimationAccess::list(*view);
      for (auto it = list.begin(); it != list.end();) {
        if ((*it)->group == group) {
          auto animation = std::move(*it);
          it = list.erase(it);
          animation->group->remaining--;
        } else {
          ++it;
        }
      }
      view->setNeedsDisplay();
    }
    complete(group);
  });
}

namespace detail {

std::vector<std::unique_ptr<PropertyAnimation>>& AnimationAccess::list(View& view) {
  return view.animations_;
}

PropertyAnimation::Values pack(double v) {
  return {v, 0, 0, 0, 0, 0};
}
PropertyAnimation::Values pack(Point p) {
  return {p.x, p.y, 0, 0, 0, 0};
}
PropertyAnimation::Values pack(const Rect& r) {
  return {r.x(), r.y(), r.width(), r.height(), 0, 0};
}
PropertyAnimation::Values pack(const AffineTransform& t) {
  return {t.a, t.b, t.c, t.d, t.tx, t.ty};
}

PropertyAnimation::Values PropertyAnimation::current() const {
  double now = RunLoop::main().now();
  double t = duration > 0 ? (now - start) / duration : (now >= start ? 1 : 0);
  double k = animationCurveValue(curve, t);
  Values v;
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = from[i] + (to[i] - from[i]) * k;
  return v;
}

void endAnimation(PropertyAnimation& animation, bool finished) {
  auto group = animation.group;
  if (!group || group->completed) return;
  if (!finished) group->finished = false;
  if (--group->remaining == 0 && !group->finished) {
    // Everything of the group was cut short: tell the completion on the next turn.
    RunLoop::main().cancel(group->task);
    group->task = 0;
    RunLoop::main().dispatchAsync([group] { complete(group); });
  }
}

bool recordChange(View& view, PropertyAnimation::Property property, const PropertyAnimation::Values& from,
                  const PropertyAnimation::Values& to) {
  auto& list = AnimationAccess::list(view);
  // A running animation of the same property is overtaken; the new one
  // starts from what is on screen.
  PropertyAnimation::Values start = from;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->property == property) {
      start = (*it)->current();
      auto old = std::move(*it);
      list.erase(it);
      endAnimation(*old, false);
      break;
    }
  }
  if (openBlocks().empty()) return false;
  OpenBlock& block = openBlocks().back();
  auto animation = std::make_unique<PropertyAnimation>();
  animation->property = property;
  animation->from = start;
  animation->to = to;
  animation->start = block.start;
  animation->duration = block.duration;
  animation->curve = block.curve;
  animation->group = block.group;
  block.group->remaining++;
  list.push_back(std::move(animation));
  block.views.push_back(view.weak_from_this());
  return true;
}

}  // namespace detail
}  // namespace tavrini::ui
