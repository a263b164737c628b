// The application object, its delegate and the program entry.
//
// ApplicationMain makes the application and its delegate (named by class,
// as the entry is given names), launches it, then hands it to the runner
// that a front end installed: the desktop window's main loop, a headless
// render. Without a runner the main run loop runs until it is idle. The
// application reports the life of the program to its delegate: launched,
// becoming active, resigning, going to the background and back,
// terminating.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

namespace tavrini::ui {

class Application;

// What the program was opened for (a URL, a notification); empty for a plain start.
using LaunchOptions = std::map<std::string, std::string>;

class ApplicationDelegate : public Responder {
 public:
  // `options` is null for a plain start. True when the launch succeeded.
  virtual bool didFinishLaunchingWithOptions(Application&, const LaunchOptions*) { return true; }
  virtual void applicationWillResignActive(Application&) {}
  virtual void applicationDidEnterBackground(Application&) {}
  virtual void applicationWillEnterForeground(Application&) {}
  virtual void applicationDidBecomeActive(Application&) {}
  virtual void applicationWillTerminate(Application&) {}
};

enum class ApplicationState { NotRunning, Active, Inactive, Background };

class Application : public Responder {
 public:
  explicit Application(std::unique_ptr<ApplicationDelegate> delegate);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The application ApplicationMain made (or the one made last), or nullptr.
  static Application* shared();

  ApplicationDelegate* delegate() const { return delegate_.get(); }
  ApplicationState state() const { return state_; }
  Window* keyWindow() const { return Window::keyWindow(); }

  // Tells the delegate the launch finished, then that the application is
  // active. Returns the delegate's answer.
  bool launch(const LaunchOptions* options = nullptr);
  // The moves between states a front end reports; each tells the delegate.
  void enterBackground();  // resign active, then background
  void enterForeground();  // foreground, then active
  void terminate();

  Responder* nextResponder() const override { return delegate_.get(); }

 private:
  std::unique_ptr<ApplicationDelegate> delegate_;
  ApplicationState state_ = ApplicationState::NotRunning;
};

using ApplicationDelegateFactory = std::function<std::unique_ptr<ApplicationDelegate>()>;
// Makes a delegate class known to ApplicationMain under `name`.
void RegisterApplicationDelegateClass(const std::string& name, ApplicationDelegateFactory factory);

// Runs a launched application until the program should end; returns the
// program's exit status.
using ApplicationRunner = std::function<int(Application&)>;
void SetApplicationRunner(ApplicationRunner runner);

// The program entry. `principalClassName` must be empty (the standard
// application class); `delegateClassName` names a registered delegate.
// An unknown name prints a line on standard error and gives 1.
int ApplicationMain(int argc, char** argv, const std::string& principalClassName,
                    const std::string& delegateClassName);

}  // namespace tavrini::ui
