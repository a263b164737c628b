// The one main screen.
#include "platform/ui/Screen.h"

namespace tavrini::ui {

Screen& Screen::main() {
  static Screen screen;
  return screen;
}

}  // namespace tavrini::ui
