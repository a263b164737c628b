/*
 * Builds the settings panel and keeps each toggle's state in its button's tag. The constructor
 * reads the stored character set and key-sound state from Settings, then picks each button's image
 * and tag and wires taps to jfButtonPress and soundSwitch. Each handler flips the tag and the
 * image and stores the new value; jfButtonPress also hands the new set to sendCharacterSet.
 */
#include "keyboard/panels/SettingView.h"

#include "keyboard/model/Enums.h"
#include "keyboard/model/IMEModel.h"
#include "keyboard/model/Settings.h"

namespace tavrini::keyboard {

namespace {
// A function-local static, so one receiver is shared by every panel; it stays empty until
// setCharacterSetReceiver fills it.
std::function<void(long)>& characterSetReceiver() {
  static std::function<void(long)> receiver;
  return receiver;
}

// With no receiver installed, the set goes to the shared IMEModel.
void sendCharacterSet(long set) {
  if (characterSetReceiver())
    characterSetReceiver()(set);
  else
    IMEModel::sharedInstance().setCharacterSet(set);
}

constexpr long kSimplified = static_cast<long>(CharacterSet::Simplified);
constexpr long kTraditional = static_cast<long>(CharacterSet::Traditional);
}  // namespace

void SettingView::setCharacterSetReceiver(std::function<void(long)> receiver) {
  characterSetReceiver() = std::move(receiver);
}

// The blur covers the whole frame, and both buttons go into its content view rather than the panel
// itself.
SettingView::SettingView(const ui::Rect& frame) : ui::View(frame) {
  lightBlurView =
      std::make_shared<ui::VisualEffectView>(ui::BlurEffectStyle::Light, ui::Rect({0, 0}, frame.size));
  addSubview(lightBlurView);
  Settings& settings = Settings::sharedInstance();

  characterSetButton_ = std::make_shared<ui::Button>(ui::Rect(42, 37, 50, 75));
  characterSetButton_->setImage(ui::Image::named("fan_nomal.png"), ui::ControlStateNormal);
  characterSetButton_->setTag(static_cast<int>(kTraditional));
  long stored = settings.currentCharacterSet();
  // A stored 0 counts as simplified. Any other value than simplified keeps the traditional image
  // and tag set just above.
  if (stored == 0 || stored == kSimplified) {
    characterSetButton_->setImage(ui::Image::named("jian_nomal.png"), ui::ControlStateNormal);
    characterSetButton_->setTag(static_cast<int>(kSimplified));
  }
  ui::Button* jf = characterSetButton_.get();
  characterSetButton_->addTarget(this, "jfButtonPress:", ui::TouchUpInside,
                                 [this, jf](ui::Control&) { jfButtonPress(*jf); });
  lightBlurView->contentView().addSubview(characterSetButton_);

  bool soundOn = settings.currentKeySoundState();
  keySoundButton_ = std::make_shared<ui::Button>(ui::Rect(137, 37, 50, 75));
  keySoundButton_->setTag(soundOn ? 1 : 0);
  keySoundButton_->setImage(ui::Image::named(soundOn ? "voice_on.png" : "voice_off.png"),
                            ui::ControlStateNormal);
  ui::Button* sound = keySoundButton_.get();
  keySoundButton_->addTarget(this, "soundSwitch:", ui::TouchUpInside,
                             [this, sound](ui::Control&) { soundSwitch(*sound); });
  lightBlurView->contentView().addSubview(keySoundButton_);
}

void SettingView::layoutSubviews() {
  // Keeps the blur matched to the panel's bounds whenever the panel is laid out again.
  if (lightBlurView) lightBlurView->setFrame(ui::Rect({0, 0}, bounds().size));
}

void SettingView::jfButtonPress(ui::Button& sender) {
  // Only a simplified tag switches to traditional; any other tag switches to simplified.
  long next = sender.tag() == kSimplified ? kTraditional : kSimplified;
  sender.setImage(ui::Image::named(next == kTraditional ? "fan_nomal.png" : "jian_nomal.png"),
                  ui::ControlStateNormal);
  sender.setTag(static_cast<int>(next));
  // Stored before being handed on, so the setting persists even if the receiver does nothing.
  Settings::sharedInstance().storeCharacterSet(next);
  sendCharacterSet(next);
}

void SettingView::soundSwitch(ui::Button& sender) {
  // A tag of 0 turns the sound on; any nonzero tag turns it off.
  bool on = sender.tag() == 0;
  sender.setTag(on ? 1 : 0);
  sender.setImage(ui::Image::named(on ? "voice_on.png" : "voice_off.png"), ui::ControlStateNormal);
  Settings::sharedInstance().storeKeySoundState(on);
}

}  // namespace tavrini::keyboard
