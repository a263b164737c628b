// The controller's fields that are made on first read, and its derived values.
#include "keyboard/controller/KeyboardViewController.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/UsageLog.h"

namespace tavrini::keyboard {

// The strip's resting list. Its first word "⌨" is what isComposing, backgroundColor and
// commitFirstWord test to tell this list from candidates.
const KeyboardViewController::Words& KeyboardViewController::toolWords() {
  static const Words tools = {"⌨", "☸"};
  return tools;
}

// The leading "。" is how isComposing and backspace recognise this list once it is in the strip.
const KeyboardViewController::Words& KeyboardViewController::punctuationWords() {
  static const Words marks = {"。", "，", "？", "！", "...", "：", "；", "～"};
  return marks;
}

KeyboardViewController::KeyboardViewController() = default;

// The usage log and the reporter key are both derived from this folder inside the documents
// folder.
std::filesystem::path KeyboardViewController::dataFolder() {
  return platform::DocumentsFolder() / "TavriniKeyboard";
}

std::filesystem::path KeyboardViewController::usageLogFile() {
  return dataFolder() / "usage.log";
}

// Records a usage start in usage.log, keyed by the reporter app key derived from the same folder.
void KeyboardViewController::usageTracker() {
  platform::RecordUsageStart(usageLogFile(), platform::UsageReporterAppKey(dataFolder(), "TavriniKeyboard"),
                             kReportPolicy, kChannelId);
}

KeyboardViewController::~KeyboardViewController() {
  // The run loop keeps scheduled timers alive; their blocks point at us.
  for (auto* timer : {&backspaceDelayTimer, &backspaceRepeatTimer, &tipTimer}) {
    if (*timer) (*timer)->invalidate();
  }
  // Layouts and panels may outlive us in someone's hands; they must not
  // report to a destroyed controller.
  for (KeyboardBase* layout : std::initializer_list<KeyboardBase*>{
           t9Layout_.get(), key26Layout_.get(), cands_.get(), symbols_.get(), numbers_.get()}) {
    // A delegate that has since been set to something else is left alone.
    if (layout && layout->delegate == this) layout->delegate = nullptr;
  }
  if (wordPicker) {
    wordPicker->dataSource = nullptr;
    wordPicker->delegate = nullptr;
  }
  if (alertView) alertView->delegate = nullptr;
  // Detaches this controller from the button for all events.
  if (dimissBtn_) dimissBtn_->removeTarget(this, "", ui::AllEvents);
  // A popup on its way out keeps itself alive through its own animation;
  // ending the animations lets it go with us.
  if (isViewLoaded()) {
    // Loops over a copy, so changes to the subview list during the loop do not disturb it.
    const std::vector<std::shared_ptr<ui::View>> subviews = view()->subviews();
    for (const auto& subview : subviews) {
      subview->removeAllAnimations();
      if (auto* popup = dynamic_cast<OrvAlertView*>(subview.get())) popup->delegate = nullptr;
    }
  }
}

// Fetched on first use and cached. A null result is not cached, so later calls ask the host again.
host::TextDocumentProxy* KeyboardViewController::proxy() {
  if (!proxy_) proxy_ = textDocumentProxy();
  return proxy_;
}

// With no proxy the text is dropped; deleteBackward does the same.
void KeyboardViewController::insertText(const std::string& text) {
  if (host::TextDocumentProxy* target = proxy()) target->insertText(text);
}

void KeyboardViewController::deleteBackward() {
  if (host::TextDocumentProxy* target = proxy()) target->deleteBackward();
}

namespace {

// W and H of the main view at the moment a field is first read.
ui::Size MainSize(host::InputViewController& controller) {
  // Before the view is loaded the size is empty, so a field built that early starts with no width
  // or height. viewDidLayoutSubviews later sets real frames for every lazily built view.
  if (!controller.isViewLoaded()) return {};
  return controller.view()->frame().size;
}

}  // namespace

// Built hidden, with the white style and the current isLandscape. initializeKeyboard unhides
// whichever layout starts.
std::shared_ptr<T9KeyLayout> KeyboardViewController::t9Layout() {
  if (!t9Layout_) {
    const ui::Size size = MainSize(*this);
    auto layout = std::make_shared<T9KeyLayout>(ui::Rect(0, wordPickerHeight, size.width, size.height));
    layout->isLandscape = isLandscape;
    layout->setKeyboardStyle(KeyboardStyle::White);
    layout->setHidden(true);
    layout->delegate = this;
    t9Layout_ = layout;
  }
  return t9Layout_;
}

std::shared_ptr<Key26Layout> KeyboardViewController::key26Layout() {
  if (!key26Layout_) {
    const ui::Size size = MainSize(*this);
    auto layout = std::make_shared<Key26Layout>(ui::Rect(0, wordPickerHeight, size.width, size.height));
    layout->delegate = this;
    layout->isLandscape = isLandscape;
    layout->setHidden(true);
    key26Layout_ = layout;
  }
  return key26Layout_;
}

std::shared_ptr<CandsLayout> KeyboardViewController::cands() {
  if (!cands_) {
    const ui::Size size = MainSize(*this);
    auto panel =
        std::make_shared<CandsLayout>(ui::Rect(0, splitHeight, size.width, size.height - splitHeight));
    panel->isLandscape = isLandscape;
    panel->delegate = this;
    panel->setHidden(true);
    cands_ = panel;
  }
  return cands_;
}

std::shared_ptr<SymbolsLayout> KeyboardViewController::symbols() {
  if (!symbols_) {
    const ui::Size size = MainSize(*this);
    // Covers the whole view, strip included, as the layout pass keeps it.
    auto panel = std::make_shared<SymbolsLayout>(ui::Rect(0, 0, size.width, size.height));
    panel->isLandscape = isLandscape;
    panel->delegate = this;
    panel->setHidden(true);
    symbols_ = panel;
  }
  return symbols_;
}

std::shared_ptr<NumberKeyLayout> KeyboardViewController::numbers() {
  if (!numbers_) {
    const ui::Size size = MainSize(*this);
    auto layout = std::make_shared<NumberKeyLayout>(ui::Rect(0, wordPickerHeight, size.width, size.height));
    layout->isLandscape = isLandscape;
    layout->delegate = this;
    layout->setHidden(true);
    numbers_ = layout;
  }
  return numbers_;
}

std::shared_ptr<ui::Label> KeyboardViewController::splitLbl() {
  if (!splitLbl_) {
    const ui::Size size = MainSize(*this);
    // The composition line: 12-point light grey on white, and hidden until a composition shows it.
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, size.width, splitHeight));
    label->setBackgroundColor(ui::Color::whiteColor());
    label->setTextColor(ui::Color::lightGray());
    label->setFont(ui::Font::systemFont(12));
    label->setHidden(true);
    splitLbl_ = label;
  }
  return splitLbl_;
}

std::shared_ptr<ui::Button> KeyboardViewController::dimissBtn() {
  if (!dimissBtn_) {
    const ui::Size size = MainSize(*this);
    auto button = std::make_shared<ui::Button>(
        ui::Rect(size.width - dimissBtnWidth - 2, 0, dimissBtnWidth + 2, wordPickerHeight));
    button->setBackgroundColor(ui::Color::whiteColor());
    button->setBorderColor(ui::Color::lightGray());
    button->setBorderWidth(0.5);
    button->setImage(ui::Image::named("arrow_down.png"), ui::ControlStateNormal);
    // A tap that ends inside the button calls doDown.
    button->addTarget(this, "doDown:", ui::TouchUpInside, [this](ui::Control&) { doDown(); });
    dimissBtn_ = button;
  }
  return dimissBtn_;
}

KeyboardType KeyboardViewController::fromKeyboardType() {
  // The first read sets Unknown, which inputMethodMenuIndex treats as the letter keyboard.
  if (!fromKeyboardType_) fromKeyboardType_ = KeyboardType::Unknown;
  return *fromKeyboardType_;
}

KeyboardViewController::Words& KeyboardViewController::words() {
  // Starts as the tool list. Callers get a mutable reference into the cached list.
  if (!words_) words_ = toolWords();
  return *words_;
}

IMEModel& KeyboardViewController::ime() {
  // Caches a pointer to the shared IMEModel instance, so every caller works on the same model.
  if (!ime_) ime_ = &IMEModel::sharedInstance();
  return *ime_;
}

namespace {

std::shared_ptr<host::LayoutConstraint> HeightConstraint(ui::View* view, double height) {
  // A constant height with no second item and a multiplier of 0, so the constant alone sets the
  // height.
  return host::LayoutConstraint::constraintWithItem(view, host::LayoutAttribute::Height,
                                                    host::LayoutRelation::Equal, nullptr,
                                                    host::LayoutAttribute::NotAnAttribute, 0, height);
}

}  // namespace

std::shared_ptr<host::LayoutConstraint> KeyboardViewController::heightPortraitConstraint() {
  if (!heightPortraitConstraint_)
    heightPortraitConstraint_ = HeightConstraint(view(), wordPickerHeight + 216);
  return heightPortraitConstraint_;
}

std::shared_ptr<host::LayoutConstraint> KeyboardViewController::heightLandscapeConstraint() {
  if (!heightLandscapeConstraint_)
    heightLandscapeConstraint_ = HeightConstraint(view(), wordPickerHeight + 162);
  return heightLandscapeConstraint_;
}

ui::Color KeyboardViewController::backgroundColor() {
  const Words& list = words();
  // While the tool list shows, the background is the same grey as the input-method popup;
  // otherwise it is white.
  if (!list.empty() && list.front() == "⌨") return ui::Color::rgb255(219, 225, 230);
  return ui::Color::whiteColor();
}

// Anything that is not pinyin, English included, maps to Wubi, and a null layout gives WB_26. For
// example, the nine-key pad in ChineseABC gives PY_9G, and the letter keyboard in English gives
// WB_26.
InputMethod KeyboardViewController::inputMethod() {
  const bool pinyin = curKeyLayout && curKeyLayout->inputMode == InputMode::ChineseABC;
  if (curKeyLayout && curKeyLayout->keyboardType == KeyboardType::T9) {
    return pinyin ? InputMethod::PY_9G : InputMethod::WB_9G;
  }
  return pinyin ? InputMethod::PY_26 : InputMethod::WB_26;
}

void KeyboardViewController::performWithDelay(double delay, std::function<void()> work) {
  if (!work) return;
  // Only a weak copy goes into the block, so once alive_ is released the delayed work is skipped.
  std::weak_ptr<int> alive = alive_;
  platform::RunLoop::main().dispatchAfter(delay, [alive, work = std::move(work)] {
    if (!alive.expired()) work();
  });
}

bool KeyboardViewController::isComposing() {
  const Words& list = words();
  // An empty list counts as composing. For example, {"你好"} gives true, while the tool list or the
  // punctuation list gives false.
  return list.empty() || (list.front() != "⌨" && list.front() != "。");
}

std::string KeyboardViewController::labelText(ui::View* view, int tag) {
  if (!view) return {};
  // Finds the label by tag: 888 for list rows and 999 for cells. A null view, or a tagged view
  // that is not a label, gives an empty string.
  auto* label = dynamic_cast<ui::Label*>(view->viewWithTag(tag));
  return label ? label->text() : std::string();
}

}  // namespace tavrini::keyboard
