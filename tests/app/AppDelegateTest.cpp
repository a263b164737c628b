// Launch of the container app: the window, the navigation controller around
// the About screen, and the usage reporter started once, after the window is
// shown, with the key from the settings.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppDelegate.h"
#include "app/UsageReporter.h"
#include "app/ViewController.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/AppFixture.h"

namespace tavrini::app::test {
namespace {

// The reporter key that the bundle's TavriniIME.plist is expected to carry, matched against the
// reporter's log line.
constexpr const char* kShippedKey = "b3a8e0714c2f96d5e17a0c4b";

// Notes how the window stood when the reporter was started.
class WatchedDelegate : public AppDelegate {
 public:
  // Counts each start and records whether, at that moment, the window is key and not hidden and
  // the root controller's view is loaded. It then runs the real reporter so the log line is still
  // written.
  void usageTracker() override {
    ++starts;
    windowShownAtStart = window() && window()->isKeyWindow() && !window()->isHidden() &&
                         window()->rootViewController() && window()->rootViewController()->isViewLoaded();
    AppDelegate::usageTracker();
  }
  int starts = 0;
  bool windowShownAtStart = false;
};

using AppLaunch = AppTest;

// Each pass uses a new delegate and application. The log is not cleared between passes, so after
// the nth launch it has n lines and only the newest is checked.
TEST_F(AppLaunch, LaunchOptionsChangeNothing) {
  const ui::LaunchOptions url{{"url", "tavrini://about"}};
  const ui::LaunchOptions notification{{"notification", "{\"alert\":\"hi\"}"}};
  const ui::LaunchOptions* cases[] = {nullptr, &url, &notification};
  ui::Screen::main().setBounds({0, 0, 375, 667});
  int launches = 0;
  for (const ui::LaunchOptions* options : cases) {
    SCOPED_TRACE(++launches);
    auto owned = std::make_unique<WatchedDelegate>();
    WatchedDelegate& delegate = *owned;
    ui::Application application(std::move(owned));
    EXPECT_TRUE(delegate.didFinishLaunchingWithOptions(application, options));

    ASSERT_TRUE(delegate.window());
    ui::Window& window = *delegate.window();
    // The window takes the bounds that were set on the main screen.
    EXPECT_EQ(window.frame(), (ui::Rect{0, 0, 375, 667}));
    EXPECT_TRUE(window.isKeyWindow());
    auto* navigation = dynamic_cast<ui::NavigationController*>(window.rootViewController());
    ASSERT_NE(navigation, nullptr);
    ASSERT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_NE(dynamic_cast<ViewController*>(navigation->topViewController()), nullptr);
    EXPECT_EQ(navigation->navigationBar().title(), "关于");

    EXPECT_EQ(delegate.starts, 1);
    EXPECT_TRUE(delegate.windowShownAtStart);
    auto lines = logLines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(launches));
    EXPECT_NE(lines.back().find(std::string("\tstart\tkey=") + kShippedKey + "\tpolicy=0\tchannel=tr"),
              std::string::npos)
        << lines.back();
  }
}

// The runner stands in for the run loop and returns 0. It checks that the application is already
// active with a key window when it is called.
TEST_F(AppLaunch, TheProgramEntryLaunchesTheNamedDelegateOnce) {
  int runs = 0;
  ui::SetApplicationRunner([&](ui::Application& application) {
    ++runs;
    auto* delegate = dynamic_cast<AppDelegate*>(application.delegate());
    EXPECT_NE(delegate, nullptr);
    EXPECT_EQ(application.state(), ui::ApplicationState::Active);
    EXPECT_TRUE(delegate && delegate->window() && delegate->window()->isKeyWindow());
    return 0;
  });
  char name[] = "tavrini-app";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(TavriniIMEMain(1, argv), 0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(logLines().size(), 1u);
  // An unknown delegate name or a different principal class makes ApplicationMain return 1 without
  // calling the runner, so the count of runs stays 1.
  EXPECT_EQ(ui::ApplicationMain(1, argv, "", "NoSuchDelegate"), 1);
  EXPECT_EQ(ui::ApplicationMain(1, argv, "OtherApplication", AppDelegate::className()), 1);
  EXPECT_EQ(runs, 1);
  // Restores the default runner for later tests.
  ui::SetApplicationRunner(nullptr);
}

TEST_F(AppLaunch, BackgroundAndForegroundLeaveTheScreenAndStorageAlone) {
  auto owned = std::make_unique<AppDelegate>();
  AppDelegate& delegate = *owned;
  ui::Application application(std::move(owned));
  ASSERT_TRUE(application.launch());
  ui::Window& window = *delegate.window();
  auto shown = window.subviews();
  // Counts every entry under the fixture root so that any file made by the state changes would
  // show.
  auto filesBefore = std::distance(std::filesystem::recursive_directory_iterator(root.path()), {});

  application.enterBackground();
  EXPECT_EQ(application.state(), ui::ApplicationState::Background);
  application.enterForeground();
  EXPECT_EQ(application.state(), ui::ApplicationState::Active);
  application.terminate();

  EXPECT_EQ(window.subviews(), shown);
  EXPECT_EQ(delegate.window().get(), &window);
  EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(root.path()), {}), filesBefore);
  // Only the launch's start line is in the log; background, foreground and terminate add no line.
  EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(AppLaunch, TheKeyComesFromTheSettings) {
  struct Case {
    const char* name;
    std::optional<std::string> own;  // the app data folder's Settings.plist
    bool shipped;                    // the bundle's TavriniIME.plist
    std::string expected;
  };
  const Case cases[] = {
      {"shipped", std::nullopt, true, kShippedKey},
      {"own overrides", "0123456789abcdef01234567", true, "0123456789abcdef01234567"},
      {"own only", "fedcba", false, "fedcba"},
      {"empty own falls back", "", true, kShippedKey},
      {"none", std::nullopt, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the home folder drops the previous case's own Settings.plist.
    std::filesystem::remove_all(home());
    const auto shipped = root.path() / "bundle" / "TavriniIME.plist";
    if (!c.shipped) std::filesystem::remove(shipped);
    if (c.own) {
      std::filesystem::create_directories(AppDataFolder());
      std::string error;
      platform::PlistValue settings(platform::PlistValue::Dictionary{{"UsageReporterAppKey", *c.own}});
      ASSERT_TRUE(platform::WritePropertyList(AppDataFolder() / "Settings.plist", settings,
                                              platform::PlistFormat::Xml, error))
          << error;
    }
    // Calls the reporter start directly on a delegate that was never launched, so only the key
    // lookup is tested.
    AppDelegate().usageTracker();
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\tkey=" + c.expected + "\tpolicy=0\t"), std::string::npos) << lines[0];
    // Puts the shipped plist back from the build's copy for the next case and for later tests.
    if (!c.shipped) std::filesystem::copy_file(TAVRINI_APP_SETTINGS, shipped);
  }
}

TEST_F(AppLaunch, TheReporterKeepsEachStartOnOneLineAndSurvivesAnUnwritableLog) {
  // Newlines, tabs and carriage returns in the key and channel come out as single spaces, which
  // keeps the start on one tab-separated line. The negative policy is logged unchanged.
  UsageReporter::startWithAppkey("key\nwith\tbreaks", -3, "t\rr");
  auto lines = logLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\tstart\tkey=key with breaks\tpolicy=-3\tchannel=t r"), std::string::npos);

  // A folder where the log should be: the start is lost, the caller goes on.
  std::filesystem::remove(UsageReporter::logFile());
  // A folder in place of the log file makes the write fail. The call must still return, and the
  // folder must be left as it is.
  std::filesystem::create_directories(UsageReporter::logFile());
  UsageReporter::startWithAppkey(kShippedKey, 0, "tr");
  EXPECT_TRUE(std::filesystem::is_directory(UsageReporter::logFile()));
}

}  // namespace
}  // namespace tavrini::app::test
