// tavrini-app: the container app, in a desktop window or drawn to a PNG file.
//
//   tavrini-app                   opens the app in a window (needs a display)
//   tavrini-app --render FILE.png draws the launched app's screen, headless
//
// SIGTERM, SIGINT or SIGHUP close the window as its close button does, and
// the process then ends by the signal (see tools/common/TerminationSignals.h).
#include <cstring>
#include <iostream>
#include <string>

#include "app/AppDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Render.h"
#include "tools/window/DesktopWindow.h"

namespace {

constexpr const char* kUsage =
    "usage: tavrini-app [--render FILE.png]\n"
    "  Without options the container app opens in a window; with --render its\n"
    "  screen is drawn at 2x into FILE.png and the program ends.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string render;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kUsage;
      return 0;
    }
    if (std::strcmp(argv[i], "--render") == 0) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        std::cerr << "tavrini-app: --render needs a file name\n" << kUsage;
        return 2;
      }
      render = argv[++i];
      continue;
    }
    std::cerr << "tavrini-app: unknown argument: " << argv[i] << "\n" << kUsage;
    return 2;
  }

  using tavrini::ui::Application;
  if (!render.empty()) {
    tavrini::ui::setUpFonts();
    tavrini::ui::SetApplicationRunner([&render](Application& application) {
      tavrini::ui::Window* window = application.keyWindow();
      if (!window || !tavrini::ui::renderToPNG(*window, render)) {
        std::cerr << "tavrini-app: cannot write " << render << "\n";
        return 1;
      }
      return 0;
    });
  } else {
    if (!tavrini::window::DesktopWindow::initialize()) return 1;
    tavrini::ui::SetApplicationRunner([](Application& application) {
      tavrini::ui::Window* window = application.keyWindow();
      if (!window) return 1;
      tavrini::window::DesktopWindowOptions options;
      options.title = "TavriniIME";
      tavrini::window::DesktopWindow desktop(*window, options);
      return desktop.run();
    });
  }
  return tavrini::app::TavriniIMEMain(argc, argv);
}
