// Placing and drawing an image in its view.
#include "platform/ui/ImageView.h"

#include <algorithm>

#include "platform/ui/Graphics.h"

namespace tavrini::ui {

ImageView::ImageView(const Rect& frame) : View(frame) {
  // Not opaque, so whatever lies beneath shows around the image rect.
  setUserInteractionEnabled(false);
  setOpaque(false);
}

ImageView::ImageView(std::shared_ptr<Image> image)
    : ImageView(Rect(Point{}, image ? image->size() : Size{})) {
  image_ = std::move(image);
}

void ImageView::setImage(std::shared_ptr<Image> image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<Image> image) {
  highlightedImage_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode mode) {
  contentMode_ = mode;
  setNeedsDisplay();
}

std::shared_ptr<Image> ImageView::shownImage() const {
  // The highlighted image is used only when it is both set and highlighted; otherwise the plain
  // image, which may be null.
  return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

Rect ImageView::imageRect() const {
  auto image = shownImage();
  Rect b = bounds();
  if (!image) return b;
  Size s = image->size();
  // A degenerate image size falls back to the bounds and avoids dividing by zero in the aspect
  // modes.
  if (s.width <= 0 || s.height <= 0) return b;
  switch (contentMode_) {
    case ContentMode::ScaleToFill:
      return b;
    case ContentMode::Center:
      // Natural size, centred, and it may extend past the bounds.
      return {b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height};
    case ContentMode::AspectFit:
    case ContentMode::AspectFill: {
      double kx = b.width() / s.width, ky = b.height() / s.height;
      // Bounds 100×50 and image 20×20 give kx 5 and ky 2.5. Fit takes 2.5, a 50×50 rect at x 25.
      // Fill takes 5, a 100×100 rect that overhangs by 25 above and below.
      double k = contentMode_ == ContentMode::AspectFit ? std::min(kx, ky) : std::max(kx, ky);
      return {b.midX() - s.width * k / 2, b.midY() - s.height * k / 2, s.width * k, s.height * k};
    }
  }
  return b;
}

Size ImageView::sizeThatFits(Size) const {
  auto image = shownImage();
  return image ? image->size() : Size{};
}

void ImageView::drawRect(Graphics& g, const Rect&) {
  auto image = shownImage();
  if (!image) return;
  // Only AspectFill can overhang the bounds, so only it is clipped. save/restore removes the clip
  // again.
  if (contentMode_ == ContentMode::AspectFill) {
    g.save();
    g.clip(bounds());
    g.drawImage(*image, imageRect());
    g.restore();
  } else {
    g.drawImage(*image, imageRect());
  }
}

}  // namespace tavrini::ui
