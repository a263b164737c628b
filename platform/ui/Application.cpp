// Application states, the delegate registry and the program entry.
#include "platform/ui/Application.h"

#include <iostream>

#include "platform/foundation/RunLoop.h"

namespace tavrini::ui {

namespace {

// Each constructor sets this, and it is cleared only by the destructor of the application it
// points at.
Application* g_shared = nullptr;

std::map<std::string, ApplicationDelegateFactory>& delegateClasses() {
  static std::map<std::string, ApplicationDelegateFactory> classes;
  return classes;
}

// This stays an empty function until SetApplicationRunner installs one; ApplicationMain tests it
// as a bool.
ApplicationRunner& runner() {
  static ApplicationRunner run;
  return run;
}

}  // namespace

Application::Application(std::unique_ptr<ApplicationDelegate> delegate) : delegate_(std::move(delegate)) {
  g_shared = this;
}

Application::~Application() {
  if (g_shared == this) g_shared = nullptr;
}

Application* Application::shared() {
  return g_shared;
}

bool Application::launch(const LaunchOptions* options) {
  state_ = ApplicationState::Inactive;
  // The state is Inactive while the delegate's launch method runs. It becomes Active whatever the
  // delegate answers, and that answer is only passed back.
  bool launched = delegate_ ? delegate_->didFinishLaunchingWithOptions(*this, options) : true;
  state_ = ApplicationState::Active;
  if (delegate_) delegate_->applicationDidBecomeActive(*this);
  return launched;
}

void Application::enterBackground() {
  // Only an Active application moves: Active, then Inactive (will resign), then Background (did
  // enter). A repeated call, or one before launch, does nothing.
  if (state_ != ApplicationState::Active) return;
  state_ = ApplicationState::Inactive;
  if (delegate_) delegate_->applicationWillResignActive(*this);
  state_ = ApplicationState::Background;
  if (delegate_) delegate_->applicationDidEnterBackground(*this);
}

void Application::enterForeground() {
  // Only a Background application returns: Inactive (will enter foreground), then Active (did
  // become active).
  if (state_ != ApplicationState::Background) return;
  state_ = ApplicationState::Inactive;
  if (delegate_) delegate_->applicationWillEnterForeground(*this);
  state_ = ApplicationState::Active;
  if (delegate_) delegate_->applicationDidBecomeActive(*this);
}

void Application::terminate() {
  // This works from any running state, including Background, and tells the delegate only once.
  if (state_ == ApplicationState::NotRunning) return;
  if (delegate_) delegate_->applicationWillTerminate(*this);
  state_ = ApplicationState::NotRunning;
}

void RegisterApplicationDelegateClass(const std::string& name, ApplicationDelegateFactory factory) {
  // Registering a name again replaces the earlier factory.
  delegateClasses()[name] = std::move(factory);
}

void SetApplicationRunner(ApplicationRunner run) {
  runner() = std::move(run);
}

int ApplicationMain(int, char**, const std::string& principalClassName,
                    const std::string& delegateClassName) {
  if (!principalClassName.empty()) {
    std::cerr << "unknown application class: " << principalClassName << "\n";
    return 1;
  }
  auto found = delegateClasses().find(delegateClassName);
  // A name registered with an empty factory is treated as unknown.
  if (found == delegateClasses().end() || !found->second) {
    std::cerr << "unknown application delegate class: " << delegateClassName << "\n";
    return 1;
  }
  // The application lives in this frame, so shared() names it only until ApplicationMain returns.
  Application application(found->second());
  // The delegate's launch answer is ignored; the program runs either way.
  application.launch();
  int status = 0;
  if (runner()) {
    status = runner()(application);
  } else {
    // Without a runner the exit status stays 0.
    platform::RunLoop::main().runUntilIdle();
  }
  // If the runner already terminated the application, the state guard in terminate makes this a
  // no-op.
  application.terminate();
  return status;
}

}  // namespace tavrini::ui
