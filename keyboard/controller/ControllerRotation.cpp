// Rotation: the orientation is recorded and the two height constraints are
// exchanged; frames follow in the layout pass the new height causes.
#include "keyboard/controller/KeyboardViewController.h"

namespace tavrini::keyboard {

void KeyboardViewController::willAnimateRotationToInterfaceOrientation(host::InterfaceOrientation orientation,
                                                                       double) {
  doLayoutForOrientation(orientation);
}

void KeyboardViewController::doLayoutForOrientation(host::InterfaceOrientation orientation) {
  if (host::InterfaceOrientationIsPortrait(orientation)) {
    isLandscape = false;
    layoutPortrait();
  } else {
    isLandscape = true;
    layoutLandscape();
  }
}

void KeyboardViewController::layoutPortrait() {
  host::LayoutConstraint::deactivateConstraints({heightLandscapeConstraint()});
  host::LayoutConstraint::activateConstraints({heightPortraitConstraint()});
}

void KeyboardViewController::layoutLandscape() {
  host::LayoutConstraint::deactivateConstraints({heightPortraitConstraint()});
  host::LayoutConstraint::activateConstraints({heightLandscapeConstraint()});
}

void KeyboardViewController::layoutSubViewsByOritentation() {}

}  // namespace tavrini::keyboard
