// Layout constraints as far as a keyboard needs them: a value for one
// attribute of one view (its height, its left edge), active or not.
//
// The host reads the active constraints of the keyboard's root view to size
// it; activating and deactivating only flips the flag, nothing is solved.
// Active constraints are listed in one registry on the main thread, weakly,
// so a constraint that its owner dropped simply stops counting.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace tavrini::host {

enum class LayoutAttribute { NotAnAttribute, Left, Right, Top, Bottom, Leading, Trailing, Width, Height };
enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
 public:
  using List = std::vector<std::shared_ptr<LayoutConstraint>>;

  // `item` and `toItem` are not owned; `toItem` may be null (a constant
  // attribute such as a height).
  static std::shared_ptr<LayoutConstraint> constraintWithItem(ui::View* item, LayoutAttribute attribute,
                                                              LayoutRelation relation, ui::View* toItem,
                                                              LayoutAttribute toAttribute, double multiplier,
                                                              double constant);

  static void activateConstraints(const List& constraints);
  static void deactivateConstraints(const List& constraints);

  // The active constraints on `attribute` of `item`, oldest activation first.
  static List activeConstraintsFor(const ui::View* item, LayoutAttribute attribute);

  ui::View* firstItem() const { return item_; }
  LayoutAttribute firstAttribute() const { return attribute_; }
  LayoutRelation relation() const { return relation_; }
  ui::View* secondItem() const { return toItem_; }
  LayoutAttribute secondAttribute() const { return toAttribute_; }
  double multiplier() const { return multiplier_; }
  double constant() const { return constant_; }
  void setConstant(double constant) { constant_ = constant; }
  bool isActive() const { return active_; }
  // The same as activating or deactivating this one constraint.
  void setActive(bool active);

  LayoutConstraint(ui::View* item, LayoutAttribute attribute, LayoutRelation relation, ui::View* toItem,
                   LayoutAttribute toAttribute, double multiplier, double constant);
  ~LayoutConstraint();
  LayoutConstraint(const LayoutConstraint&) = delete;
  LayoutConstraint& operator=(const LayoutConstraint&) = delete;

 private:
  ui::View* item_;
  LayoutAttribute attribute_;
  LayoutRelation relation_;
  ui::View* toItem_;
  LayoutAttribute toAttribute_;
  double multiplier_;
  double constant_;
  bool active_ = false;
};

}  // namespace tavrini::host
