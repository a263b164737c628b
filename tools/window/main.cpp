// tavrini-window: the keyboard below a real text field, in a desktop window.
#include <iostream>
#include <string>

#include "keyboard/controller/KeyboardViewController.h"
#include "keyboard/model/IMEModel.h"
#include "tools/window/KeyboardWindow.h"

int main(int argc, char** argv) {
  using namespace tavrini;
  window::KeyboardWindowOptions options;
  std::string error;
  if (!window::ParseKeyboardWindowArguments(argc, argv, options, error)) {
    if (!error.empty()) std::cerr << "tavrini-window: " << error << "\n";
    (error.empty() ? std::cout : std::cerr) << "usage: tavrini-window [options]\n"
                                            << window::kKeyboardWindowUsage;
    return error.empty() ? 0 : 2;
  }
  // The engine's diagnostics would print a line on every nine-key keystroke.
  options.started = keyboard::IMEModel::silenceEngineDiagnostics;
  if (!window::DesktopWindow::initialize()) return 1;
  const int status =
      window::RunKeyboardWindow([] { return std::make_unique<keyboard::KeyboardViewController>(); }, options);
  // The keyboard's model outlives the keyboard; it goes here, and the engine
  // with it: what picks kept for a file that another process holds gets its
  // last wait, or is told lost. Then the window ends by the signal caught, if
  // one was.
  keyboard::IMEModel::releaseSharedInstance();
  return status;
}
