// The letter keyboard: 34 keys in four rows, serving 26-key pinyin, 26-key
// Wubi and English. Rows 1 to 3 hold the 26 letter keys (each with a digit
// or symbol above its letter), centred row by row; shift and delete stand at
// the ends of row 3; the bottom row holds the language key, the globe,
// "123", space, the punctuation key and return.
//
// The keys are built in the constructor, before the controller sets
// `isLandscape`, so always first with the portrait values; every layout pass
// re-applies the frames for the current frame and orientation. The shift
// press in English stays inside the layout; every other press and every
// long press goes to the delegate through KeyboardBase.
#pragma once

#include <string>
#include <vector>

#include "keyboard/views/KeyboardBase.h"

namespace tavrini::keyboard {

class Key26Layout : public KeyboardBase {
 public:
  using RowTable = std::vector<std::vector<std::string>>;

  // Builds all 34 keys for `frame` with the portrait values; inputMode
  // English, keyboardType ABC, shift off.
  explicit Key26Layout(const ui::Rect& frame);

  // [symbol, letter] per key of each row: keys 0-9, 10-18 and 19-25.
  virtual const RowTable& stringListaABCrow1() const { return row1_; }
  virtual const RowTable& stringListaABCrow2() const { return row2_; }
  virtual const RowTable& stringListaABCrow3() const { return row3_; }

  virtual double spacing() const;
  virtual double keySpacing() const;
  virtual double rowSpacing() const;
  virtual double topPadding() const;
  virtual double keyWidth() const;
  virtual double keyHeight() const;

  // The shift state of the letter keys. Writing it restyles nothing.
  bool altPressed = false;

  void layoutSubviews() override;
  // A touch on a key's face goes to that key, never to a neighbour's margin.
  ui::View* hitTest(ui::Point point) override;
  virtual void keyButtonhandleLongPressForGestureRecognizer(ui::GestureRecognizer& recognizer);
  virtual void keyPressed(ui::View& sender);
  // Toggles shift: the letters' case, the shift glyph and key 26's text.
  virtual void altKeyPressed(ui::View* sender);
  // The look of keys 26 and 32 and of the letter labels for `mode`: the
  // shift key and a symbols key in English, the symbols key and the
  // punctuation key with capital labels otherwise.
  virtual void altKey2Split(InputMode mode);
  // The language key for the layout's current inputMode.
  virtual void getRightSwitchKey();
  // Keys 26, 30 and 32 while composing (syllable separator, comma, full
  // stop) or idle (symbols, "123", comma and full stop).
  void getWorkModeKey(bool composing) override;

  // The frame of key i (0 to 33) for the current frame and orientation.
  ui::Rect keyFrame(std::size_t index) const;

 private:
  void initLayout();

  RowTable row1_;
  RowTable row2_;
  RowTable row3_;
};

}  // namespace tavrini::keyboard
