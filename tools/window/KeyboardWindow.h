// The keyboard in a desktop window: a keyboard's input view controller,
// hosted as the phone's system would host it, below a real text field.
// insertText and deleteBackward act at the text field's cursor; the
// next-keyboard request switches between this keyboard and none, and dismiss
// hides it until the text field is clicked (while it is away a button brings
// it back). A button beside the text field, or Ctrl+R, turns the phone, and
// the keyboard's click is played where the desktop has a sound device.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/host/Host.h"
#include "tools/window/DesktopWindow.h"

namespace tavrini::window {

struct KeyboardWindowOptions {
  std::filesystem::path timingsFile;
  std::filesystem::path textFile;
  std::filesystem::path describeFile;
  // The Documents folder, with the user defaults beside it; empty: the platform's default.
  std::filesystem::path home;
  // The phone starts turned on its side.
  bool landscape = false;
  // Called once the keyboard has started, before the window shows: what the
  // program sets up in the keyboard it hosts.
  std::function<void()> started;
};

// Reads "--timings FILE", "--text-file FILE", "--describe FILE", "--home DIR"
// and "--landscape" from the arguments. False, with `error` set, for anything
// else; "--help" gives false with an empty error.
bool ParseKeyboardWindowArguments(int argc, char** argv, KeyboardWindowOptions& options, std::string& error);
extern const char* const kKeyboardWindowUsage;

// Opens the window and runs until it is closed; returns the exit status.
// DesktopWindow::initialize() must have succeeded.
int RunKeyboardWindow(host::Host::Factory factory, const KeyboardWindowOptions& options);

}  // namespace tavrini::window
