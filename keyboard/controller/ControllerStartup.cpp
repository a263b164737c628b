// Start-up: the view's size by orientation, every view built and stacked,
// the first layout chosen from the stored settings, the input reset (which is
// the model's first use, so the engine starts here).
#include "keyboard/controller/KeyboardViewController.h"
#include "keyboard/model/Settings.h"

namespace tavrini::keyboard {

void KeyboardViewController::loadView() {
  if (host::InterfaceOrientationIsLandscape(interfaceOrientation())) {
    frame = ui::Rect(0, 0, 480, 162);
    isLandscape = true;
  } else {
    frame = ui::Rect(0, 0, 320, 216);
    isLandscape = false;
  }
  setView(std::make_shared<ui::View>(*frame));
}

void KeyboardViewController::viewDidLoad() {
  host::InputViewController::viewDidLoad();
  KeyboardBase::setKeySoundStateSource([] { return Settings::sharedInstance().currentKeySoundState(); });
  initializeKeyboard();
  clearInput();
}

void KeyboardViewController::updateViewConstraints() {
  host::InputViewController::updateViewConstraints();
}

void KeyboardViewController::didReceiveMemoryWarning() {
  host::InputViewController::didReceiveMemoryWarning();
}

void KeyboardViewController::initializeKeyboard() {
  ui::View& main = *view();
  main.setBackgroundColor(backgroundColor());
  main.addSubview(splitLbl());
  main.addSubview(t9Layout());
  main.addSubview(key26Layout());

  // A stored layout or input mode that names no case (a damaged or foreign
  // defaults file) starts on the nine-key pad, as a first start does.
  Settings& settings = Settings::sharedInstance();
  const long storedType = settings.currentKeyboardType();
  const std::optional<KeyboardType> type = fromRaw<KeyboardType>(storedType);
  std::optional<InputMode> mode;
  if (type && *type != KeyboardType::T9) mode = fromRaw<InputMode>(settings.currentInputMode());
  if (!type || *type == KeyboardType::T9 || !mode) {
    t9Layout()->setHidden(false);
    curKeyLayout = t9Layout();
  } else {
    auto letters = key26Layout();
    letters->setHidden(false);
    letters->inputMode = *mode;
    letters->altKey2Split(*mode);
    letters->getRightSwitchKey();
    curKeyLayout = letters;
  }

  main.addSubview(numbers());
  main.addSubview(cands());
  main.addSubview(symbols());
  main.addSubview(dimissBtn());

  const ui::Size size = main.frame().size;
  wordPicker = std::make_shared<VelWordPicker>(ui::Rect(0, 0, size.width - dimissBtnWidth, wordPickerHeight));
  wordPicker->setBackgroundColor(ui::Color::whiteColor());
  wordPicker->setBorderWidth(0.5);
  wordPicker->setBorderColor(ui::Color::lightGray());
  wordPicker->delegate = this;
  wordPicker->dataSource = this;
  main.addSubview(wordPicker);

  wordPickerLeftConstraint_ = host::LayoutConstraint::constraintWithItem(
      wordPicker.get(), host::LayoutAttribute::Left, host::LayoutRelation::Equal, &main,
      host::LayoutAttribute::Left, 1, 0);
  host::LayoutConstraint::activateConstraints({wordPickerLeftConstraint_});
}

}  // namespace tavrini::keyboard
