// The settings panel over the top of the keys: on a light blur of the keys,
// two image toggles, the character set of the candidates (simplified or
// traditional) and the key click. A tap flips the image, stores the new
// value at once and, for the character set, hands it to the input model.
// The button's tag is its state: 1 simplified / 2 traditional, 1 on / 0 off.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/VisualEffectView.h"

namespace tavrini::keyboard {

class SettingView : public ui::View {
 public:
  explicit SettingView(const ui::Rect& frame);

  std::shared_ptr<ui::VisualEffectView> lightBlurView;

  void layoutSubviews() override;
  void jfButtonPress(ui::Button& sender);
  void soundSwitch(ui::Button& sender);

  ui::Button& characterSetButton() { return *characterSetButton_; }
  ui::Button& keySoundButton() { return *keySoundButton_; }

  // Where a new character set goes; the shared input model unless a test
  // installs another receiver (none restores the model).
  static void setCharacterSetReceiver(std::function<void(long)> receiver);

 private:
  std::shared_ptr<ui::Button> characterSetButton_;
  std::shared_ptr<ui::Button> keySoundButton_;
};

}  // namespace tavrini::keyboard
