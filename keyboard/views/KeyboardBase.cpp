// Key events leaving a layout, with the key click.
#include "keyboard/views/KeyboardBase.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/SystemSound.h"

namespace tavrini::keyboard {

namespace {
// One function-local static, created on first use, is shared by every layout; an empty function
// reads as sounds off.
std::function<bool()>& keySoundStateSource() {
  static std::function<bool()> source;
  return source;
}
}  // namespace

KeyboardBase::KeyboardBase(const ui::Rect& frame) : ui::View(frame) {}

void KeyboardBase::setKeySoundStateSource(std::function<bool()> source) {
  keySoundStateSource() = std::move(source);
}

PressKeySoundType KeyboardBase::pressKeySoundType() const {
  const auto& source = keySoundStateSource();
  // An empty source stops the check before any call, so only an installed source is ever called.
  return source && source() ? PressKeySoundType::Sound : PressKeySoundType::None;
}

void KeyboardBase::KeyButtonClicked(ui::View* sender, KeyboardType keyboardType, ControlType cType) {
  if (pressKeySoundType() == PressKeySoundType::Sound) {
    // The click is only queued here, and the delegate is called right after without waiting for
    // it.
    platform::GlobalQueue::lowPriority().async(
        [] { ui::SystemSound::play(ui::SystemSound::kKeyboardClick); });
  }
  // The click is queued even when there is no delegate to receive the event.
  if (delegate) delegate->KeyButtonClicked(sender, keyboardType, cType);
}

void KeyboardBase::handleLongPressForGestureRecognizer(ui::GestureRecognizer* recognizer,
                                                       KeyboardType keyboardType, ControlType cType) {
  if (delegate) delegate->handleLongPressForGestureRecognizer(recognizer, keyboardType, cType);
}

// The flag is ignored here.
void KeyboardBase::getWorkModeKey(bool) {}

}  // namespace tavrini::keyboard
