// The base view of every key layout and of the panels that take the keys'
// place (candidate grid, symbol panel), and the single road by which their
// key presses and long presses leave them: KeyButtonClicked plays the key
// click when key sounds are on and hands the event to the delegate;
// handleLongPressForGestureRecognizer hands it on silently.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "keyboard/model/Enums.h"
#include "keyboard/views/KeyButtonBase.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace tavrini::keyboard {

// What a layout reports to: the keyboard's view controller.
class KeyboardBaseDelegate {
 public:
  virtual ~KeyboardBaseDelegate() = default;
  // `sender` is the key, the content view of a list row, or a grid cell;
  // `cType` says which.
  virtual void KeyButtonClicked(ui::View* sender, KeyboardType keyboardType, ControlType cType) = 0;
  // `recognizer` is the long-press recogniser that sent its action, in any state.
  virtual void handleLongPressForGestureRecognizer(ui::GestureRecognizer* recognizer,
                                                   KeyboardType keyboardType, ControlType cType) = 0;
};

class KeyboardBase : public ui::View {
 public:
  explicit KeyboardBase(const ui::Rect& frame);

  // Not owned: the controller owns its layouts and outlives them, and an
  // owning link back would keep both alive for ever.
  KeyboardBaseDelegate* delegate = nullptr;
  KeyboardStyle keyboardStyle = KeyboardStyle::Black;
  InputMode inputMode = InputMode::Unknown;
  KeyboardType keyboardType = KeyboardType::Unknown;
  bool isLandscape = false;

  // The layout's keys in index order. The list is a value: a subclass adds
  // a key by reading it, appending and storing it back.
  std::vector<std::shared_ptr<KeyButtonBase>> buttons() const { return buttons_; }
  void setButtons(std::vector<std::shared_ptr<KeyButtonBase>> buttons) { buttons_ = std::move(buttons); }

  // Sound when the key-sound setting is on, None otherwise; read afresh
  // from the settings every time, so a change applies to the next key.
  virtual PressKeySoundType pressKeySoundType() const;

  // Starts the key click on the low-priority global queue when sounds are
  // on (never waiting for it), then calls the delegate, if any.
  virtual void KeyButtonClicked(ui::View* sender, KeyboardType keyboardType, ControlType cType);
  // Calls the delegate, if any; a long press plays no sound.
  virtual void handleLongPressForGestureRecognizer(ui::GestureRecognizer* recognizer,
                                                   KeyboardType keyboardType, ControlType cType);
  // Lets a layout retitle its work-mode key while input is being composed;
  // the base ignores it.
  virtual void getWorkModeKey(bool composing);

  // Where the key-sound setting is read from. The keyboard installs its
  // settings here at start-up; until then sounds are off.
  static void setKeySoundStateSource(std::function<bool()> source);

 private:
  std::vector<std::shared_ptr<KeyButtonBase>> buttons_;
};

}  // namespace tavrini::keyboard
