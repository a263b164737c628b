// The keyboard's persisted settings: six values in the user defaults, each
// read and written through one pair of operations. Every store is saved at
// once. The object keeps nothing of its own.
#pragma once

namespace tavrini::keyboard {

class Settings {
 public:
  // The process's settings, created on first use.
  static Settings& sharedInstance();

  // Each read answers 0 (false) when nothing is stored.
  long currentKeyboardStyle() const;
  void storeKeyboardStyle(long style);
  long currentKeyboardType() const;  // a KeyboardType raw value
  void storeKeyboardType(long type);
  long currentInputMode() const;  // an InputMode raw value
  void storeInputMode(long mode);
  long currentAddressCount() const;  // contact names last imported
  void storeAddressCount(long count);
  long currentCharacterSet() const;  // a CharacterSet raw value; 0 before the first start
  void storeCharacterSet(long set);
  bool currentKeySoundState() const;
  void storeKeySoundState(bool on);
};

}  // namespace tavrini::keyboard
