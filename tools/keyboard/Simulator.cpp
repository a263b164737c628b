// The simulator's commands: finding what to tap by its text, tapping it
// through the host, and reporting the keyboard's state.
#include "tools/keyboard/Simulator.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "keyboard/layouts/NumberKeyLayout.h"
#include "keyboard/layouts/T9KeyLayout.h"
#include "keyboard/model/Settings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Render.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SystemSound.h"
#include "tools/common/CommandLine.h"

namespace tavrini::tools {

namespace {

using keyboard::KeyboardBase;
using keyboard::KeyboardType;

std::string Lower(std::string text) {
  // Each byte goes to tolower through unsigned char, so UTF-8 bytes above 0x7F are never passed as
  // negative values; findKey compares names case-insensitively with this.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A whole non-negative number, or nothing.
std::optional<long> ParseIndex(const std::string& text) {
  // Nine digits at most, so std::stol cannot overflow a long; "0012" gives 12, while signs, spaces
  // and the empty text give nothing.
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return std::stol(text);
}

std::optional<double> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod must consume the whole text, so "3x" or "1 " fail; value == value is false only for
  // NaN, which is rejected.
  if (end != text.c_str() + text.size() || !(value == value)) return std::nullopt;
  return value;
}

// Exactly `count` numbers separated by spaces, or nothing.
std::optional<std::vector<double>> ParseNumbers(const std::string& text, std::size_t count) {
  std::istringstream words(text);
  std::vector<double> numbers;
  // Fails at the first word that is not a number or at a word beyond `count`: "1 2 3" with count 2
  // fails at "3", and fewer words fail after the loop.
  for (std::string word; words >> word;) {
    const auto number = ParseNumber(word);
    if (!number || numbers.size() == count) return std::nullopt;
    numbers.push_back(*number);
  }
  if (numbers.size() != count) return std::nullopt;
  return numbers;
}

bool IsShown(const ui::View* view) {
  // A view counts as hidden if it or any ancestor is hidden or has alpha below 0.01; whether it is
  // attached is not checked, so callers test superview() as well.
  for (const ui::View* v = view; v; v = v->superview()) {
    if (v->isHidden() || v->alpha() < 0.01) return false;
  }
  return true;
}

template <typename T>
void Collect(ui::View* view, std::vector<T*>& out) {
  // A hidden view ends the walk for its whole subtree; matches come in depth-first order, parent
  // before children.
  if (view->isHidden()) return;
  if (auto* match = dynamic_cast<T*>(view)) out.push_back(match);
  for (const auto& subview : view->subviews()) Collect(subview.get(), out);
}

ui::Point CenterInWindow(const ui::View* view) {
  const ui::Rect bounds = view->bounds();
  // The bounds' centre is converted with a null target, which gives window coordinates, the points
  // the host presses and taps at.
  return view->convertPointToView(bounds.center(), nullptr);
}

// Brings `view` into sight inside the scroll views that hold it.
void ScrollIntoView(ui::View* view) {
  // Climbs from the view to the root, and at each scroll-view ancestor scrolls the view's bounds,
  // in that scroll view's coordinates, into sight without animation, innermost first.
  for (ui::View* child = view; child && child->superview(); child = child->superview()) {
    if (auto* scroll = dynamic_cast<ui::ScrollView*>(child->superview())) {
      scroll->scrollRectToVisible(view->convertRectToView(view->bounds(), scroll), false);
    }
  }
}

const char* LayoutName(const KeyboardBase& layout) {
  // The pad types are named before the input mode is looked at, so a T9 pad is "t9" whatever mode
  // it is in.
  if (layout.keyboardType == KeyboardType::T9) return "t9";
  if (layout.keyboardType == KeyboardType::Number) return "number";
  switch (layout.inputMode) {
    case keyboard::InputMode::ChineseABC:
      return "abc-pinyin";
    case keyboard::InputMode::ChineseWB:
      return "abc-wubi";
    case keyboard::InputMode::English:
      return "abc-english";
    default:
      return "abc";
  }
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string line;
  for (const std::string& part : parts) {
    // Every part is preceded by a tab, so an empty list adds nothing and a line reads "strip", a
    // tab, the first entry, and so on.
    line += '\t';
    line += Simulator::escape(part);
  }
  return line;
}

// The end of the host's text that a tap answers with: the whole text after
// every tap made each command of a long run cost more than the one before.
std::string TextEnd(const std::string& text) {
  if (text.size() <= Simulator::kTapTextBytes) return text;
  // The cut starts kTapTextBytes from the end; if that lands on a UTF-8 continuation byte
  // (10xxxxxx), start moves forward to the next lead byte, so the kept part can be up to three
  // bytes shorter than the limit.
  std::size_t start = text.size() - Simulator::kTapTextBytes;
  // Never half a character.
  while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
  return Simulator::kCutMark + text.substr(start);
}

// Where `argument` names one of the first `count` entries of a list: a
// number counts from the first, anything else is the entry's text.
std::optional<std::size_t> EntryIndex(const std::vector<std::string>& entries, std::size_t count,
                                      const std::string& argument) {
  // Any all-digit argument is taken as an index, so an entry whose text is "3" can only be reached
  // as entry 3; an index at or past `count` gives nothing, with no fallback to the texts.
  if (const std::optional<long> index = ParseIndex(argument)) {
    if (*index < static_cast<long>(count)) return static_cast<std::size_t>(*index);
    return std::nullopt;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // Texts are compared trimmed on both sides, and the first matching entry wins.
    if (Trim(entries[i]) == Trim(argument)) return i;
  }
  return std::nullopt;
}

// The list left of a pad's keys and the rows it shows; none on the letter
// keyboard and the panels.
struct LeftList {
  // Both stay null when the layout has no list; findRow and stateAnswer test them before use.
  ui::ListView* list = nullptr;
  const std::vector<std::string>* rows = nullptr;
};

LeftList LeftListOf(KeyboardBase* layout) {
  // The T9 and number pads each hold their own list view and rows; any other layout gets the empty
  // LeftList.
  if (auto* pad = dynamic_cast<keyboard::T9KeyLayout*>(layout)) return {pad->tblleft.get(), &pad->tbldata};
  if (auto* pad = dynamic_cast<keyboard::NumberKeyLayout*>(layout))
    return {pad->tblleft.get(), &pad->tbldata()};
  return {};
}

// How `key` names a key, in the order the names are tried: by its main text
// (its title, or the word or glyph shown in its place), by its letters, and
// by its hint (the small text above the letters of a letter or digit key).
enum class NameKind { Main, Letters, Hint };

std::vector<std::string> KeyNames(const keyboard::KeyButtonBase& key, NameKind kind) {
  // A missing label gives an empty name, which the final erase removes.
  const std::string shownLetters = key.lblLetters ? Trim(key.lblLetters->text()) : std::string();
  const std::string shownMain = key.lblDigtal ? Trim(key.lblDigtal->text()) : std::string();
  // Over letters, the key's title is the small hint; elsewhere it is the key's face.
  const bool titleIsHint = !shownLetters.empty();
  std::vector<std::string> names;
  switch (kind) {
    case NameKind::Letters:
      names = {Trim(key.Letters), shownLetters};
      break;
    case NameKind::Hint:
      if (titleIsHint) names = {Trim(key.Digtal), shownMain};
      break;
    case NameKind::Main:
      if (titleIsHint) break;
      names = {Trim(key.Digtal), shownMain};
      // The raised shift key shows the same arrow, filled; a blank title is the space bar.
      if (key.Digtal == "⬆︎") names.push_back("⇧");
      if (names.front().empty() && !key.Digtal.empty()) names.push_back("␣");
      break;
  }
  // Empty names are removed so a blank key never matches; the space bar still matches "␣", since
  // its title is blank but not empty.
  std::erase(names, std::string());
  return names;
}

}  // namespace

const char* Simulator::help() {
  return "commands, one per line (or as arguments, with \";\" between them):\n"
         "  key TEXT|#N               tap a key of the visible layout or panel, named by its main text,\n"
         "                            else its letters, else its hint; #N: the key at index N\n"
         "  cand N|TEXT               tap entry N (from 0) or the entry TEXT of the candidate strip\n"
         "  row N|TEXT                tap a row of the list left of the keys, scrolled into sight\n"
         "  cell N|TEXT               tap a cell of the open grid, scrolled into sight\n"
         "  touch X Y                 tap a point of the keyboard's view (300 17: the strip's down\n"
         "                            arrow while it lists words, the dismiss key while it is idle)\n"
         "  drag X1 Y1 X2 Y2          press at one point, move to the other in steps, release\n"
         "  wait SECONDS              advance the keyboard's clock\n"
         "  state                     print the host, layout, title, strip, list, panel, tip, height,\n"
         "                            offset, defaults and requests lines\n"
         "  render FILE.png           draw the keyboard at 2x\n"
         "  restart                   a new keyboard on the same home, as a new process\n"
         "  hold TARGET SECONDS       press a key (named as for key), advance the clock, release\n"
         "  press TARGET              press a key and keep it down\n"
         "  release                   lift the pressed finger\n"
         "  rotate portrait|landscape turn the phone\n"
         "  hide, show                the keyboard disappears, appears\n"
         "  contacts A,B,...          the host's contact names, read at the next appearance\n"
         "  segment N|TEXT            tap a category of the symbol panel's bar\n"
         "  popup TEXT                tap a button of the input-method popup by its title, or of the\n"
         "                            settings panel (\"简繁\", \"按键音\")\n"
         "  help                      this text\n";
}

Simulator::Simulator(const Options& options) {
  // The home folder and the bundle are set before the host is made and started, so they are in
  // place when the keyboard is made.
  if (!options.home.empty()) UseHomeFolder(options.home);
  if (!options.bundle.empty()) {
    setenv("TAVRINI_BUNDLE", options.bundle.c_str(), 1);
    ui::Image::setBundleFolder(options.bundle);
  }
  const auto orientation =
      options.landscape ? host::InterfaceOrientation::LandscapeLeft : host::InterfaceOrientation::Portrait;
  // The host makes each keyboard through this factory; restart starts the same host again, so it
  // gets a fresh controller from it.
  host_ = std::make_unique<host::Host>([] { return std::make_unique<keyboard::KeyboardViewController>(); },
                                       orientation);
  host_->start();
  keyboard::IMEModel::silenceEngineDiagnostics();
  settle();
}

Simulator::~Simulator() {
  host_->stop();
}

keyboard::KeyboardViewController& Simulator::controller() {
  // The static_cast relies on the host's controller being the one this factory made.
  return *static_cast<keyboard::KeyboardViewController*>(host_->controller());
}

std::vector<std::string> Simulator::splitCommands(const std::string& line) {
  return SplitCommands(line);
}

std::string Simulator::escape(const std::string& text) {
  std::string out;
  // Keeps each answer on one line with tab-separated fields: a tab becomes "\t", a newline "\n"
  // and a backslash is doubled, so "a<tab>b" prints as a\tb.
  for (char c : text) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

bool Simulator::fingerDown() {
  return host_->window().activeTouchCount() > 0;
}

void Simulator::settle() {
  // Every command that touches the keyboard ends here, so its answer shows the state after pending
  // work, the layout pass and queued work have all run.
  host_->runPending();
  // Views such as the grid make their cells in the layout pass.
  host_->window().layoutIfNeeded();
  // Key clicks are queued for a background player; nothing plays them here.
  platform::GlobalQueue::lowPriority().runAll();
  ui::SystemSound::clearPlayed();
}

std::string Simulator::run(const std::string& line) {
  // The verb is the text before the first space and the argument the trimmed rest, so "key   A"
  // gives verb "key" and argument "A".
  const std::string command = Trim(line);
  const auto space = command.find(' ');
  const std::string verb = command.substr(0, space);
  const std::string argument = space == std::string::npos ? std::string() : Trim(command.substr(space + 1));
  auto error = [](const std::string& message) { return "error\t" + escape(message) + "\n"; };

  if (verb == "key" || verb == "cand" || verb == "row" || verb == "cell") {
    if (argument.empty()) return error(verb + " needs an index or a text");
    Target target;
    if (verb == "key") {
      target = findKey(argument);
    } else if (verb == "cand") {
      target = findStripEntry(argument);
    } else if (verb == "row") {
      target = findRow(argument);
    } else {
      target = findCell(argument);
    }
    if (!target.view) return error(target.error);
    return tapView(target.view);
  }
  if (verb == "press" || verb == "hold") {
    std::string target = argument;
    std::optional<double> seconds = 0.0;
    if (verb == "hold") {
      // The seconds come after the last space, so a key name with spaces stays whole: "hold a b
      // 0.5" presses "a b" for half a second.
      const auto cut = argument.find_last_of(' ');
      if (cut == std::string::npos) return error("hold needs a key and seconds");
      target = Trim(argument.substr(0, cut));
      seconds = ParseNumber(argument.substr(cut + 1));
      if (!seconds || *seconds < 0 || *seconds > 3600) return error("hold needs seconds between 0 and 3600");
    }
    if (target.empty()) return error(verb + " needs a key");
    // Only one finger at a time: a second press while one is down is refused.
    if (fingerDown()) return error("a finger is already down; release it first");
    const Target key = findKey(target);
    if (!key.view) return error(key.error);
    host_->press(CenterInWindow(key.view));
    settle();
    // press answers with the finger still down; release lifts it later.
    if (verb == "press") return tapAnswer();
    // The main run loop's clock moves on between press and release, so anything timed on it runs
    // as it would while the key is held.
    platform::RunLoop::main().advance(*seconds);
    settle();
    host_->release();
    settle();
    return tapAnswer();
  }
  if (verb == "release" && argument.empty()) {
    if (!fingerDown()) return error("no finger is down");
    host_->release();
    settle();
    return tapAnswer();
  }
  if (verb == "rotate") {
    if (argument != "portrait" && argument != "landscape") return error("rotate portrait|landscape");
    host_->rotate(argument == "landscape" ? host::InterfaceOrientation::LandscapeLeft
                                          : host::InterfaceOrientation::Portrait);
    settle();
    return "rotated\t" + argument + "\n";
  }
  if ((verb == "hide" || verb == "show") && argument.empty()) {
    // Hiding or showing first lifts any finger left down by press.
    if (fingerDown()) host_->release();
    if (verb == "hide") {
      host_->disappear();
    } else {
      host_->appear();
    }
    settle();
    return (verb == "hide" ? "hidden\n" : "shown\n");
  }
  if (verb == "contacts") {
    std::vector<std::string> names;
    std::istringstream list(argument);
    // Names are split at commas, trimmed, and the empty ones dropped: "A, ,B" sets 2 names.
    for (std::string name; std::getline(list, name, ',');) {
      name = Trim(name);
      if (!name.empty()) names.push_back(name);
    }
    host_->setContacts(names);
    return "contacts\t" + std::to_string(names.size()) + "\n";
  }
  if (verb == "segment" || verb == "popup") {
    if (argument.empty()) return error(verb + " needs an index or a text");
    const Target target = verb == "segment" ? findSegment(argument) : findPopupButton(argument);
    if (!target.view) return error(target.error);
    return tapView(target.view);
  }
  if (verb == "touch") {
    const auto point = ParseNumbers(argument, 2);
    if (!point) return error("touch needs two numbers: X Y");
    // The two numbers go to the host's tap unchanged as x and y.
    host_->tap({(*point)[0], (*point)[1]});
    settle();
    return tapAnswer();
  }
  if (verb == "drag") return dragAnswer(argument);
  if (verb == "wait") {
    const auto seconds = ParseNumber(argument);
    if (!seconds || *seconds < 0 || *seconds > 3600) return error("wait needs seconds between 0 and 3600");
    platform::RunLoop::main().advance(*seconds);
    settle();
    return "waited\t" + argument + "\n";
  }
  if (verb == "state" && argument.empty()) return stateAnswer();
  if (verb == "render") {
    if (argument.empty()) return error("render needs a file name");
    // Parent folders are made first, ignoring any error; a folder that could not be made shows up
    // as renderToPNG returning false.
    const std::filesystem::path folder = std::filesystem::path(argument).parent_path();
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    if (!ui::renderToPNG(host_->window(), argument, 2)) return error("cannot write " + argument);
    return "rendered\t" + escape(argument) + "\n";
  }
  if (verb == "restart" && argument.empty()) {
    // A new process starts its own engine: it installs what another process
    // left in the bundle meanwhile and maps the dictionaries installed now.
    host_->stop();
    keyboard::IMEModel::releaseSharedInstance();
    host_->start();
    keyboard::IMEModel::silenceEngineDiagnostics();
    settle();
    return "restarted\n";
  }
  if (verb == "help" && argument.empty()) return help();
  // The empty command is checked only after every verb, and "help x" or "state x" fall through to
  // the unknown-command error.
  if (command.empty()) return error("empty command");
  return error("unknown command: " + command + " (try help)");
}

std::string Simulator::tapView(ui::View* view) {
  // Scrolling comes first, so the view's centre is in sight when the host taps it.
  ScrollIntoView(view);
  host_->tap(CenterInWindow(view));
  settle();
  return tapAnswer();
}

std::string Simulator::dragAnswer(const std::string& argument) {
  const auto points = ParseNumbers(argument, 4);
  if (!points) return "error\tdrag needs four numbers: X1 Y1 X2 Y2\n";
  if (fingerDown()) return "error\ta finger is already down; release it first\n";
  const ui::Point from{(*points)[0], (*points)[1]}, to{(*points)[2], (*points)[3]};
  // Ten moves, as a finger's arrive, so that recognisers see the drag begin
  // and go on before it ends; the clock stands still.
  constexpr int kSteps = 10;
  // Press at the start, then ten moves at t = 0.1 … 1.0; from (0,0) to (100,0) the moves land at x
  // = 10, 20, …, 100, the last one exactly on the end point, where the release happens.
  host_->press(from);
  settle();
  for (int step = 1; step <= kSteps; ++step) {
    const double t = static_cast<double>(step) / kSteps;
    host_->move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    settle();
  }
  host_->release(to);
  settle();
  return tapAnswer();
}

std::string Simulator::offsetLine() {
  std::ostringstream offset;
  // The horizontal scroll offset of the candidate strip, printed with the stream's default
  // formatting.
  offset << controller().wordPicker->scrollView().contentOffset().x;
  return "offset\t" + offset.str() + "\n";
}

std::string Simulator::tapAnswer(bool wholeText) {
  keyboard::KeyboardViewController& keyboard = controller();
  std::vector<std::string> shown = keyboard.words();
  // At most 16 strip entries are listed, the same limit findStripEntry uses, so a listed position
  // is the index cand takes.
  if (shown.size() > 16) shown.resize(16);
  const std::string& text = host_->text();
  // Taps answer with TextEnd of the host's text; stateAnswer passes wholeText for the full text.
  return "host\t" + escape(wholeText ? text : TextEnd(text)) + "\n" + "strip" + Joined(shown) + "\n";
}

std::string Simulator::stateAnswer() {
  keyboard::KeyboardViewController& keyboard = controller();
  std::string out = tapAnswer(true);
  // The host text is escaped and so has no newline, so the first "\nstrip" is the end of the host
  // line; +1 puts the layout and title lines just after that newline and before the strip line.
  out.insert(out.find("\nstrip") + 1, std::string("layout\t") + LayoutName(*keyboard.curKeyLayout) + "\n" +
                                          "title\t" + escape(keyboard.wordPicker->label().text()) + "\n");
  const LeftList left = LeftListOf(keyboard.curKeyLayout.get());
  // Layouts without a left list still print a bare "list" line.
  out += "list" + Joined(left.rows ? *left.rows : std::vector<std::string>()) + "\n";
  out += "panel\t" + panelName() + "\n";
  std::string tip;
  // The tip is printed only when the tip button exists, is shown up its whole chain and is
  // attached; otherwise the tip line is empty.
  if (keyboard.viewTipButton && IsShown(keyboard.viewTipButton.get()) &&
      keyboard.viewTipButton->superview()) {
    tip = keyboard.viewTipButton->titleForState(ui::ControlStateNormal);
  }
  out += "tip\t" + escape(tip) + "\n";
  std::ostringstream height;
  height << host_->keyboardHeight();
  out += "height\t" + height.str() + "\n";
  out += offsetLine();
  keyboard::Settings& settings = keyboard::Settings::sharedInstance();
  out += "defaults\tInputMode=" + std::to_string(settings.currentInputMode()) +
         "\tKeyboardType=" + std::to_string(settings.currentKeyboardType()) +
         "\tAddressCount=" + std::to_string(settings.currentAddressCount()) + "\n";
  std::vector<std::string> requests;
  // Each host request is printed by its name, in the order the host lists them.
  for (host::HostRequest request : host_->requests()) requests.push_back(host::HostRequestName(request));
  out += "requests" + Joined(requests) + "\n";
  return out;
}

namespace {

// The layout or panel on screen: an open panel covers the current layout.
KeyboardBase* VisibleKeyboard(keyboard::KeyboardViewController& controller) {
  // The symbol panel is tried before the candidate grid, and a panel counts only when shown and
  // attached; otherwise the current layout is the one on screen.
  for (KeyboardBase* panel : {static_cast<KeyboardBase*>(controller.symbols().get()),
                              static_cast<KeyboardBase*>(controller.cands().get())}) {
    if (IsShown(panel) && panel->superview()) return panel;
  }
  return controller.curKeyLayout.get();
}

}  // namespace

std::string Simulator::panelName() {
  keyboard::KeyboardViewController& keyboard = controller();
  // An open popup is named before the settings panel, and both before the panels; the panels are
  // named by their hidden flag alone.
  if (keyboard.alertView) return "popup";
  if (keyboard.settingView) return "settings";
  if (!keyboard.symbols()->isHidden()) return "symbols";
  if (!keyboard.cands()->isHidden()) return "grid";
  return "none";
}

Simulator::Target Simulator::findKey(const std::string& argument) {
  KeyboardBase* layout = VisibleKeyboard(controller());
  if (!layout || !IsShown(layout)) return {nullptr, "no keyboard is shown"};
  const auto keys = layout->buttons();
  // "#" alone, or before anything but digits, is a text: the number pad's key.
  if (argument.size() > 1 && argument[0] == '#') {
    // "#3" is the key at index 3 of buttons(); an index past the last key is an error with no
    // fallback to names, while "#x" falls through to matching names.
    if (const auto index = ParseIndex(argument.substr(1))) {
      if (*index >= static_cast<long>(keys.size())) return {nullptr, "no key " + argument};
      return {keys[static_cast<std::size_t>(*index)].get(), {}};
    }
  }
  const std::string wanted = Lower(Trim(argument));
  // All keys are tried with one kind of name before the next kind, so a main-text match on any key
  // beats a letters match on an earlier key.
  for (const NameKind kind : {NameKind::Main, NameKind::Letters, NameKind::Hint}) {
    for (const auto& key : keys) {
      for (const std::string& name : KeyNames(*key, kind)) {
        if (Lower(name) == wanted) return {key.get(), {}};
      }
    }
  }
  return {nullptr, "no key " + argument};
}

Simulator::Target Simulator::findStripEntry(const std::string& argument) {
  keyboard::KeyboardViewController& keyboard = controller();
  if (!IsShown(keyboard.wordPicker.get())) return {nullptr, "the strip is hidden"};
  std::vector<std::string> shown = keyboard.words();
  if (shown.size() > 16) shown.resize(16);
  // An all-digit argument is an index; otherwise the entry's text must equal the argument exactly,
  // with no trimming and case kept.
  std::optional<long> index = ParseIndex(argument);
  if (!index) {
    const auto found = std::find(shown.begin(), shown.end(), argument);
    if (found == shown.end()) return {nullptr, "no strip entry " + argument};
    index = found - shown.begin();
  }
  const auto& buttons = keyboard.wordPicker->wordsButtons();
  // The index is checked against the strip's buttons, so a listed entry without a button is
  // reported as missing.
  if (*index >= static_cast<long>(buttons.size())) return {nullptr, "no strip entry " + argument};
  return {buttons[static_cast<std::size_t>(*index)].get(), {}};
}

Simulator::Target Simulator::findCell(const std::string& argument) {
  keyboard::KeyboardViewController& keyboard = controller();
  // The grid on screen and the entries it was given, one cell each.
  ui::CollectionView* grid = nullptr;
  const std::vector<std::string>* entries = nullptr;
  // The symbol grid is tried before the candidate grid, each only when shown and attached, and the
  // entries are the data that grid was given.
  if (auto symbols = keyboard.symbols(); IsShown(symbols.get()) && symbols->superview()) {
    grid = symbols->collectionView.get();
    entries = &symbols->collectionViewData;
  } else if (auto cands = keyboard.cands(); IsShown(cands.get()) && cands->superview()) {
    grid = cands->cands.get();
    entries = &cands->candsData;
  }
  if (!grid || !IsShown(grid)) return {nullptr, "no grid is shown"};
  // Only entries that are both in the data and in the grid's first section can be named.
  const std::size_t count =
      std::min(entries->size(), static_cast<std::size_t>(grid->numberOfItemsInSection(0)));
  const std::optional<std::size_t> index = EntryIndex(*entries, count, argument);
  if (!index) return {nullptr, "no cell " + argument};
  // Only the cells in sight exist: a finger scrolls the grid to the cell first.
  const ui::IndexPath path(0, *index);
  // When the grid knows the cell's frame, it is scrolled into sight and laid out so the cell
  // exists; cellForItemAtIndexPath gives null for a cell that still does not.
  const std::optional<ui::Rect> frame = grid->frameForItemAtIndexPath(path);
  if (frame) {
    grid->scrollRectToVisible(*frame, false);
    grid->layoutIfNeeded();
  }
  std::shared_ptr<ui::CollectionViewCell> cell = grid->cellForItemAtIndexPath(path);
  if (!cell) return {nullptr, "cell " + argument + " cannot be brought into sight"};
  return {cell.get(), {}};
}

Simulator::Target Simulator::findRow(const std::string& argument) {
  KeyboardBase* layout = VisibleKeyboard(controller());
  if (!layout || !IsShown(layout)) return {nullptr, "no keyboard is shown"};
  const LeftList left = LeftListOf(layout);
  if (!left.list || !IsShown(left.list)) return {nullptr, "no list is shown"};
  // Only rows that are both in the data and in the list's cells can be named.
  const std::size_t count = std::min(left.list->numberOfCells(), left.rows->size());
  const std::optional<std::size_t> index = EntryIndex(*left.rows, count, argument);
  if (!index) return {nullptr, "no row " + argument};
  // Only the rows in sight have cells: a finger scrolls the row into sight first.
  const std::size_t row = *index;
  ui::TableView& table = left.list->tableView();
  const double height = left.list->cellHeight();
  // The row's rectangle in the table: row 5 with cells 40 high spans y 200 to 240 across the
  // table's width.
  table.scrollRectToVisible({0, row * height, table.bounds().width(), height}, false);
  ui::View* content = left.list->contentViewForRow(row);
  if (!content) return {nullptr, "row " + argument + " cannot be brought into sight"};
  return {content, {}};
}

Simulator::Target Simulator::findPopupButton(const std::string& argument) {
  keyboard::KeyboardViewController& keyboard = controller();
  // The popup's buttons show images; they are named by the titles the popup
  // was made with. The settings panel's two buttons have no titles at all.
  if (keyboard.alertView) {
    keyboard::OrvAlertView& popup = *keyboard.alertView;
    // Each button is paired with the title the popup was made with, since the button itself shows
    // an image.
    const std::pair<const keyboard::OrvAlertView::Text*, ui::Button*> buttons[] = {
        {&popup.cancelButtonTitle, popup.cancelButton.get()},
        {&popup.otherButtonTitle, popup.otherButton.get()},
        {&popup.thirdButtonTitle, popup.thirdButton.get()},
        {&popup.forthButtonTitle, popup.forthButton.get()},
    };
    for (const auto& [title, button] : buttons) {
      // A pair is skipped when its title is empty or its button is absent; the first exact title
      // match is tapped.
      if (*title && **title == argument && button) return {button, {}};
    }
    return {nullptr, "no button " + argument + " in the popup"};
  }
  if (keyboard.settingView) {
    // The settings panel's buttons are named by the simulator's own constants for the character
    // set and key sound, since they carry no titles.
    if (argument == kCharacterSetButton) return {&keyboard.settingView->characterSetButton(), {}};
    if (argument == kKeySoundButton) return {&keyboard.settingView->keySoundButton(), {}};
    return {nullptr, "no button " + argument + " in the settings panel"};
  }
  return {nullptr, "no popup or settings panel is open"};
}

Simulator::Target Simulator::findSegment(const std::string& argument) {
  keyboard::KeyboardViewController& keyboard = controller();
  if (!IsShown(keyboard.symbols().get())) return {nullptr, "the symbol panel is not open"};
  ui::SegmentedControl* bar = keyboard.symbols()->tblBottom.get();
  if (!bar) return {nullptr, "the symbol panel has no category bar"};
  const auto& titles = bar->sectionTitles();
  // An all-digit argument is an index; otherwise the exact title's position in the bar is used.
  std::optional<long> index = ParseIndex(argument);
  if (!index) {
    const auto found = std::find(titles.begin(), titles.end(), argument);
    if (found == titles.end()) return {nullptr, "no category " + argument};
    index = found - titles.begin();
  }
  if (*index >= static_cast<long>(titles.size())) return {nullptr, "no category " + argument};
  std::vector<ui::Button*> segments;
  // The segment's button is found among the bar's shown buttons by its current title, so two
  // segments with the same title give the first one found.
  Collect(bar, segments);
  for (ui::Button* segment : segments) {
    if (segment->currentTitle() == titles[static_cast<std::size_t>(*index)]) return {segment, {}};
  }
  return {nullptr, "no category " + argument};
}

}  // namespace tavrini::tools
