// tavrini-window: the keyboard below a real text field, in a desktop window.
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "keyboard/controller/KeyboardViewController.h"
#include "keyboard/model/IMEModel.h"
#include "platform/foundation/MemoryShortage.h"
#include "tools/window/KeyboardWindow.h"

int main(int argc, char** argv) {
  using namespace tavrini;
  // Until the window starts, memory that runs out ends it with one line.
  std::optional<platform::EndWhereMemoryRunsOut> starting(std::in_place, "tavrini-window");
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
  starting.reset();
  if (!window::DesktopWindow::initialize()) return 1;
  int status = 1;
  // The engine answers a query or a pick that runs out of memory itself;
  // where the window's own work runs out, it ends with one line, and what
  // picks kept is written or told lost below.
  try {
    status = window::RunKeyboardWindow([] { return std::make_unique<keyboard::KeyboardViewController>(); },
                                       options);
  } catch (const std::bad_alloc&) {
    platform::SayMemoryRanOut("tavrini-window", "cannot go on", "the window ends");
  }
  // The keyboard's model outlives the keyboard; it goes here, and the engine
  // with it: what picks kept for a file that another process holds gets its
  // last wait, or is told lost. Then the window ends by the signal caught, if
  // one was.
  keyboard::IMEModel::releaseSharedInstance();
  return status;
}
