// A host whose text is the window's text field and whose keyboard hides and
// comes back as the phone's would.
#include "tools/window/KeyboardWindow.h"

#include "platform/foundation/Folders.h"
#include "platform/foundation/RunLoop.h"
#include "tools/common/CommandLine.h"
#include "tools/common/TerminationSignals.h"
#include "tools/window/ClickPlayer.h"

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
    "  --home DIR        the Documents folder (dictionaries, what was learned), with the user\n"
    "                    defaults beside it (DIR.defaults.plist); by default $TAVRINI_HOME, else\n"
    "                    $XDG_DATA_HOME/tavrini, else ~/.local/share/tavrini\n"
    "  --text-file FILE  keep the text field's content in FILE\n"
    "  --describe FILE   keep a list of the texts the keyboard shows, with the boxes their\n"
    "                    glyphs are inked in, in FILE\n"
    "  --landscape       start with the phone turned on its side (Ctrl+R turns it)\n"
    "  --timings FILE    write the click-to-redraw times to FILE at exit, one click a line (ms:\n"
    "                    total, to the redraw request, waiting for the frame, drawing, to the screen)\n";

bool ParseKeyboardWindowArguments(int argc, char** argv, KeyboardWindowOptions& options, std::string& error) {
  error.clear();
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") return false;
    if (argument == "--landscape") {
      options.landscape = true;
      continue;
    }
    std::filesystem::path* target = argument == "--timings"     ? &options.timingsFile
                                    : argument == "--text-file" ? &options.textFile
                                    : argument == "--describe"  ? &options.describeFile
                                    : argument == "--home"      ? &options.home
                                                                : nullptr;
    if (!target) {
      error = "unknown argument: " + argument;
      return false;
    }
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
      error = argument + (target == &options.home ? " needs a folder" : " needs a file name");
      return false;
    }
    *target = argv[++i];
  }
  return true;
}

int RunKeyboardWindow(host::Host::Factory factory, const KeyboardWindowOptions& options) {
  // Before the keyboard's start, which may wait for another process: a
  // signal then ends the window as soon as it runs.
  tools::TerminationSignals::Catch();
  // Before the keyboard reads its defaults and installs its dictionaries.
  if (!options.home.empty()) tools::UseHomeFolder(options.home);
  // The keyboard's timers are on the real clock from its first moment.
  platform::RunLoop::main().useRealClock(true);
  using host::InterfaceOrientation;
  InterfaceOrientation orientation =
      options.landscape ? InterfaceOrientation::LandscapeLeft : InterfaceOrientation::Portrait;
  auto rowWidth = [&] {
    return InterfaceOrientationIsLandscape(orientation) ? host::Host::kLandscapeWidth
                                                        : host::Host::kPortraitWidth;
  };
  DesktopHost host(std::move(factory), orientation);
  host.start();
  if (options.started) options.started();
  ClickPlayer clicks(platform::BundleFolder() / "keyclick.wav");
  clicks.installAsSystemSoundPlayer();

  DesktopWindowOptions windowOptions;
  windowOptions.title = "Tavrini";
  windowOptions.textField = true;
  windowOptions.timingsFile = options.timingsFile;
  windowOptions.textFile = options.textFile;
  windowOptions.describeFile = options.describeFile;
  windowOptions.showTreeLabel = "⌨ 岚木输入法";
  windowOptions.rotateLabel = "旋转";
  windowOptions.rotateTooltip = "Ctrl+R";
  DesktopWindow desktop(host.window(), windowOptions);
  desktop.setRowWidth(rowWidth());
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
  // As the phone turns: a visible keyboard is told and laid out anew; a
  // hidden one finds the new orientation when it comes back.
  desktop.onRotateClicked = [&] {
    orientation = InterfaceOrientationIsLandscape(orientation) ? InterfaceOrientation::Portrait
                                                               : InterfaceOrientation::LandscapeLeft;
    host.rotate(orientation);
    desktop.setRowWidth(rowWidth());
  };
  int status = desktop.run();
  host.stop();
  return status;
}

}  // namespace tavrini::window
