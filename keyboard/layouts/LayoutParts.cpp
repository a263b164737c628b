// Shared pieces of the key layouts.
#include "keyboard/layouts/LayoutParts.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace tavrini::keyboard {

ui::Color listBackgroundColor() {
  return ui::Color::rgb255(184, 196, 206);
}

std::shared_ptr<ui::ListView> makeLeftList(const ui::Rect& frame, std::size_t rows,
                                           ui::ListViewDelegate* delegate) {
  auto list = std::make_shared<ui::ListView>(frame, rows, kListRowHeight);
  ui::TableView& table = list->tableView();
  // The table draws no separators of its own; each row view from makeListRowView carries its own
  // one-point line instead.
  table.setSeparatorStyle(ui::TableViewSeparatorStyle::None);
  table.setCornerRadius(3);
  table.setBackgroundColor(listBackgroundColor());
  list->setDelegate(delegate);
  return list;
}

std::shared_ptr<ui::View> makeListRowView(const ui::Rect& rect) {
  const double w = rect.width(), h = rect.height();
  auto container = std::make_shared<ui::View>(ui::Rect(0, 0, w, h));
  // The label stops one point short of the row's bottom, so a 41-point row has its label over y 0
  // to 40 and its line at y 40.
  auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, w, h - 1));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  label->setBackgroundColor(listBackgroundColor());
  // fillListRow and listRowText find the label only through this tag; a view tagged 888 that is
  // not a Label is skipped by their casts, so it keeps its text or reads as empty.
  label->setTag(kRowLabelTag);
  label->setAdjustsFontSizeToFitWidth(true);
  // A long reading is drawn smaller rather than up to the row's edges or
  // onto its separator line, as small as it must be: the row sets no
  // smallest scale, and a fit costs a few measures however far it shrinks.
  label->setGlyphInsets(ui::EdgeInsets{kRowTextMargin, kRowTextMargin, 1 + kRowTextMargin, kRowTextMargin});
  auto line = std::make_shared<ui::ImageView>(ui::Image::named("keyboard_bg.png"));
  line->setFrame(ui::Rect(0, h - 1, w, 1));
  line->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  line->setTag(kRowSeparatorTag);
  container->addSubview(label);
  container->addSubview(line);
  return container;
}

void fillListRow(ui::View& content, const std::vector<std::string>& data, std::size_t row) {
  if (row >= data.size()) return;
  if (auto* label = dynamic_cast<ui::Label*>(content.viewWithTag(kRowLabelTag))) label->setText(data[row]);
}

std::string listRowText(ui::View& content) {
  auto* label = dynamic_cast<ui::Label*>(content.viewWithTag(kRowLabelTag));
  return label ? label->text() : std::string();
}

std::shared_ptr<TrKeyButton> addKey(KeyboardBase& layout, const ui::Rect& frame, std::int64_t index,
                                    const std::vector<std::string>& texts, KeyboardType type,
                                    const KeyWiring& wiring, bool longPress) {
  auto key = std::make_shared<TrKeyButton>(frame, index, texts, type);
  key->addTarget(&layout, wiring.action, ui::TouchUpInside, wiring.onTap);
  if (longPress) {
    auto recognizer = std::make_shared<ui::LongPressGestureRecognizer>();
    recognizer->addTarget(&layout, kLongPressAction, wiring.onLongPress);
    key->addGestureRecognizer(recognizer);
  }
  layout.addSubview(key);
  // `auto` copies the list, the key is appended and the copy is stored back, so a key's position
  // in buttons() is its creation order; the layouts place key i from buttons()[i].
  auto list = layout.buttons();
  list.push_back(key);
  layout.setButtons(std::move(list));
  return key;
}

ui::View* hitTestFacesFirst(KeyboardBase& layout, ui::Point point) {
  // A hidden, non-interactive or all but transparent layout (alpha under 0.01) takes no touch, and
  // neither do its keys.
  if (layout.isHidden() || !layout.isUserInteractionEnabled() || layout.alpha() < 0.01) return nullptr;
  if (!layout.pointInside(point)) return nullptr;
  const auto& subviews = layout.subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    ui::View& child = **it;
    // Only a child whose frame holds the point is asked, trying the last-added first, so a widened
    // margin beyond a key's frame wins nothing in this pass.
    if (!child.frame().contains(point)) continue;
    // A child that returns null lets the search go on to the next one below.
    if (ui::View* hit = child.hitTest(child.convertPointFromView(point, &layout))) return hit;
  }
  // The point lay on no face, or no face took it, so the base class's own hit test decides.
  return layout.KeyboardBase::hitTest(point);
}

}  // namespace tavrini::keyboard
