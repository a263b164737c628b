// The number pad: a list of eight operator symbols on the left above a
// symbols key "符", and a grid of four rows of four keys to its right
// (digits, ".", "#", "⌫", "返回", space and return).
//
// Built whole by the constructor; every layout pass re-applies the frames,
// which follow the pad's size only (portrait and landscape differ through
// the size). Key presses, long presses and row taps go to the delegate
// through KeyboardBase; the pad holds no input state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "keyboard/views/KeyboardBase.h"
#include "platform/ui/ListView.h"

namespace tavrini::keyboard {

class NumberKeyLayout : public KeyboardBase, public ui::ListViewDelegate {
 public:
  explicit NumberKeyLayout(const ui::Rect& frame);

  std::shared_ptr<ui::ListView> tblleft;
  // The list's rows.
  const std::vector<std::string>& tbldata() const { return tbldata_; }
  // The grid keys' texts, [main text, letters], read when the pad is built.
  std::vector<std::vector<std::string>> stringListT9123;
  virtual double spacing() const { return 6; }
  virtual double keyHeight() const;
  virtual double keyWidth() const;

  void layoutSubviews() override;
  // A touch on a key's face goes to that key, never to a neighbour's margin.
  ui::View* hitTest(ui::Point point) override;
  virtual void btnKeyButtonClick(ui::View& sender);
  virtual void keyButtonhandleLongPressForGestureRecognizer(ui::GestureRecognizer& recognizer);

  std::shared_ptr<ui::View> makeTableCellView(ui::ListView& list, const ui::Rect& rect) override;
  void fillTableCell(ui::ListView& list, ui::View& content, const ui::IndexPath& indexPath) override;
  // Reports the row's content view as a list row of the number pad.
  void tableCellSelected(ui::ListView& list, ui::View& selected, const ui::IndexPath& indexPath,
                         ui::View* deselected) override;

  ui::Rect listFrame() const;
  ui::Rect keyFrame(std::size_t index) const;

 private:
  void initLayout();

  std::vector<std::string> tbldata_;
};

}  // namespace tavrini::keyboard
