// What the key layouts build alike: the rows of their left-hand lists and
// the wiring of a key to the layout's tap and long-press actions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "keyboard/views/KeyboardBase.h"
#include "keyboard/views/TrKeyButton.h"
#include "platform/ui/ListView.h"

namespace tavrini::keyboard {

// Tags inside a list row's content view: the label with the row's text
// (the controller reads the text from it) and the line under the row.
inline constexpr int kRowLabelTag = 888;
inline constexpr int kRowSeparatorTag = 999;
inline constexpr double kListRowHeight = 41;
// Points between a row's text and its edges or separator line.
inline constexpr double kRowTextMargin = 4;

// The blue-grey of the left-hand lists and of their rows.
ui::Color listBackgroundColor();

// A left-hand list of `rows` rows of 41 points, with the lists' look,
// reporting to `delegate`.
std::shared_ptr<ui::ListView> makeLeftList(const ui::Rect& frame, std::size_t rows,
                                           ui::ListViewDelegate* delegate);
// A row's content view of the given size: a label tagged 888 over a
// one-point line tagged 999.
std::shared_ptr<ui::View> makeListRowView(const ui::Rect& rect);
// Shows entry `row` of `data` in the row's label; a row past the end of the
// data keeps what it showed.
void fillListRow(ui::View& content, const std::vector<std::string>& data, std::size_t row);
// The text of a row's label, or empty when the view has none.
std::string listRowText(ui::View& content);

// A key of `layout` with its touch-up action under `action` and, when
// `longPress`, a long-press recogniser under
// "keyButtonhandleLongPressForGestureRecognizer:"; added as the layout's
// next subview and appended to its `buttons`.
struct KeyWiring {
  std::string action;
  std::function<void(ui::Control&)> onTap;
  std::function<void(ui::GestureRecognizer&)> onLongPress;
};
std::shared_ptr<TrKeyButton> addKey(KeyboardBase& layout, const ui::Rect& frame, std::int64_t index,
                                    const std::vector<std::string>& texts, KeyboardType type,
                                    const KeyWiring& wiring, bool longPress);

// Hit testing of a layout that gives a touch to the subview whose own face
// it lands on first; the keys' widened touch areas then take only touches
// that land on no face. Without this a key's margin reaching over its
// neighbour (the 20-point margins of the middle row's outer keys reach more
// than halfway over the next key) would take that neighbour's touches.
ui::View* hitTestFacesFirst(KeyboardBase& layout, ui::Point point);

inline constexpr const char* kLongPressAction = "keyButtonhandleLongPressForGestureRecognizer:";

}  // namespace tavrini::keyboard
