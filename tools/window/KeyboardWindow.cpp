// A host whose text is the window's text field and whose keyboard hides and
// comes back as the phone's would.
#include "tools/window/KeyboardWindow.h"

#include "platform/foundation/RunLoop.h"

namespace tavrini::window {

namespace {

// The text-document proxy over the window's text field.
class FieldProxy : public host::TextDocumentProxy {
 public:
  void setField(TextField* field) { field_ = field; }
  void insertText(const std::string& text) override {
    if (field_) field_->insertText(text);
  }
  void deleteBackward() override {
    if (field_) field_->deleteBackward();
  }
  bool hasText() const override { return field_ && !field_->text().empty(); }
  std::string documentContextBeforeInput() const override { return field_ ? field_->textBeforeCursor() : ""; }

 private:
  TextField* field_ = nullptr;
};

class DesktopHost : public host::Host {
 public:
  using Host::Host;

  FieldProxy proxy;
  std::function<void()> onHide;

  host::TextDocumentProxy& textDocumentProxy() override { return proxy; }
  void advanceToNextInputMode() override {
    Host::advanceToNextInputMode();
    hideLater();
  }
  void dismissKeyboard() override {
    Host::dismissKeyboard();
    hideLater();
  }

 private:
  // The request comes from inside the keyboard's own touch handling; the
  // keyboard goes once that has finished.
  void hideLater() {
    platform::RunLoop::main().dispatchAsync([this] {
      if (onHide) onHide();
    });
  }
};

}  // namespace

const char* const kKeyboardWindowUsage =
    "options:\n"
    "  --text-file FILE  keep the text field's content in FILE\n"
    "  --describe FILE   keep a list of the texts the keyboard shows, with their frames, in FILE\n"
    "  --timings FILE    write the click-to-redraw times (ms, one a line) to FILE at exit\n";

bool ParseKeyboardWindowArguments(int argc, char** argv, KeyboardWindowOptions& options, std::string& error) {
  error.clear();
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") return false;
    std::filesystem::path* target = argument == "--timings"     ? &options.timingsFile
                                    : argument == "--text-file" ? &options.textFile
                                    : argument == "--describe"  ? &options.describeFile
                                                                : nullptr;
    if (!target) {
      error = "unknown argument: " + argument;
      return false;
    }
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
      error = argument + " needs a file name";
      return false;
    }
    *target = argv[++i];
  }
  return true;
}

int RunKeyboardWindow(host::Host::Factory factory, const KeyboardWindowOptions& options) {
  // The keyboard's timers are on the real clock from its first moment.
  platform::RunLoop::main().useRealClock(true);
  DesktopHost host(std::move(factory));
  host.start();

  DesktopWindowOptions windowOptions;
  windowOptions.title = "Tavrini";
  windowOptions.textField = true;
  windowOptions.timingsFile = options.timingsFile;
  windowOptions.textFile = options.textFile;
  windowOptions.describeFile = options.describeFile;
  windowOptions.showTreeLabel = "⌨ 岚木输入法";
  DesktopWindow desktop(host.window(), windowOptions);
  host.proxy.setField(desktop.textField());

  auto show = [&] {
    if (desktop.isTreeVisible()) return;
    host.appear();
    desktop.setTreeVisible(true);
  };
  host.onHide = [&] {
    if (!desktop.isTreeVisible()) return;
    host.disappear();
    desktop.setTreeVisible(false);
  };
  desktop.onTextFieldClicked = show;
  desktop.onShowTreeClicked = show;
  int status = desktop.run();
  host.stop();
  return status;
}

}  // namespace tavrini::window
