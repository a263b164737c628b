// The keyboard simulator: the keyboard's view controller in the simulated
// host, driven by text commands. Every tap goes to a point of the keyboard's
// view and through hit testing, as a finger's would.
//
// The commands (one per call to run()) are those help() lists, which the
// `help` command prints. Answers are tab-separated lines; a bad command
// answers error<TAB>message.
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

  // The commands, one a line with what each does: the answer to `help`.
  static const char* help();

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
