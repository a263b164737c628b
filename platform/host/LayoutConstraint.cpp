// Activation is a flag plus a place in the registry of active constraints.
#include "platform/host/LayoutConstraint.h"

#include <algorithm>

namespace tavrini::host {

namespace {

// Active constraints in the order they were activated. Weak, so a dropped
// constraint never outlives its owner here.
std::vector<std::weak_ptr<LayoutConstraint>>& Registry() {
  // The function-local static is built on first use, so it exists before any constraint from any
  // translation unit touches it.
  static std::vector<std::weak_ptr<LayoutConstraint>> registry;
  return registry;
}

void Forget(const LayoutConstraint* constraint) {
  auto& registry = Registry();
  // One pass removes this constraint's entry along with any expired entries left by constraints
  // already destroyed.
  std::erase_if(registry, [constraint](const std::weak_ptr<LayoutConstraint>& entry) {
    auto locked = entry.lock();
    return !locked || locked.get() == constraint;
  });
}

}  // namespace

LayoutConstraint::LayoutConstraint(ui::View* item, LayoutAttribute attribute, LayoutRelation relation,
                                   ui::View* toItem, LayoutAttribute toAttribute, double multiplier,
                                   double constant)
    : item_(item),
      attribute_(attribute),
      relation_(relation),
      toItem_(toItem),
      toAttribute_(toAttribute),
      multiplier_(multiplier),
      constant_(constant) {}

// The active flag is not consulted here: the expired check catches this constraint and any other
// dropped one alike.
LayoutConstraint::~LayoutConstraint() {
  // The weak entry has already expired; sweep it so the registry stays small.
  std::erase_if(Registry(), [](const std::weak_ptr<LayoutConstraint>& entry) { return entry.expired(); });
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::constraintWithItem(
    ui::View* item, LayoutAttribute attribute, LayoutRelation relation, ui::View* toItem,
    LayoutAttribute toAttribute, double multiplier, double constant) {
  // The constraint is returned owned by a shared_ptr, which setActive needs for shared_from_this.
  return std::make_shared<LayoutConstraint>(item, attribute, relation, toItem, toAttribute, multiplier,
                                            constant);
}

void LayoutConstraint::setActive(bool active) {
  if (active) {
    // Wrapping itself in a one-element list lets the single case share the batch rules.
    activateConstraints({shared_from_this()});
  } else {
    deactivateConstraints({shared_from_this()});
  }
}

void LayoutConstraint::activateConstraints(const List& constraints) {
  for (const auto& constraint : constraints) {
    // Null and already active entries are skipped, so a constraint has at most one registry entry.
    // Activating A, B, then A again leaves the registry as [A, B].
    if (!constraint || constraint->active_) continue;
    constraint->active_ = true;
    Registry().push_back(constraint);
  }
}

void LayoutConstraint::deactivateConstraints(const List& constraints) {
  for (const auto& constraint : constraints) {
    // Deactivating a null or inactive constraint does nothing.
    if (!constraint || !constraint->active_) continue;
    constraint->active_ = false;
    Forget(constraint.get());
  }
}

// Matching uses only the first item and attribute; relation, second item and constant play no
// part.
LayoutConstraint::List LayoutConstraint::activeConstraintsFor(const ui::View* item,
                                                              LayoutAttribute attribute) {
  List result;
  // Results follow registry order, so a constraint deactivated and activated again moves to the
  // end: activate A, B, deactivate A, activate A gives [B, A].
  for (const auto& entry : Registry()) {
    auto constraint = entry.lock();
    if (constraint && constraint->active_ && constraint->item_ == item &&
        constraint->attribute_ == attribute) {
      result.push_back(constraint);
    }
  }
  return result;
}

}  // namespace tavrini::host
