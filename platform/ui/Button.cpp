// Per-state looks and drawing of buttons.
#include "platform/ui/Button.h"

#include <cairo.h>

#include <algorithm>

#include "platform/ui/Graphics.h"

namespace tavrini::ui {

namespace {

// The state whose value applies: highlighted wins over selected, which wins
// over disabled, as the phone shows them.
std::vector<unsigned> candidates(unsigned state) {
  // The exact combination is tried first, then each set flag, then normal. For highlighted plus
  // selected the order is that pair, highlighted, selected, normal.
  std::vector<unsigned> list{state};
  if (state & ControlStateHighlighted) list.push_back(ControlStateHighlighted);
  if (state & ControlStateSelected) list.push_back(ControlStateSelected);
  if (state & ControlStateDisabled) list.push_back(ControlStateDisabled);
  list.push_back(ControlStateNormal);
  return list;
}

}  // namespace

// drawRect paints only images and title, leaving the rest of the bounds unpainted.
Button::Button(const Rect& frame) : Control(frame) {
  setOpaque(false);
}

// The result points into `map`, so it is valid only until that map changes; it is nullptr when not
// even the normal state has an entry.
template <typename T>
const T* Button::lookup(const std::map<unsigned, T>& map, unsigned state) {
  for (unsigned s : candidates(state)) {
    if (auto it = map.find(s); it != map.end()) return &it->second;
  }
  return nullptr;
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
  // A null image removes the entry, so that state falls back again.
  if (image) {
    backgroundImages_[state] = std::move(image);
  } else {
    backgroundImages_.erase(state);
  }
  setNeedsDisplay();
}

std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const {
  auto it = backgroundImages_.find(state);
  return it == backgroundImages_.end() ? nullptr : it->second;
}

void Button::setImage(std::shared_ptr<Image> image, unsigned state) {
  if (image) {
    images_[state] = std::move(image);
  } else {
    images_.erase(state);
  }
  setNeedsDisplay();
}

std::shared_ptr<Image> Button::imageForState(unsigned state) const {
  auto it = images_.find(state);
  return it == images_.end() ? nullptr : it->second;
}

void Button::setTitle(const std::string& title, unsigned state) {
  // An empty title is stored, not erased: an empty highlighted title hides the normal one while
  // pressed, because lookup stops at the first entry.
  titles_[state] = title;
  setNeedsDisplay();
}

std::string Button::titleForState(unsigned state) const {
  auto it = titles_.find(state);
  return it == titles_.end() ? std::string() : it->second;
}

void Button::setTitleColor(const Color& color, unsigned state) {
  titleColors_[state] = color;
  setNeedsDisplay();
}

Color Button::titleColorForState(unsigned state) const {
  auto it = titleColors_.find(state);
  return it == titleColors_.end() ? Color::whiteColor() : it->second;
}

std::shared_ptr<Image> Button::currentBackgroundImage() const {
  auto* found = lookup(backgroundImages_, state());
  return found ? *found : nullptr;
}

std::shared_ptr<Image> Button::currentImage() const {
  auto* found = lookup(images_, state());
  return found ? *found : nullptr;
}

std::string Button::currentTitle() const {
  auto* found = lookup(titles_, state());
  return found ? *found : std::string();
}

Color Button::currentTitleColor() const {
  auto* found = lookup(titleColors_, state());
  return found ? *found : Color::whiteColor();
}

void Button::setTitleFont(const Font& font) {
  titleFont_ = font;
  setNeedsDisplay();
}

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
  contentEdgeInsets_ = insets;
  setNeedsDisplay();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets) {
  imageEdgeInsets_ = insets;
  setNeedsDisplay();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
  titleEdgeInsets_ = insets;
  setNeedsDisplay();
}

// Both rects are recomputed from the current state on each call, which keeps imageRect, titleRect
// and drawRect in step.
void Button::placeContent(Rect& imageRect, Rect& titleRect) const {
  Rect content = bounds().inset(contentEdgeInsets_);
  auto image = currentImage();
  std::string title = currentTitle();
  Size imageSize = image ? image->size() : Size{};
  if (title.empty()) {
    // An image alone is centred in what its insets leave of the content,
    // shrunk to fit there when it is larger, never stretched.
    Rect area = content.inset(imageEdgeInsets_);
    // Negative sizes are clamped so the scale never goes negative. Example: a 40x40 image in a
    // 30x20 area gets scale min(1, 0.75, 0.5) = 0.5 and is drawn 20x20.
    double scale = 1;
    if (imageSize.width > 0 && imageSize.height > 0) {
      scale = std::min({1.0, std::max(0.0, area.width()) / imageSize.width,
                        std::max(0.0, area.height()) / imageSize.height});
    }
    Size shown{imageSize.width * scale, imageSize.height * scale};
    imageRect =
        Rect(area.midX() - shown.width / 2, area.midY() - shown.height / 2, shown.width, shown.height);
    titleRect = Rect(area.midX(), area.midY(), 0, 0);
    return;
  }
  // With a title the image is never scaled, and its insets apply to its placed rect. Example:
  // content 100 wide, image 30, text 90 gives a title 70 wide, and both start at the content's
  // left edge.
  Size titleSize = titleFont_.sizeOfText(title);
  // The title gets what the image leaves of the width.
  titleSize.width = std::min(titleSize.width, std::max(0.0, content.width() - imageSize.width));
  double total = imageSize.width + titleSize.width;
  double x = content.x() + (content.width() - total) / 2;
  imageRect = Rect(x, content.midY() - imageSize.height / 2, imageSize.width, imageSize.height)
                  .inset(imageEdgeInsets_);
  titleRect =
      Rect(x + imageSize.width, content.midY() - titleSize.height / 2, titleSize.width, titleSize.height)
          .inset(titleEdgeInsets_);
}

Rect Button::imageRect() const {
  Rect image, title;
  placeContent(image, title);
  return image;
}

Rect Button::titleRect() const {
  Rect image, title;
  placeContent(image, title);
  return title;
}

// The offered size is ignored, and image and title insets are not counted. Example: a 20x20 image,
// a 60x18 title and 5-point content insets give 90x30.
Size Button::sizeThatFits(Size) const {
  auto image = currentImage();
  std::string title = currentTitle();
  Size imageSize = image ? image->size() : Size{};
  Size titleSize = title.empty() ? Size{} : titleFont_.sizeOfText(title);
  return {imageSize.width + titleSize.width + contentEdgeInsets_.left + contentEdgeInsets_.right,
          std::max(imageSize.height, titleSize.height) + contentEdgeInsets_.top + contentEdgeInsets_.bottom};
}

void Button::drawRect(Graphics& g, const Rect&) {
  bool darken = isHighlighted() && adjustsImageWhenHighlighted_;
  auto drawPressed = [&](const Image& image, const Rect& rect, bool ownHighlight) {
    g.drawImage(image, rect);
    if (darken && !ownHighlight) {
      // Darken only where the image is, as the phone does with a plain button.
      cairo_t* cr = g.cairo();
      cairo_save(cr);
      cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
      cairo_clip(cr);
      cairo_translate(cr, rect.x(), rect.y());
      // The surface is treated as size times scale pixels, so the mask covers exactly the drawn
      // image: a 20-point image at scale 2 drawn into 20 points gets 20 / 20 / 2 = 0.5.
      cairo_scale(cr, rect.width() / image.size().width / image.scale(),
                  rect.height() / image.size().height / image.scale());
      cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
      cairo_mask_surface(cr, image.surface(), 0, 0);
      cairo_restore(cr);
    }
  };
  if (auto background = currentBackgroundImage()) {
    // This checks only that a highlighted entry exists, not that the shown image came from it.
    bool own = backgroundImages_.count(ControlStateHighlighted) != 0;
    drawPressed(*background, bounds(), own);
  }
  Rect imageRect, titleRect;
  placeContent(imageRect, titleRect);
  if (auto image = currentImage()) {
    drawPressed(*image, imageRect, images_.count(ControlStateHighlighted) != 0);
  }
  std::string title = currentTitle();
  if (!title.empty()) {
    // Centred and truncated in the middle, because placeContent may narrow the title to what the
    // image leaves.
    g.drawText(title, titleFont_, currentTitleColor(), titleRect,
               TextStyle{TextAlignment::Center, LineBreakMode::TruncateMiddle, 1});
  }
}

}  // namespace tavrini::ui
