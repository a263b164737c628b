// Launch of the container app.
#include "app/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/UsageReporter.h"
#include "app/ViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace tavrini::app {

// The delegate starts with no window; didFinishLaunchingWithOptions creates one.
AppDelegate::AppDelegate() = default;

const std::string& AppDelegate::className() {
  // The first call registers a factory that makes a fresh AppDelegate, inside a function-local
  // static, so later calls return the same name without registering again.
  static const std::string name = [] {
    std::string n = "AppDelegate";
    ui::RegisterApplicationDelegateClass(n, [] { return std::make_unique<AppDelegate>(); });
    return n;
  }();
  return name;
}

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application&, const ui::LaunchOptions*) {
  auto about = std::make_shared<ViewController>();
  auto navigation = std::make_shared<ui::NavigationController>(about);
  // The window has to be set before the calls below, since window() stays empty until setWindow.
  setWindow(std::make_shared<ui::Window>(ui::Screen::main().bounds()));
  window()->setRootViewController(navigation);
  window()->makeKeyAndVisible();
  // The reporter starts only after the window is visible.
  usageTracker();
  return true;
}

void AppDelegate::usageTracker() {
  UsageReporter::startWithAppkey(UsageReporterAppKey(), kReportPolicy, kChannelId);
}

int TavriniIMEMain(int argc, char** argv) {
  // className() runs the registration before the entry receives the name.
  return ui::ApplicationMain(argc, argv, std::string(), AppDelegate::className());
}

}  // namespace tavrini::app
