// The nine-key pinyin pad: a list on the left (punctuation, or the pinyin
// readings of the digits typed), a grid of three rows of four keys to its
// right and a bottom row of five keys under both.
//
// The pad is made with a frame and built by setKeyboardStyle, after the
// controller has set `isLandscape`. Every key press, long press and row tap
// goes to the delegate through KeyboardBase; the pad gives no key an effect
// of its own. Geometry is worked out afresh from the frame and the
// orientation flag on every read, and each layout pass re-applies it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "keyboard/views/KeyboardBase.h"
#include "platform/ui/ListView.h"

namespace tavrini::keyboard {

class T9KeyLayout : public KeyboardBase, public ui::ListViewDelegate {
 public:
  explicit T9KeyLayout(const ui::Rect& frame);

  // The left list; absent until setKeyboardStyle builds it.
  std::shared_ptr<ui::ListView> tblleft;
  // The rows of the list, in display order. Writing them neither changes
  // the list's cell count nor reloads it: the caller does both.
  std::vector<std::string> tbldata;
  // True while `tbldata` holds the punctuation rows.
  bool bOrigin = true;
  // The texts of the grid keys, [main text, letters] per key.
  std::vector<std::vector<std::string>> stringListT9;

  static const std::vector<std::string>& punctuationRows();

  virtual double topPadding() const;
  virtual double spacing() const;
  virtual double bottomKeyHeight() const;
  virtual double rightKeyWidth() const;
  virtual double keyHeight() const;
  virtual double tblleftWidth() const;
  virtual double keyWidth() const;
  virtual double baseWidth() const;

  // Builds the list and the 17 keys once; the style is not read.
  virtual void setKeyboardStyle(KeyboardStyle style);
  void layoutSubviews() override;
  // A touch on a key's face goes to that key, never to a neighbour's margin.
  ui::View* hitTest(ui::Point point) override;

  virtual void keyButtonhandleLongPressForGestureRecognizer(ui::GestureRecognizer& recognizer);
  virtual void btnKeyButtonClick(ui::View& sender);

  std::shared_ptr<ui::View> makeTableCellView(ui::ListView& list, const ui::Rect& rect) override;
  void fillTableCell(ui::ListView& list, ui::View& content, const ui::IndexPath& indexPath) override;
  void tableCellSelected(ui::ListView& list, ui::View& selected, const ui::IndexPath& indexPath,
                         ui::View* deselected) override;

  // Key 7 reads "清空" (clear) while composing and "^_^" otherwise, both as
  // its title and as the text the controller acts on.
  void getWorkModeKey(bool composing) override;
  // The punctuation rows back, the cell count with them; the caller reloads.
  virtual void reset();
  // Makes each user-perceived character of `text` a row of its own; the
  // list on screen is not touched.
  virtual std::vector<std::string> reload(const std::string& text);

  // Frames of the list and of key i (0 to 16) for the current frame and
  // orientation.
  ui::Rect listFrame() const;
  ui::Rect keyFrame(std::size_t index) const;

 private:
  void placeAll();
};

}  // namespace tavrini::keyboard
