#include "keyboard/panels/LabelUtils.h"

#include <iostream>

#include "platform/foundation/Graphemes.h"

namespace tavrini::keyboard {

namespace {
const std::string kDots = "...";

enum class Side { End, Start };

// Whether `text` fits the label: its one-line width within a one-line label,
// its wrapped height within any other.
bool fits(const ui::Label& label, const std::string& text) {
  const ui::Rect frame = label.frame();
  if (label.numberOfLines() == 1) return label.font().sizeOfText(text).width <= frame.width();
  return label.font().sizeOfText(text, frame.width()).height <= frame.height();
}

std::string dropped(const std::string& text, Side side, long count) {
  long total = static_cast<long>(platform::GraphemeCount(text));
  if (count >= total) return {};
  if (side == Side::End) return text.substr(0, platform::GraphemeOffset(text, total - count));
  return text.substr(platform::GraphemeOffset(text, count));
}

bool appendDots(ui::Label& label, Side side, long step) {
  std::string text = label.text();
  if (fits(label, text)) return false;
  auto withDots = [side](const std::string& t) { return side == Side::End ? t + kDots : kDots + t; };
  // The text only shrinks, and an empty text stops the loop even when the
  // label is too small for the dots alone.
  do {
    text = dropped(text, side, step);
    label.setText(text);
  } while (!text.empty() && !fits(label, withDots(text)));
  label.setText(withDots(text));
  return true;
}
}  // namespace

void fitTextToLabelUsingFont(ui::Label& label, const std::string& fontName, long defaultFontSize,
                             long minFontSize) {
  const double width = label.frame().width();
  if (defaultFontSize <= minFontSize) return;
  for (long size = defaultFontSize; size > minFontSize; --size) {
    label.setFont(ui::Font::named(fontName, static_cast<double>(size)));
    if (label.font().sizeOfText(label.text(), width).height <= label.frame().height()) return;
  }
}

bool appendEndDotsIfTextDoesNotFit(ui::Label& label) {
  return appendDots(label, Side::End, 2);
}

bool appendStartDotsIfTextDoesNotFit(ui::Label& label) {
  return appendDots(label, Side::Start, 3);
}

void SoundFinished(std::uint32_t, void*) {
  std::clog << "SoundFinished!" << std::endl;
}

}  // namespace tavrini::keyboard
