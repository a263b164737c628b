// The keyboard's principal view controller. It owns every view of the
// keyboard (the three key layouts, the candidate grid, the symbol panel, the
// composition line, the candidate strip and the dismiss key), receives every
// key, row, cell and candidate tap, drives the single IMEModel and hands text
// to the host through the text-document proxy.
//
// The class is split over several files by concern:
//   ControllerState.cpp       fields created on first use, derived values
//   ControllerStartup.cpp     loadView, viewDidLoad, initializeKeyboard
//   ControllerAppearance.cpp  appearance, disappearance, layout pass, host text events
//   ControllerStrip.cpp       the strip's data source and taps, the dismiss key
//   ControllerDispatch.cpp    KeyButtonClicked and the title keys
//   ControllerNineKey.cpp     nine-key pad keys and its composition refresh
//   ControllerEditKeys.cpp    backspace, enter, space
//   ControllerLetterKeys.cpp  letter keyboard keys
//   ControllerCandidates.cpp  hide, reload, clear and reset of the candidate area;
//                             work-mode key text
// and the rest (rotation, list rows and cells, switching keys, long presses,
// tips, popups, contacts) in files of their own.
//
// Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/layouts/Key26Layout.h"
#include "keyboard/layouts/NumberKeyLayout.h"
#include "keyboard/layouts/T9KeyLayout.h"
#include "keyboard/model/Enums.h"
#include "keyboard/model/IMEModel.h"
#include "keyboard/model/Timer.h"
#include "keyboard/panels/CandsLayout.h"
#include "keyboard/panels/OrvAlertView.h"
#include "keyboard/panels/SettingView.h"
#include "keyboard/panels/SymbolsLayout.h"
#include "keyboard/panels/VelWordPicker.h"
#include "keyboard/views/KeyboardBase.h"
#include "platform/host/InputViewController.h"
#include "platform/host/LayoutConstraint.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace tavrini::keyboard {

class KeyboardViewController : public host::InputViewController,
                               public KeyboardBaseDelegate,
                               public VelWordPickerDataSource,
                               public VelWordPickerDelegate,
                               public OrvAlertViewDelegate {
 public:
  using Words = std::vector<std::string>;

  // The tool entries the strip shows while nothing is typed.
  static const Words& toolWords();
  // The entries the "，" key offers.
  static const Words& punctuationWords();

  KeyboardViewController();
  ~KeyboardViewController() override;

  // What the keyboard starts the usage reporter with besides its key, which
  // is a setting of its own, apart from the container app's: the two
  // programs share nothing.
  static constexpr std::int32_t kReportPolicy = 0;
  static constexpr const char* kChannelId = "";
  // The keyboard's data folder, "TavriniKeyboard" in the Documents folder:
  // its usage log, and a "Settings.plist" a person may put there to override
  // the bundle's "TavriniKeyboard.plist".
  static std::filesystem::path dataFolder();
  // The keyboard's usage log: "usage.log" in its data folder.
  static std::filesystem::path usageLogFile();
  // Starts the usage reporter with the key from the keyboard's settings.
  // Nothing in the keyboard calls it: the keyboard reports no use of its own.
  virtual void usageTracker();

  // Constants.
  const double dimissBtnWidth = 44;
  const double wordPickerHeight = 35;
  const double splitHeight = 11.5;
  const double backspaceDelay = 0.15;
  const double backspaceRepeat = 0.05;

  // Timers of a backspace hold and of the key tip.
  std::shared_ptr<Timer> backspaceDelayTimer;
  std::shared_ptr<Timer> backspaceRepeatTimer;
  std::shared_ptr<Timer> tipTimer;

  // Fields created on first read and kept for the controller's life; an
  // assignment replaces the value and the creation never runs.
  host::TextDocumentProxy* proxy();
  std::shared_ptr<T9KeyLayout> t9Layout();
  std::shared_ptr<Key26Layout> key26Layout();
  std::shared_ptr<CandsLayout> cands();
  std::shared_ptr<SymbolsLayout> symbols();
  std::shared_ptr<NumberKeyLayout> numbers();
  std::shared_ptr<ui::Label> splitLbl();
  std::shared_ptr<ui::Button> dimissBtn();
  KeyboardType fromKeyboardType();
  void setFromKeyboardType(KeyboardType type) { fromKeyboardType_ = type; }
  Words& words();
  void setWords(Words words) { words_ = std::move(words); }
  IMEModel& ime();
  std::shared_ptr<host::LayoutConstraint> heightPortraitConstraint();
  std::shared_ptr<host::LayoutConstraint> heightLandscapeConstraint();

  // Set by initializeKeyboard.
  std::shared_ptr<VelWordPicker> wordPicker;
  std::shared_ptr<KeyboardBase> curKeyLayout;
  // Present only while shown.
  std::shared_ptr<ui::Button> viewTipButton;
  std::shared_ptr<OrvAlertView> alertView;
  std::shared_ptr<SettingView> settingView;
  std::optional<ui::Rect> frame;
  bool isLandscape = false;

  // Derived on every read.
  ui::Color backgroundColor();
  InputMethod inputMethod();

  // Lifecycle.
  void loadView() override;
  void viewDidLoad() override;
  void updateViewConstraints() override;
  void didReceiveMemoryWarning() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void textWillChange() override;
  void textDidChange() override;
  void willAnimateRotationToInterfaceOrientation(host::InterfaceOrientation orientation,
                                                 double duration) override;
  virtual void doLayoutForOrientation(host::InterfaceOrientation orientation);
  virtual void layoutPortrait();
  virtual void layoutLandscape();
  virtual void layoutSubViewsByOritentation();
  virtual void initializeKeyboard();

  // The dismiss key and the strip.
  virtual void doDown();
  std::size_t numberOfWordsInWordPicker(VelWordPicker& picker) override;
  std::string wordPickerWordAtIndex(VelWordPicker& picker, std::size_t index) override;
  void wordPickerDidSelectWordAtIndex(VelWordPicker& picker, std::int64_t index) override;

  // Keys, rows and cells of every layout and panel.
  void KeyButtonClicked(ui::View* sender, KeyboardType keyboardType, ControlType cType) override;
  void handleLongPressForGestureRecognizer(ui::GestureRecognizer* recognizer, KeyboardType keyboardType,
                                           ControlType cType) override;

  // The candidate area.
  virtual void hideCand();
  virtual void reloadCand();
  virtual void delayReloadCand();
  virtual void doT9IME();
  virtual void resetT9tbl();
  virtual void clearInput();
  virtual void resetUI();
  virtual void changeDynamicText(KeyboardBase* layout);

  // Panels, popups, long presses, tips, contacts.
  virtual void showSymbolsWithCategory(KeyboardType keyboardType, const std::string& category);
  // Does nothing; nothing in the keyboard calls it.
  virtual void doMainLayoutClick();
  virtual void showAlertController();
  virtual void showSettingsView();
  // The popup button to mark for the layout in use (1 to 4), or -1.
  long inputMethodMenuIndex();
  void OrvAlertViewCancelButtonClicked() override;
  void OrvAlertViewOtherButtonClicked() override;
  void OrvAlertViewThirdButtonClicked() override;
  void OrvAlertViewForthButtonClicked() override;
  void OrvAlertViewDidDisappear() override;
  // One step of a held backspace, as handleLongDelete; the timer is not
  // looked at. Nothing in the keyboard calls it.
  virtual void handleDeleteButtonTimerTick(Timer* timer);
  virtual void handleLongDelete();
  virtual void keyLongPressed(KeyButtonBase* key, bool bLongPress, KeyboardType keyboardType);
  virtual void showMidTips();
  virtual void HiddenTipTimer();
  virtual void cancelBackspaceTimers();
  virtual void cancelTipTimers();
  virtual void backspaceDelayCallback();
  virtual void backspaceRepeatCallback();
  virtual void AddressToLexcion();
  virtual void supplementaryLexiconHandler(const host::Lexicon& lexicon);
  // Touches that no view took: a touch outside an open popup or panel closes it.
  void touchesBegan(const ui::Touch& touch) override;

  // Runs `work` on the main queue after `delay` seconds, unless the
  // controller is gone by then.
  void performWithDelay(double delay, std::function<void()> work);

  // True when `words` is empty or starts with neither "⌨" nor "。".
  bool isComposing();

 protected:
  // Handlers of the dispatcher, one per road.
  // The two typing roads return false for a key ignored at the code length limit.
  virtual bool handleNineKeyKey(KeyButtonBase& key);
  virtual bool handleLetterKey(KeyButtonBase& key, KeyboardType keyboardType);
  virtual void handleNumberKey(KeyButtonBase& key);
  virtual void handleBackspaceKey();
  // One backspace step on the current layout, for a tap and for each step
  // of a hold; a hold refreshes the open grid only when it starts and ends.
  void backspaceStep(bool refreshGrid);
  virtual void handleEnterKey();
  virtual void handleSpaceKey();
  virtual void handleLanguageKey(KeyButtonBase& key);
  virtual void handleNumberPadKey(KeyboardType keyboardType);
  virtual void handleBackKey(KeyboardType keyboardType);
  virtual void handleListRow(ui::View* row, KeyboardType keyboardType);
  virtual void handleSymbolCell(ui::View* cell);
  virtual void handleGridCell(ui::View* cell);
  // Returns false when the key was ignored at the code length limit.
  bool handleKey(KeyButtonBase& key, KeyboardType keyboardType);
  // Stores the current layout and its input mode for the next start.
  void storeCurrentLayout();
  // Ends the composition on both pads and resets the strip: a code kept
  // from the method being left would come back, stale, under the next one.
  void clearAllInput();
  // Closes the popup or the settings panel, when open, and gives the
  // layout its touches back.
  void closeAlertView();
  void closeSettingView();
  // The current layout takes touches only while no popup or panel is on
  // screen, a closing popup included.
  void updateLayoutTouches();
  // The popup's choices: the nine-key pad, or the letter keyboard in `mode`.
  void chooseNineKey();
  void chooseLetterKeyboard(InputMode mode);

  // True while `words` is the punctuation list of the "，" key.
  bool showsPunctuation();
  // A tap on the punctuation list: inserts the mark and clears the input.
  // False when `words` is not that list.
  bool pickPunctuation(const std::string& word);
  // A candidate picked in the strip or the grid, on the road of the
  // current layout: association words, complete and partial picks.
  void pickCandidate(const std::string& word);
  // Inserts the first word of the strip, then `suffix`, and clears the input;
  // with the tool list (or nothing) showing, inserts `plain` instead. A
  // composition is committed as a pick of that word: after the words picked
  // before, and learned alike. Returns whether a word was committed.
  bool commitFirstWord(const std::string& suffix, const std::string& plain);
  // The text of the label with `tag` inside `view`, or "".
  static std::string labelText(ui::View* view, int tag);
  // Puts back the views that a disappearance took out of the main view.
  void restoreSubviews();
  // Sets the strip's title line and the composition line to `text` and
  // reloads the strip.
  void showComposition(const std::string& text);
  void insertText(const std::string& text);
  void deleteBackward();

 private:
  host::TextDocumentProxy* proxy_ = nullptr;
  bool textWarmedUp_ = false;
  std::shared_ptr<T9KeyLayout> t9Layout_;
  std::shared_ptr<Key26Layout> key26Layout_;
  std::shared_ptr<CandsLayout> cands_;
  std::shared_ptr<SymbolsLayout> symbols_;
  std::shared_ptr<NumberKeyLayout> numbers_;
  std::shared_ptr<ui::Label> splitLbl_;
  std::shared_ptr<ui::Button> dimissBtn_;
  std::optional<KeyboardType> fromKeyboardType_;
  std::optional<Words> words_;
  IMEModel* ime_ = nullptr;
  std::shared_ptr<host::LayoutConstraint> heightPortraitConstraint_;
  std::shared_ptr<host::LayoutConstraint> heightLandscapeConstraint_;
  std::shared_ptr<host::LayoutConstraint> wordPickerLeftConstraint_;
  // Expires with the controller, so delayed work never reaches a dead one.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tavrini::keyboard
