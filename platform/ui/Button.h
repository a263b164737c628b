// A button: a control that draws a background image, an image and a title
// for its current state.
//
// Each look is kept per state (normal, highlighted, disabled, selected); a
// state without its own value shows the normal one. The background image
// fills the bounds; the image and the title sit side by side, centred in the
// bounds less `contentEdgeInsets`, each moved by its own insets.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

namespace tavrini::ui {

class Button : public Control {
 public:
  explicit Button(const Rect& frame = {});

  void setBackgroundImage(std::shared_ptr<Image> image, unsigned state);
  // The image set for exactly that state (no fallback), or nullptr.
  std::shared_ptr<Image> backgroundImageForState(unsigned state) const;
  void setImage(std::shared_ptr<Image> image, unsigned state);
  std::shared_ptr<Image> imageForState(unsigned state) const;
  void setTitle(const std::string& title, unsigned state);
  std::string titleForState(unsigned state) const;
  void setTitleColor(const Color& color, unsigned state);
  Color titleColorForState(unsigned state) const;

  // What the current state shows, after falling back to the normal state.
  std::shared_ptr<Image> currentBackgroundImage() const;
  std::shared_ptr<Image> currentImage() const;
  std::string currentTitle() const;
  Color currentTitleColor() const;

  // One font for every state; the system font at 15 points by default.
  const Font& titleFont() const { return titleFont_; }
  void setTitleFont(const Font& font);
  EdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
  void setContentEdgeInsets(const EdgeInsets& insets);
  EdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
  void setImageEdgeInsets(const EdgeInsets& insets);
  EdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
  void setTitleEdgeInsets(const EdgeInsets& insets);
  // Without a highlighted image of its own, a pressed button darkens its images.
  bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool value) { adjustsImageWhenHighlighted_ = value; }

  // Where the image and the title are drawn in the current state.
  Rect imageRect() const;
  Rect titleRect() const;

  Size sizeThatFits(Size size) const override;
  void drawRect(Graphics& graphics, const Rect& dirty) override;

 private:
  template <typename T>
  static const T* lookup(const std::map<unsigned, T>& map, unsigned state);
  void placeContent(Rect& image, Rect& title) const;

  std::map<unsigned, std::shared_ptr<Image>> backgroundImages_;
  std::map<unsigned, std::shared_ptr<Image>> images_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  Font titleFont_ = Font::systemFont(15);
  EdgeInsets contentEdgeInsets_;
  EdgeInsets imageEdgeInsets_;
  EdgeInsets titleEdgeInsets_;
  bool adjustsImageWhenHighlighted_ = true;
};

}  // namespace tavrini::ui
