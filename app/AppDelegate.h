// The container app's delegate: at launch it puts the About screen inside a
// navigation controller into a window as large as the screen, shows the
// window, and only then starts the usage reporter, once. The other moments
// of the app's life change nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Application.h"

namespace tavrini::app {

class AppDelegate : public ui::ApplicationDelegate {
 public:
  static constexpr std::int32_t kReportPolicy = 0;
  static constexpr const char* kChannelId = "tr";

  AppDelegate();

  // The name the application entry knows this class by; registers it.
  static const std::string& className();

  const std::shared_ptr<ui::Window>& window() const { return window_; }
  void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }

  // Starts the usage reporter with the app key from the settings.
  virtual void usageTracker();

  bool didFinishLaunchingWithOptions(ui::Application& application, const ui::LaunchOptions* options) override;
  void applicationWillResignActive(ui::Application&) override {}
  void applicationDidEnterBackground(ui::Application&) override {}
  void applicationWillEnterForeground(ui::Application&) override {}
  void applicationDidBecomeActive(ui::Application&) override {}
  void applicationWillTerminate(ui::Application&) override {}

 private:
  std::shared_ptr<ui::Window> window_;
};

// The app's program entry: hands the arguments to the application entry
// with this app's delegate.
int TavriniIMEMain(int argc, char** argv);

}  // namespace tavrini::app
