// A keyboard of five buttons for the window's own GUI test: it types "你" and
// "好", deletes, and asks for the next keyboard and for dismissal, so the
// window's part (text at the cursor, hiding and showing) is tested apart from
// the real keyboard.
#include <iostream>
#include <string>

#include "platform/host/InputViewController.h"
#include "platform/ui/Button.h"
#include "tools/window/KeyboardWindow.h"

namespace {

using namespace tavrini;

class DemoKeyboard : public host::InputViewController {
 public:
  void loadView() override {
    auto view = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 216});
    view->setBackgroundColor(ui::Color::white(0.82));
    setView(view);
  }
  void viewDidLoad() override {
    const char* titles[] = {"你", "好", "⌫", "next", "hide"};
    for (int i = 0; i < 5; ++i) {
      auto button = std::make_shared<ui::Button>(ui::Rect{4.0 + 63 * i, 80, 59, 56});
      button->setTitle(titles[i], ui::ControlStateNormal);
      button->setTitleColor(ui::Color::black(), ui::ControlStateNormal);
      button->setBackgroundColor(ui::Color::whiteColor());
      button->setCornerRadius(5);
      std::string title = titles[i];
      button->addTarget(this, "press:", ui::TouchUpInside, [this, title](ui::Control&) { press(title); });
      view()->addSubview(button);
    }
  }

 private:
  void press(const std::string& title) {
    if (title == "⌫") {
      if (auto* proxy = textDocumentProxy()) proxy->deleteBackward();
    } else if (title == "next") {
      advanceToNextInputMode();
    } else if (title == "hide") {
      dismissKeyboard();
    } else if (auto* proxy = textDocumentProxy()) {
      proxy->insertText(title);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  window::KeyboardWindowOptions options;
  std::string error;
  if (!window::ParseKeyboardWindowArguments(argc, argv, options, error)) {
    std::cerr << (error.empty() ? "" : error + "\n") << window::kKeyboardWindowUsage;
    return error.empty() ? 0 : 2;
  }
  if (!window::DesktopWindow::initialize()) return 1;
  return window::RunKeyboardWindow([] { return std::make_unique<DemoKeyboard>(); }, options);
}
