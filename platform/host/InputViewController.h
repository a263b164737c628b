// The view controller of a custom keyboard: its view and the lifecycle calls
// the host makes on it, the orientation, the host's text, and the requests a
// keyboard may make (next keyboard, dismiss, the supplementary lexicon).
//
// The host application stands behind the InputHost interface; the keyboard
// sees only this class. A controller without a host (a test building one
// alone) has no text proxy and its requests go nowhere.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/TextDocumentProxy.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace tavrini::host {

// The phone's values: 0 names no orientation.
enum class InterfaceOrientation {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeRight = 3,
  LandscapeLeft = 4,
};

inline bool InterfaceOrientationIsLandscape(InterfaceOrientation o) {
  return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
inline bool InterfaceOrientationIsPortrait(InterfaceOrientation o) {
  return o == InterfaceOrientation::Portrait || o == InterfaceOrientation::PortraitUpsideDown;
}

// An entry of the host's supplementary lexicon: a contact name, for example.
struct LexiconEntry {
  std::string userInput;
  std::string documentText;
};

struct Lexicon {
  std::vector<LexiconEntry> entries;
};

// What the host application offers the keyboard.
class InputHost {
 public:
  virtual ~InputHost() = default;
  virtual TextDocumentProxy& textDocumentProxy() = 0;
  virtual InterfaceOrientation interfaceOrientation() const = 0;
  virtual void advanceToNextInputMode() = 0;
  virtual void dismissKeyboard() = 0;
  // Answers later, on the main run loop.
  virtual void requestSupplementaryLexicon(std::function<void(const Lexicon&)> completion) = 0;
};

class InputViewController : public ui::Responder {
 public:
  InputViewController() = default;
  ~InputViewController() override;
  InputViewController(const InputViewController&) = delete;
  InputViewController& operator=(const InputViewController&) = delete;

  // The root view; the first read loads it (loadView, then viewDidLoad).
  ui::View* view();
  std::shared_ptr<ui::View> sharedView();
  bool isViewLoaded() const { return view_ != nullptr; }
  // Makes `view` the root view; the controller receives touches that no
  // view inside takes.
  void setView(std::shared_ptr<ui::View> view);

  // Lifecycle, called by the host. The defaults do nothing, except loadView,
  // which makes a plain view.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void updateViewConstraints() {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  virtual void didReceiveMemoryWarning() {}
  virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation /*orientation*/,
                                                         double /*duration*/) {}
  virtual void textWillChange() {}
  virtual void textDidChange() {}

  // Host services.
  void setHost(InputHost* host) { host_ = host; }
  InputHost* host() const { return host_; }
  // The host's text; null without a host.
  TextDocumentProxy* textDocumentProxy() const;
  // Portrait without a host.
  InterfaceOrientation interfaceOrientation() const;
  void advanceToNextInputMode();
  void dismissKeyboard();
  void requestSupplementaryLexiconWithCompletion(std::function<void(const Lexicon&)> completion);

 private:
  std::shared_ptr<ui::View> view_;
  InputHost* host_ = nullptr;
};

}  // namespace tavrini::host
