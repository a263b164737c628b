// The keyboard simulator: the keyboard's view controller in the simulated
// host, driven by text commands. Every tap goes to a point of the keyboard's
// view and through hit testing, as a finger's would.
//
// Commands (one per call to run()):
//   key TEXT | key #N    tap a key of the visible layout or panel, named by
//                        its main text, else its letters, else its hint
//   cand N|TEXT          tap an entry of the candidate strip
//   row N|TEXT           tap a row of the left-hand list, scrolled into sight
//   cell N|TEXT          tap a cell of the visible grid, scrolled into sight
//   touch X Y            tap a point of the keyboard's view
//   drag X1 Y1 X2 Y2     press at one point, move to the other in steps, release
//   wait SECONDS         advance the clock
//   state                print host, layout, title, strip, list, panel, tip,
//                        height, offset, defaults and requests lines
//   render FILE.png      draw the keyboard at 2x
//   restart              a new keyboard on the same home, as a new process
//   hold TARGET SECONDS  press a key, advance the clock, release
//   press TARGET         press a key and keep it down
//   release              lift the pressed finger
//   rotate portrait|landscape
//   hide, show           the keyboard disappears / appears
//   contacts A,B,...     the host's contact names, read at the next appearance
//   segment N|TEXT       tap a category of the symbol panel's bar
//   popup TEXT           tap a button of the input-method popup by its title, or
//                        of the settings panel ("简繁", "按键音")
// Answers are tab-separated lines; a bad command answers error<TAB>message.
// Taps answer with the host's text (its end only when it is long) and the strip.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/controller/KeyboardViewController.h"
#include "platform/host/Host.h"

namespace tavrini::tools {

class Simulator {
 public:
  struct Options {
    std::filesystem::path home;    // Documents and defaults; empty: the platform's default
    std::filesystem::path bundle;  // empty: the platform's default
    bool landscape = false;
  };

  explicit Simulator(const Options& options);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Runs one command and returns its answer lines, each ending in "\n".
  std::string run(const std::string& command);

  host::Host& host() { return *host_; }
  keyboard::KeyboardViewController& controller();

  // The settings panel's buttons, which carry images only.
  static constexpr const char* kCharacterSetButton = "简繁";
  static constexpr const char* kKeySoundButton = "按键音";

  // A tap answers with the last kTapTextBytes bytes of the host's text at
  // most, after kCutMark when there is more; `state` prints the text whole.
  static constexpr std::size_t kTapTextBytes = 1024;
  static constexpr const char* kCutMark = "…";

  // Splits a command line of the form "a; b; c" into commands.
  static std::vector<std::string> splitCommands(const std::string& line);
  // Escapes tab, newline and backslash.
  static std::string escape(const std::string& text);

 private:
  struct Target {
    ui::View* view = nullptr;
    std::string error;
  };

  // The host and strip lines; the host's text whole, or only its end.
  std::string tapAnswer(bool wholeText = false);
  std::string stateAnswer();
  std::string dragAnswer(const std::string& argument);
  // The strip's horizontal scroll offset, in points.
  std::string offsetLine();
  Target findKey(const std::string& argument);
  Target findStripEntry(const std::string& argument);
  Target findCell(const std::string& argument);
  Target findRow(const std::string& argument);
  Target findSegment(const std::string& argument);
  Target findPopupButton(const std::string& argument);
  std::string tapView(ui::View* view);
  std::string panelName();
  void settle();
  // The simulator's finger is down (press, or a hold under way); the window
  // lets it go when the keyboard is stopped.
  bool fingerDown();

  std::unique_ptr<host::Host> host_;
};

}  // namespace tavrini::tools
