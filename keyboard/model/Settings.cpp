// Settings over the standard user defaults, under the keys that earlier
// versions stored, so that a user's choices survive an update.
#include "keyboard/model/Settings.h"

#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/UserDefaults.h"

namespace tavrini::keyboard {

namespace {

using platform::UserDefaults;

constexpr char kKeyboardStyle[] = "KeyboardStyle";
constexpr char kKeyboardType[] = "KeyboardType";
constexpr char kInputMode[] = "InputMode";
constexpr char kAddressCount[] = "AddressCount";
constexpr char kCharacterSet[] = "CharacterSet";
constexpr char kKeySoundState[] = "KeySoundState";

long Read(const char* key) {
  return static_cast<long>(UserDefaults::standard().integerForKey(key));
}

// The result of the save is not looked at: a setting that cannot be saved
// still holds for this process, and the defaults report the failure.
void Store(const char* key, platform::PlistValue value) {
  UserDefaults::standard().setObject(key, std::move(value));
  UserDefaults::standard().synchronize();
}

}  // namespace

Settings& Settings::sharedInstance() {
  static platform::SharedInstance<Settings> instance;
  return instance.get();
}

long Settings::currentKeyboardStyle() const {
  return Read(kKeyboardStyle);
}
void Settings::storeKeyboardStyle(long style) {
  Store(kKeyboardStyle, style);
}
long Settings::currentKeyboardType() const {
  return Read(kKeyboardType);
}
void Settings::storeKeyboardType(long type) {
  Store(kKeyboardType, type);
}
long Settings::currentInputMode() const {
  return Read(kInputMode);
}
void Settings::storeInputMode(long mode) {
  Store(kInputMode, mode);
}
long Settings::currentAddressCount() const {
  return Read(kAddressCount);
}
void Settings::storeAddressCount(long count) {
  Store(kAddressCount, count);
}
long Settings::currentCharacterSet() const {
  return Read(kCharacterSet);
}
void Settings::storeCharacterSet(long set) {
  Store(kCharacterSet, set);
}
bool Settings::currentKeySoundState() const {
  return UserDefaults::standard().boolForKey(kKeySoundState);
}
void Settings::storeKeySoundState(bool on) {
  Store(kKeySoundState, on);
}

}  // namespace tavrini::keyboard
