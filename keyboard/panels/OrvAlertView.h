// The input-method popup: a title, a message, four image buttons in one row
// (the current choice shown by its "_choose" image), optional separator
// lines, appear and disappear animations of ten kinds, and closures and
// delegate calls for the four buttons. Taps that arrive while the popup is
// being dismissed are ignored, and the delegate hears when it has gone.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace tavrini::keyboard {

class OrvAlertViewDelegate {
 public:
  virtual ~OrvAlertViewDelegate() = default;
  virtual void OrvAlertViewDidAppear() {}
  // The popup has left its superview at the end of a dismissal.
  virtual void OrvAlertViewDidDisappear() {}
  virtual void OrvAlertViewCancelButtonClicked() {}
  virtual void OrvAlertViewOtherButtonClicked() {}
  virtual void OrvAlertViewThirdButtonClicked() {}
  virtual void OrvAlertViewForthButtonClicked() {}
};

class OrvAlertView : public ui::View {
 public:
  using Action = std::function<void()>;
  using Text = std::optional<std::string>;

  // A bare popup without items.
  explicit OrvAlertView(const ui::Rect& frame);
  OrvAlertView(Text title, Text message, Text cancelButtonTitle, Text otherButtonTitle, Text thirdButtonTitle,
               Text forthButtonTitle, std::int64_t shouldSelected);

  ui::Rect customFrame() const { return customFrame_; }
  void setCustomFrame(const ui::Rect& frame);

  std::shared_ptr<ui::Button> cancelButton, otherButton, thirdButton, forthButton;
  std::shared_ptr<ui::Label> titleLabel, messageLabel;
  double buttonHeight = 44;
  double titleHeight = 30;
  double titleTopPadding = 5;
  double titleBottomPadding = 0;
  double messageBottomPadding = 10;
  double messageLeftRightPadding = 10;
  std::optional<ui::Color> borderColor;
  double borderWidth = 0;
  double cornerRadius = 4;
  std::shared_ptr<ui::Image> backgroundImage;
  bool hideSeperator = false;
  std::optional<ui::Color> seperatorColor;
  int appearAnimationType = 1;
  int disappearAnimationType = 1;
  double appearTime = 0;
  double disappearTime = 0;
  Action cancelButtonAction, otherButtonAction, thirdButtonAction, forthButtonAction;
  bool buttonClickedHighlight = true;
  // Not owned: the controller owns the popup.
  OrvAlertViewDelegate* delegate = nullptr;
  std::shared_ptr<ui::View> horizontalSeperator, verticalSeperator, thirdVerticalSeperator,
      forthVerticalSeperator;
  Text title, message, cancelButtonTitle, otherButtonTitle, thirdButtonTitle, forthButtonTitle;
  std::int64_t shouldSelected = 0;
  double width = 294.4;
  double height = 150;

  void layoutSubviews() override;
  void showInView(ui::View& view);
  void addThisViewToView(ui::View& view);
  void dismiss();
  bool isDismissing() const { return dismissing_; }
  void calculateFrame();
  void setupItems();
  void setupBackgroudColor(std::int64_t selected);
  void setupViews();
  void actionWithBlocks(Action cancel, Action other, Action third, Action forth);
  void cancelButtonClicked(ui::Button& sender);
  void otherButtonClicked(ui::Button& sender);
  void thirdButtonClicked(ui::Button& sender);
  void forthButtonClicked(ui::Button& sender);
  void didAppearAlertView();

  // The computed frames, applied by setupViews.
  ui::Rect titleLabelFrame, messageLabelFrame, cancelButtonFrame, otherButtonFrame, thirdButtonFrame,
      forthButtonFrame, verticalSeperatorFrame, horizontalSeperatorFrame, thirdVerticalSeperatorFrame,
      forthVerticalSeperatorFrame;
  bool hasModifiedFrame() const { return hasModifiedFrame_; }

 private:
  void buttonClicked(ui::Button& sender, const Action& action, void (OrvAlertViewDelegate::*callback)());
  void flash(ui::Button& button);
  void removeAfterDismissal();

  ui::Rect customFrame_;
  bool hasModifiedFrame_ = false;
  bool dismissing_ = false;
};

}  // namespace tavrini::keyboard
