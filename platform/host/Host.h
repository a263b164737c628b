// The simulated host application: it creates the keyboard's view controller,
// drives its lifecycle (load, appear, layout, rotation, disappear), owns the
// text the keyboard types into, records the keyboard's requests, supplies
// contact names as its supplementary lexicon, and delivers touches at points
// through hit testing, as a finger would.
//
// The keyboard's view sits at the window's origin. Its width follows the
// orientation (320 points in portrait, 480 in landscape); its height is the
// constant of its active height constraint (the latest activated when
// several are), and the size loadView gave it while none is active.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/host/InputViewController.h"
#include "platform/host/TextDocumentProxy.h"
#include "platform/ui/Window.h"

namespace tavrini::host {

enum class HostRequest { NextKeyboard, Dismiss, SupplementaryLexicon };
const char* HostRequestName(HostRequest request);

class Host : public InputHost {
 public:
  using Factory = std::function<std::unique_ptr<InputViewController>()>;

  static constexpr double kPortraitWidth = 320;
  static constexpr double kLandscapeWidth = 480;

  explicit Host(Factory factory, InterfaceOrientation orientation = InterfaceOrientation::Portrait);
  ~Host() override;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Creates the controller, loads its view and shows it. Does nothing while
  // a controller exists.
  void start();
  // Hides the keyboard and destroys the controller, as the system does when
  // it ends the keyboard's process.
  void stop();
  // stop() then start(): a new keyboard on the same text and defaults.
  void restart();

  // The keyboard is about to show / has gone; each does nothing when the
  // keyboard is already in that state.
  void appear();
  void disappear();
  bool isVisible() const { return visible_; }

  // The system's rotation: while the keyboard is visible, the notice to the
  // controller, then the new size and a layout pass; a hidden keyboard gets
  // no notice and finds the new orientation when it appears.
  void rotate(InterfaceOrientation orientation, double duration = 0.3);

  // The layout pass: constraints, the view's size, the controller's layout
  // calls and the views' own layout.
  void layout();
  // Runs what is due on the main run loop now (lexicon answers, async blocks).
  void runPending();

  // Touches, in the keyboard view's coordinates.
  void tap(ui::Point point);
  void press(ui::Point point, int touchId = 0);
  void move(ui::Point point, int touchId = 0);
  void release(ui::Point point, int touchId = 0);
  void release(int touchId = 0);
  // Where a touch would go, or null.
  ui::View* viewAt(ui::Point point);

  InputViewController* controller() const { return controller_.get(); }
  ui::Window& window() { return *window_; }
  ui::View* keyboardView() const;

  const std::string& text() const { return text_.text(); }
  void setText(std::string text) { text_.setText(std::move(text)); }
  // The requests the keyboard made, oldest first; only the latest
  // kKeptRequests are kept, so a long session's record stays small.
  static constexpr std::size_t kKeptRequests = 64;
  const std::vector<HostRequest>& requests() const { return requests_; }
  void clearRequests() { requests_.clear(); }
  // The contact names the next lexicon request answers with.
  void setContacts(std::vector<std::string> names) { contacts_ = std::move(names); }
  const std::vector<std::string>& contacts() const { return contacts_; }
  // The height the layout pass gave the keyboard.
  double keyboardHeight() const;

  // InputHost.
  TextDocumentProxy& textDocumentProxy() override { return text_; }
  InterfaceOrientation interfaceOrientation() const override { return orientation_; }
  void advanceToNextInputMode() override;
  void dismissKeyboard() override;
  void requestSupplementaryLexicon(std::function<void(const Lexicon&)> completion) override;

 private:
  double widthForOrientation() const;
  void record(HostRequest request);

  Factory factory_;
  InterfaceOrientation orientation_;
  std::unique_ptr<ui::Window> window_;
  std::unique_ptr<InputViewController> controller_;
  TextBuffer text_;
  std::vector<HostRequest> requests_;
  std::vector<std::string> contacts_;
  bool visible_ = false;
  // Bumped when a controller goes, so that its pending lexicon answer is
  // dropped instead of reaching a destroyed controller.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
  ui::Point lastTouch_;
};

}  // namespace tavrini::host
