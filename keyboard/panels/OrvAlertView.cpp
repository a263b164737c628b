/*
 * Builds, lays out, shows and dismisses the input-method popup. The constructor creates the
 * labels, the four image buttons and the separators through setupItems. showInView then runs
 * calculateFrame, which only computes the frame fields, and setupViews, which applies those frames
 * and adds the subviews; it then centres the popup unless a custom frame was set and starts the
 * appear animation. A button tap goes through buttonClicked, which flashes the button, starts
 * dismiss, then runs the closure and the delegate call. The dismissing_ flag is shared by dismiss,
 * showInView and buttonClicked: it cancels a pending delayed dismissal when the popup is shown
 * again, and it swallows taps while a dismissal runs.
 */
#include "keyboard/panels/OrvAlertView.h"

#include <cfloat>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"

namespace tavrini::keyboard {

namespace {
// Used whenever appearTime or disappearTime is not positive.
constexpr double kDefaultDuration = 0.3;
// Pause between a dismissal request and the start of its disappear animation.
constexpr double kDisappearDelay = 0.2;
// How long a tapped button keeps its tint in flash.
constexpr double kHighlightTime = 0.1;
// Four buttons of 73.6 make 294.4, so the button row exactly fills kRowWidth, which is also the
// default popup width.
constexpr double kButtonWidth = 73.6;
constexpr double kButtonHeight = 79.5;
// The button row's y offset from the popup's top edge, independent of the computed height.
constexpr double kButtonTop = 50;
constexpr double kRowWidth = 294.4;
}  // namespace

// No items are created here, so every label, button and separator pointer stays null; the null
// checks in setupBackgroudColor, calculateFrame and setupViews let such a popup still lay out and
// show.
OrvAlertView::OrvAlertView(const ui::Rect& frame) : ui::View(frame) {}

// The initial 294.4 by 150 frame matches the default width and height fields that calculateFrame
// starts from.
OrvAlertView::OrvAlertView(Text title_, Text message_, Text cancelTitle, Text otherTitle, Text thirdTitle,
                           Text forthTitle, std::int64_t selected)
    : ui::View(ui::Rect(0, 0, 294.4, 150)),
      title(std::move(title_)),
      message(std::move(message_)),
      cancelButtonTitle(std::move(cancelTitle)),
      otherButtonTitle(std::move(otherTitle)),
      thirdButtonTitle(std::move(thirdTitle)),
      forthButtonTitle(std::move(forthTitle)),
      shouldSelected(selected) {
  // Runs after every title is stored, because setupItems fills the labels from title and message
  // and marks the choice from shouldSelected.
  setupItems();
}

// Besides applying the frame, this raises hasModifiedFrame_. From then on calculateFrame keeps the
// given height instead of measuring one, and showInView no longer re-centres the popup in its
// host.
void OrvAlertView::setCustomFrame(const ui::Rect& frame) {
  setFrame(frame);
  customFrame_ = frame;
  width = frame.width();
  height = frame.height();
  hasModifiedFrame_ = true;
  calculateFrame();
}

// Only recomputes the frame fields; nothing is moved until setupViews applies them.
void OrvAlertView::layoutSubviews() {
  calculateFrame();
}

void OrvAlertView::setupItems() {
  titleLabel = std::make_shared<ui::Label>();
  messageLabel = std::make_shared<ui::Label>();
  cancelButton = std::make_shared<ui::Button>();
  otherButton = std::make_shared<ui::Button>();
  thirdButton = std::make_shared<ui::Button>();
  forthButton = std::make_shared<ui::Button>();

  titleLabel->setNumberOfLines(0);
  titleLabel->setFont(ui::Font::boldSystemFont(18));
  titleLabel->setText(title.value_or(""));
  titleLabel->setTextAlignment(ui::TextAlignment::Center);
  titleLabel->setTextColor({0.4f, 0.4f, 0.4f, 1});
  titleLabel->setBackgroundColor(ui::Color::clear());

  messageLabel->setNumberOfLines(0);
  messageLabel->setFont(ui::Font::systemFont(14));
  messageLabel->setText(message.value_or(""));
  messageLabel->setTextAlignment(ui::TextAlignment::Center);
  messageLabel->setTextColor(ui::Color::black());
  messageLabel->setBackgroundColor(ui::Color::clear());

  // Each row pairs a button with its normal image, its action name and its handler. The lambda
  // captures the raw button pointer, whose button is held by the popup's own fields.
  struct Choice {
    ui::Button* button;
    const char* image;
    const char* action;
    void (OrvAlertView::*handler)(ui::Button&);
  };
  const Choice choices[] = {
      {cancelButton.get(), "ime_pinyin_9.png", "cancelButtonClicked:", &OrvAlertView::cancelButtonClicked},
      {otherButton.get(), "ime_pinyin_26.png", "otherButtonClicked:", &OrvAlertView::otherButtonClicked},
      {thirdButton.get(), "ime_wu_26.png", "thirdButtonClicked:", &OrvAlertView::thirdButtonClicked},
      {forthButton.get(), "ime_yingyu_26.png", "forthButtonClicked:", &OrvAlertView::forthButtonClicked},
  };
  for (const Choice& choice : choices) {
    ui::Button* button = choice.button;
    button->setBackgroundColor(ui::Color::clear());
    button->setImage(ui::Image::named(choice.image), ui::ControlStateNormal);
    auto handler = choice.handler;
    button->addTarget(this, choice.action, ui::TouchUpInside,
                      [this, button, handler](ui::Control&) { (this->*handler)(*button); });
  }

  horizontalSeperator = std::make_shared<ui::View>();
  verticalSeperator = std::make_shared<ui::View>();
  thirdVerticalSeperator = std::make_shared<ui::View>();
  forthVerticalSeperator = std::make_shared<ui::View>();
  // A shouldSelected of 1 to 4 swaps that button to its "_choose" image.
  setupBackgroudColor(shouldSelected);
}

// 1 to 4 map to the cancel, other, third and forth buttons in order; any other value, 0 included,
// keeps every normal image. Each case checks its button for null, which covers a bare popup.
void OrvAlertView::setupBackgroudColor(std::int64_t selected) {
  switch (selected) {
    case 1:
      if (cancelButton)
        cancelButton->setImage(ui::Image::named("ime_pinyin_9_choose.png"), ui::ControlStateNormal);
      break;
    case 2:
      if (otherButton)
        otherButton->setImage(ui::Image::named("ime_pinyin_26_choose.png"), ui::ControlStateNormal);
      break;
    case 3:
      if (thirdButton)
        thirdButton->setImage(ui::Image::named("ime_wu_26_choose.png"), ui::ControlStateNormal);
      break;
    case 4:
      if (forthButton)
        forthButton->setImage(ui::Image::named("ime_yingyu_26_choose.png"), ui::ControlStateNormal);
      break;
    default:
      break;
  }
}

void OrvAlertView::calculateFrame() {
  double W = width;
  const double P = messageLeftRightPadding;
  // Without a custom frame the height follows the message. The message is measured at the current
  // width in the title label's font. With the defaults this is the measured height + 30 + 44 + 5 +
  // 0 + 10, so a 40-point message gives 129.
  if (!hasModifiedFrame_) {
    ui::Font font = titleLabel ? titleLabel->font() : ui::Font::systemFont(14);
    double measured = font.sizeOfText(message.value_or(""), W).height;
    height =
        measured + titleHeight + buttonHeight + titleTopPadding + titleBottomPadding + messageBottomPadding;
    ui::Rect own = frame();
    setFrame({own.x(), own.y(), own.width(), height});
  }
  const double H = height;
  bool hasButtons = cancelButtonTitle || otherButtonTitle || thirdButtonTitle || forthButtonTitle;

  // The title takes the second tenth of the height. With H = 150 its y is 15 and its height is 15.
  titleLabelFrame = title ? ui::Rect(P, H / 10, W - 2 * P, H / 10) : ui::Rect();
  messageLabelFrame =
      message ? ui::Rect(P, titleLabelFrame.y() + titleLabelFrame.height() + titleBottomPadding, W - 2 * P,
                         H - (hasButtons ? buttonHeight : 0) - titleLabelFrame.height() - titleTopPadding -
                             titleBottomPadding)
              : ui::Rect();

  // The vertical lines sit at W/4, W/2 and 3W/4. At W = 294.4 that is 73.6, 147.2 and 220.8, the
  // edges between buttons when the row fills the width. The horizontal line tops the bottom band
  // of buttonHeight. Otherwise every separator gets an empty rect.
  if (!hideSeperator && hasButtons) {
    const double B = buttonHeight;
    verticalSeperatorFrame = {W * 0.25, H - B, 0.5, B};
    thirdVerticalSeperatorFrame = {(W + W) * 0.25, H - B, 0.5, B};
    forthVerticalSeperatorFrame = {W * 3 * 0.25, H - B, 0.5, B};
    horizontalSeperatorFrame = {0, H - B, W, 0.5};
  } else {
    verticalSeperatorFrame = thirdVerticalSeperatorFrame = forthVerticalSeperatorFrame =
        horizontalSeperatorFrame = {};
  }

  // x0 centres the 294.4-wide row. For W = 320, x0 = 12.8 and the slots start at 12.8, 86.4, 160
  // and 233.6. A button without a title gets an empty rect but stays in the view.
  const double x0 = (W - kRowWidth) * 0.5;
  auto place = [&](const Text& present, int slot) {
    return present ? ui::Rect(x0 + slot * kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight) : ui::Rect();
  };
  cancelButtonFrame = place(cancelButtonTitle, 0);
  otherButtonFrame = place(otherButtonTitle, 1);
  thirdButtonFrame = place(thirdButtonTitle, 2);
  forthButtonFrame = place(forthButtonTitle, 3);
}

void OrvAlertView::setupViews() {
  // A background image wins. Failing that, only a clear background is replaced by opaque white, so
  // a colour set by the caller stays.
  if (backgroundImage) {
    setBackgroundPattern(backgroundImage);
  } else if (backgroundColor().isClear()) {
    setBackgroundColor(ui::Color::white(1, 1));
  }
  // A zero width leaves the view's current border width untouched.
  if (borderWidth != 0) setBorderWidth(borderWidth);
  setBorderColor(borderColor.value_or(ui::Color::clear()));
  setCornerRadius(cornerRadius);

  std::pair<ui::View*, ui::Rect> frames[] = {
      {titleLabel.get(), titleLabelFrame},
      {messageLabel.get(), messageLabelFrame},
      {cancelButton.get(), cancelButtonFrame},
      {otherButton.get(), otherButtonFrame},
      {thirdButton.get(), thirdButtonFrame},
      {forthButton.get(), forthButtonFrame},
      {horizontalSeperator.get(), horizontalSeperatorFrame},
      {verticalSeperator.get(), verticalSeperatorFrame},
      {thirdVerticalSeperator.get(), thirdVerticalSeperatorFrame},
      {forthVerticalSeperator.get(), forthVerticalSeperatorFrame},
  };
  for (auto& [view, rect] : frames)
    if (view) view->setFrame(rect);
  for (auto* line : {horizontalSeperator.get(), verticalSeperator.get(), thirdVerticalSeperator.get(),
                     forthVerticalSeperator.get()})
    if (line) line->setBackgroundColor(seperatorColor.value_or(ui::Color::lightGray()));

  // Only when there is a title, the message label is shrunk to its text, then widened back to the
  // full width minus both paddings while keeping the fitted height.
  if (title && messageLabel) {
    messageLabel->sizeToFit();
    ui::Rect fitted = messageLabel->frame();
    messageLabel->setFrame({fitted.x(), fitted.y(), width - 2 * messageLeftRightPadding, fitted.height()});
  }
  // Subviews are added only after every frame has been set, in the order of the frames array.
  for (auto& [view, rect] : frames)
    if (view) addSubview(view->sharedFromThis());
}

void OrvAlertView::showInView(ui::View& view) {
  // Cleared first, so a delayed dismissal scheduled earlier finds the flag down and leaves the
  // popup in place.
  dismissing_ = false;
  calculateFrame();
  setupViews();
  // The popup is centred in the host. For a 375 by 667 host and a 294.4 by 150 popup the origin
  // becomes (40.3, 258.5).
  if (!hasModifiedFrame_) {
    ui::Rect own = frame();
    ui::Rect host = view.frame();
    setFrame({(host.width() - own.width()) * 0.5, (host.height() - own.height()) * 0.5, own.width(),
              own.height()});
  }
  addThisViewToView(view);
}

void OrvAlertView::addThisViewToView(ui::View& view) {
  const double duration = appearTime > 0 ? appearTime : kDefaultDuration;
  view.addSubview(sharedFromThis());
  const ui::Rect own = frame();
  const ui::Size host = view.frame().size;
  std::function<void()> block;
  // Each case sets the start state now and leaves in block the end state to animate to. Kinds 4 to
  // 7 start 10 points beyond the host's top, bottom, left or right edge.
  switch (appearAnimationType) {
    case 0:
    case 8:
      setTransform(ui::AffineTransform::scale(0.01, 0.01));
      block = [this] { setTransform(ui::AffineTransform::identity()); };
      break;
    case 1:
      setTransform(ui::AffineTransform::scale(0.8, 0.8));
      setAlpha(0.6);
      block = [this] {
        setTransform(ui::AffineTransform::identity());
        setAlpha(1);
      };
      break;
    case 2:
      setAlpha(0);
      block = [this] { setAlpha(1); };
      break;
    case 4:
      setFrame({own.x(), -10 - own.height(), own.width(), own.height()});
      break;
    case 5:
      setFrame({own.x(), host.height + 10, own.width(), own.height()});
      break;
    case 6:
      setFrame({-10 - own.width(), own.y(), own.width(), own.height()});
      break;
    case 7:
      setFrame({host.width + 10, own.y(), own.width(), own.height()});
      break;
    default:
      return;  // shown as it is, without animation and without the report
  }
  // Slides have no block of their own; they animate back to the frame captured before the switch.
  if (!block) block = [this, own] { setFrame(own); };
  // The animation belongs to the popup: a strong link back would keep it alive.
  std::weak_ptr<ui::View> weak = sharedFromThis();
  ui::animate(duration, 0, ui::AnimationCurveEaseOut, block, [weak](bool) {
    if (auto self = weak.lock()) static_cast<OrvAlertView&>(*self).didAppearAlertView();
  });
}

void OrvAlertView::dismiss() {
  const double duration = disappearTime > 0 ? disappearTime : kDefaultDuration;
  const ui::Rect own = frame();
  // Without a superview the host size is zero, so kinds 5 and 7 slide to 10 points past the
  // origin.
  const ui::Size host = superview() ? superview()->frame().size : ui::Size{};
  std::function<void()> block;
  switch (disappearAnimationType) {
    // Kind 0 removes the popup at once, with no pause and no animation. The flag is set first so
    // taps are swallowed on the way out.
    case 0:
      dismissing_ = true;
      removeAfterDismissal();
      return;
    // End states: 1 shrinks to 0.8 and fades, 3 fades, 4 to 7 slide off one side, 9 shrinks to
    // 0.01.
    case 1:
      setTransform(ui::AffineTransform::identity());
      block = [this] {
        setTransform(ui::AffineTransform::scale(0.8, 0.8));
        setAlpha(0);
      };
      break;
    case 3:
      setAlpha(1);
      block = [this] { setAlpha(0); };
      break;
    case 4:
      block = [this, own] { setFrame({own.x(), -10 - own.height(), own.width(), own.height()}); };
      break;
    case 5:
      block = [this, own, host] { setFrame({own.x(), host.height + 10, own.width(), own.height()}); };
      break;
    case 6:
      block = [this, own] { setFrame({-10 - own.width(), own.y(), own.width(), own.height()}); };
      break;
    case 7:
      block = [this, own, host] { setFrame({host.width + 10, own.y(), own.width(), own.height()}); };
      break;
    case 9:
      setTransform(ui::AffineTransform::identity());
      block = [this] { setTransform(ui::AffineTransform::scale(0.01, 0.01)); };
      break;
    default:
      // For these kinds dismissing_ is also left as it was.
      return;  // these kinds leave the popup where it is
  }
  dismissing_ = true;
  // The end values are set only when the shrinking starts: set at once they
  // would take the popup out of hit testing during the pause, and taps that
  // land on it there would reach whatever lies beneath instead.
  std::weak_ptr<ui::View> weak = sharedFromThis();
  // A weak capture lets a popup released during the pause simply skip its animation.
  platform::RunLoop::main().dispatchAfter(kDisappearDelay, [weak, duration, block] {
    auto self = weak.lock();
    // Shown again in the meantime: it stays.
    if (!self || !static_cast<OrvAlertView&>(*self).dismissing_) return;
    // Removal and the delegate report come only after the disappear animation completes.
    ui::animate(duration, 0, ui::AnimationCurveEaseOut, block, [weak](bool) {
      if (auto popup = weak.lock()) static_cast<OrvAlertView&>(*popup).removeAfterDismissal();
    });
  });
}

// Returns when the popup is already out of a superview, so the delegate hears of a disappearance
// only when a removal actually happened.
void OrvAlertView::removeAfterDismissal() {
  if (!superview()) return;
  removeFromSuperview();
  if (delegate) delegate->OrvAlertViewDidDisappear();
}

// All four closures are replaced together; an empty one makes that button report only to the
// delegate.
void OrvAlertView::actionWithBlocks(Action cancel, Action other, Action third, Action forth) {
  cancelButtonAction = std::move(cancel);
  otherButtonAction = std::move(other);
  thirdButtonAction = std::move(third);
  forthButtonAction = std::move(forth);
}

// The button is tinted with its own colour at alpha 0.1. After 0.1 s it is set to that colour at
// alpha 0, unless the button has been released by then.
void OrvAlertView::flash(ui::Button& button) {
  ui::Color color = button.backgroundColor();
  ui::Color remembered = color.withAlpha(0);
  button.setBackgroundColor(color.withAlpha(0.1));
  std::weak_ptr<ui::View> weak = button.sharedFromThis();
  platform::RunLoop::main().dispatchAfter(kHighlightTime, [weak, remembered] {
    if (auto view = weak.lock()) view->setBackgroundColor(remembered);
  });
}

// The steps run in a fixed order: flash, then dismiss, then the closure, then the delegate.
// Because dismiss raises dismissing_ for the animated kinds before the closure runs, a tap
// arriving during the closure or the animation returns at once.
void OrvAlertView::buttonClicked(ui::Button& sender, const Action& action,
                                 void (OrvAlertViewDelegate::*callback)()) {
  // A second tap while the popup shrinks away would report a second choice.
  if (dismissing_) return;
  if (buttonClickedHighlight) flash(sender);
  dismiss();
  if (action) action();
  if (delegate) (delegate->*callback)();
}

// The four handlers differ only in which closure and which delegate method they pass on.
void OrvAlertView::cancelButtonClicked(ui::Button& sender) {
  buttonClicked(sender, cancelButtonAction, &OrvAlertViewDelegate::OrvAlertViewCancelButtonClicked);
}
void OrvAlertView::otherButtonClicked(ui::Button& sender) {
  buttonClicked(sender, otherButtonAction, &OrvAlertViewDelegate::OrvAlertViewOtherButtonClicked);
}
void OrvAlertView::thirdButtonClicked(ui::Button& sender) {
  buttonClicked(sender, thirdButtonAction, &OrvAlertViewDelegate::OrvAlertViewThirdButtonClicked);
}
void OrvAlertView::forthButtonClicked(ui::Button& sender) {
  buttonClicked(sender, forthButtonAction, &OrvAlertViewDelegate::OrvAlertViewForthButtonClicked);
}

// Reached only from the completion of an animated appearance.
void OrvAlertView::didAppearAlertView() {
  if (delegate) delegate->OrvAlertViewDidAppear();
}

}  // namespace tavrini::keyboard
