// An image view: shows one image, scaled by its content mode. Like labels it
// takes no touches by default.
#pragma once

#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace tavrini::ui {

enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

class ImageView : public View {
 public:
  explicit ImageView(const Rect& frame = {});
  // Sized to the image (an empty frame without one).
  explicit ImageView(std::shared_ptr<Image> image);

  std::shared_ptr<Image> image() const { return image_; }
  // Changes the image only; the frame stays.
  void setImage(std::shared_ptr<Image> image);
  std::shared_ptr<Image> highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<Image> image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode);

  // Where the image is drawn within the bounds.
  Rect imageRect() const;
  Size sizeThatFits(Size size) const override;
  void drawRect(Graphics& graphics, const Rect& dirty) override;

 private:
  std::shared_ptr<Image> shownImage() const;

  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> highlightedImage_;
  bool highlighted_ = false;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
};

}  // namespace tavrini::ui
