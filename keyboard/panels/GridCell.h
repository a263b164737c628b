// What the candidate grid and the symbol grid share: the cell layout
// "CollectionViewCell" (a bordered cell whose label, tagged 999, shows one
// entry), the right-hand column of four keys, and paging the grid by one
// visible height.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "keyboard/views/KeyboardBase.h"
#include "keyboard/views/TrKeyButton.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"

namespace tavrini::keyboard {

inline constexpr int kGridCellLabelTag = 999;
inline constexpr const char* kGridCellLayoutName = "CollectionViewCell";

// Makes the named layout "CollectionViewCell" known (once per process) and
// returns a cell made from it.
std::shared_ptr<ui::CollectionViewCell> makeGridCell();
// Registers the grid cell layout with `grid` under `reuseIdentifier`.
void registerGridCell(ui::CollectionView& grid, const std::string& reuseIdentifier);
// The label tagged 999 of a cell, or nullptr.
ui::Label* gridCellLabel(ui::View& cell);
// A cell from the grid's pool with its border and its label showing `text`,
// sized to the text.
std::shared_ptr<ui::CollectionViewCell> dequeueGridCell(ui::CollectionView& grid,
                                                        const std::string& reuseIdentifier,
                                                        const ui::IndexPath& indexPath,
                                                        const std::string& text);

// The frame of right-hand key `index` (0 to 3) of a panel of `size`: the last
// fifth of the width less `spacing` on both sides, four keys of `keyHeight`
// with `spacing` above each.
ui::Rect rightColumnKeyFrame(ui::Size size, double spacing, double keyHeight, int index);
// Makes the four keys of `texts` with keyboard type Cand at the frames of
// `frameOf`, wires a tap to `onTap` and a long press to `onLongPress`, adds
// them to `panel` and stores them as its buttons.
void buildRightColumn(KeyboardBase& panel, const std::vector<std::vector<std::string>>& texts,
                      const std::function<ui::Rect(int)>& frameOf, std::function<void(KeyButtonBase&)> onTap,
                      std::function<void(ui::GestureRecognizer&)> onLongPress);

// One page up: the offset less the grid's height, never above the top inset.
void pageUp(ui::ScrollView& grid);
// One page down, never past the last full page; nothing when all fits.
void pageDown(ui::ScrollView& grid);

}  // namespace tavrini::keyboard
