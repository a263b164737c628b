/*
 * Builds the candidate strip and fills it on demand. The first draw loads the words once under a
 * lock, and reload loads them again from a zero offset. Each load throws away the old buttons,
 * asks the data source for at most kMaximumWords words and makes one button per word through
 * wordButtonWithWord. loadPageWords then places the buttons left to right, kButtonGap apart, and
 * works out the scroll width. A tap is matched to its button's position in wordsButtons_, and that
 * index goes to the delegate.
 */
#include "keyboard/panels/VelWordPicker.h"

#include <algorithm>

#include "platform/ui/Render.h"

namespace tavrini::keyboard {

namespace {
// A word equal to one of these two markers gets an image button of fixed width instead of a title.
const char* const kKeyboardTool = "⌨";
const char* const kSettingsTool = "☸";
// The characters a strip shows most, and the digits and letters of English
// candidates.
const char* const kCommonText =
    "的一是不了在人有我他这个们中来上大为和国地到以说时要就出会可也你对生能而子那得于着下自之年过发后作里"
    "用道行所然家种事成方多经么去法学如都同现当没动面起看定天分还进好小部其些主样理心她本前开但因只从想实"
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ，。？！";
}  // namespace

void VelWordPicker::warmUpText() {
  ui::Button button;
  button.setTitleColor(ui::Color::black(), ui::ControlStateNormal);
  button.setTitle(kCommonText, ui::ControlStateNormal);
  const ui::Size size = button.titleFont().sizeOfText(kCommonText);
  // The frame uses the same width formula as a word button: text width plus kTitlePadding on each
  // side.
  button.setFrame({0, 0, size.width + 2 * kTitlePadding, size.height});
  // The rendered image is thrown away; only the drawing matters.
  ui::renderToImage(button, 2);
}

ScrollViewWithButtons::ScrollViewWithButtons(const ui::Rect& frame) : ui::ScrollView(frame) {}

bool ScrollViewWithButtons::touchesShouldCancelInContentView(ui::View* view) const {
  // Buttons give way to a drag; other controls keep their touch, plain views
  // give it up.
  if (dynamic_cast<ui::Button*>(view)) return true;
  return dynamic_cast<ui::Control*>(view) == nullptr;
}

void setOriginX(double x, ui::View& view) {
  ui::Rect frame = view.frame();
  frame.origin.x = x;
  view.setFrame(frame);
}

VelWordPicker::VelWordPicker(const ui::Rect& frame) : ui::View(frame) {
  // Clipping stops buttons that are scrolled past the strip's edges from drawing outside it.
  setClipsToBounds(true);
  ui::Rect b = bounds();
  label_ = std::make_shared<ui::Label>(ui::Rect(b.x(), b.y(), b.width(), kTitleHeight));
  label_->setTextColor(ui::Color::lightGray());
  label_->setFont(ui::Font::systemFont(10));
  label_->setNumberOfLines(1);
  // Keeps the end of a long title visible and drops its start.
  label_->setLineBreakMode(ui::LineBreakMode::TruncateHead);
  scrollView_ = std::make_shared<ScrollViewWithButtons>(
      ui::Rect(b.x(), b.y() + kTitleHeight, b.width(), b.height() - kTitleHeight));
  scrollView_->setShowsHorizontalScrollIndicator(false);
  wordsButtons_.reserve(kMaximumWords);
  addSubview(label_);
  addSubview(scrollView_);
}

void VelWordPicker::drawRect(ui::Graphics& graphics, const ui::Rect& dirty) {
  ui::View::drawRect(graphics, dirty);
  // The lock makes two overlapping draws load only once, and no later draw loads again.
  std::lock_guard<std::mutex> guard(loadLock_);
  if (!wordsLoaded_) {
    loadWords();
    wordsLoaded_ = true;
  }
}

// Only the label and the row are re-framed; the buttons keep the height they were made with.
void VelWordPicker::layoutSubviews() {
  ui::Rect b = bounds();
  label_->setFrame({b.x(), b.y(), b.width(), kTitleHeight});
  scrollView_->setFrame({b.x(), b.y() + kTitleHeight, b.width(), b.height() - kTitleHeight});
}

void VelWordPicker::reload() {
  // The offset is reset before loading so that the new row starts at its first word.
  scrollView_->setContentOffset({0, 0});
  loadWords();
}

void VelWordPicker::setLabelTitle(const std::string& title) {
  label_->setText(title);
}

void VelWordPicker::selectWordAtIndex(std::size_t index) {
  if (index >= wordsButtons_.size()) return;
  wordsButtons_[index]->setBackgroundColor({0.6, 0.2, 0, 0.2});
  wordsButtons_[index]->setTitleColor({1.0, 133.0 / 255, 0, 1.0}, ui::ControlStateNormal);
}

void VelWordPicker::deselectWordAtIndex(std::size_t index) {
  if (index >= wordsButtons_.size()) return;
  wordsButtons_[index]->setBackgroundColor({0.4, 0.8, 1.0, 0.2});
  wordsButtons_[index]->setTitleColor(ui::Color::black(), ui::ControlStateNormal);
}

void VelWordPicker::loadWords() {
  // The old buttons are removed before the data source is checked, so a strip without a data
  // source ends up empty and keeps its old content size.
  for (auto& button : wordsButtons_) button->removeFromSuperview();
  wordsButtons_.clear();
  if (!dataSource) return;
  double width = loadPageWords(1);
  // The content is only as tall as the row, so it can scroll only sideways.
  scrollView_->setContentSize({width, frame().height() - kTitleHeight});
}

// The page argument is not used.
double VelWordPicker::loadPageWords(std::int32_t) {
  const double stripWidth = bounds().width();
  double content = stripWidth;
  std::size_t count = dataSource->numberOfWordsInWordPicker(*this);
  // With no words there are no buttons, and the content is one strip wide.
  if (count == 0) return content;
  // Words past the limit are never requested from the data source.
  std::size_t shown = std::min(count, kMaximumWords);
  double x = kFirstButtonX;
  for (std::size_t i = 0; i < shown; ++i) {
    auto button = wordButtonWithWord(dataSource->wordPickerWordAtIndex(*this, i));
    wordsButtons_.push_back(button);
    scrollView_->addSubview(button);
    // Buttons are made at x = 0; only their x is changed here.
    setOriginX(x, *button);
    double right = button->frame().x() + button->frame().width();
    // Example with a 320-point strip and buttons 100 wide: the buttons end at 103, 206 and 309,
    // then at 412. That passes 320, so the content becomes 312 - 3 + 320 = 629.
    x = right + kButtonGap;
    // A button that reaches the end of the content so far opens a new page,
    // one strip wide, starting one gap before it.
    if (right >= content) content = button->frame().x() - kButtonGap + stripWidth;
  }
  return content;
}

std::shared_ptr<ui::Button> VelWordPicker::wordButtonWithWord(const std::string& word) {
  auto button = std::make_shared<ui::Button>();
  // The closure captures a plain pointer, not the shared pointer, so it holds no owning reference
  // to the button.
  ui::Button* raw = button.get();
  button->addTarget(this, "wordButtonTapped:", ui::TouchUpInside,
                    [this, raw](ui::Control&) { wordButtonTapped(*raw); });
  double width;
  if (word == kKeyboardTool || word == kSettingsTool) {
    button->setImageEdgeInsets({-5, 15, 5, 15});
    button->setImage(ui::Image::named(word == kKeyboardTool ? "keyboard.png" : "setting.png"),
                     ui::ControlStateNormal);
    // Tool buttons are kToolButtonWidth wide whatever their image is.
    width = kToolButtonWidth;
  } else {
    button->setTitleColor(ui::Color::black(), ui::ControlStateNormal);
    button->setTitle(word, ui::ControlStateNormal);
    // An empty word measures 0 and still gets the minimum width.
    width = std::max(button->titleFont().sizeOfText(word).width + 2 * kTitlePadding, kMinimumButtonWidth);
  }
  // The height comes from the frame at the time the button is made; loadPageWords sets x later.
  button->setFrame({0, 0, width, frame().height() - kTitleHeight});
  return button;
}

void VelWordPicker::adjustButton(ui::Button& button, const std::string& word) {
  // Hides the button of an empty word; any other word leaves the button as it is.
  if (word.empty()) button.setHidden(true);
}

void VelWordPicker::wordButtonTapped(ui::Button& button) {
  if (!delegate) return;
  auto found = std::find_if(wordsButtons_.begin(), wordsButtons_.end(),
                            [&](const auto& candidate) { return candidate.get() == &button; });
  // A button that is no longer in the list, such as one removed by a reload, is ignored.
  if (found == wordsButtons_.end()) return;
  delegate->wordPickerDidSelectWordAtIndex(*this, found - wordsButtons_.begin());
}

}  // namespace tavrini::keyboard
