// Shared set-up of the panel tests: the view-layer fixture, a user-defaults
// home of the test's own, key sounds read from the stored settings, and a
// recorder of what the panels report to the controller.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/model/Settings.h"
#include "keyboard/views/KeyboardBase.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/SystemSound.h"
#include "tests/platform/ui/UiFixture.h"

namespace tavrini::keyboard::test {

// An environment variable set for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

struct Recorder : KeyboardBaseDelegate {
  struct Event {
    ui::View* sender;
    KeyboardType type;
    ControlType cType;
  };
  void KeyButtonClicked(ui::View* sender, KeyboardType type, ControlType cType) override {
    clicks.push_back({sender, type, cType});
  }
  void handleLongPressForGestureRecognizer(ui::GestureRecognizer* r, KeyboardType type,
                                           ControlType cType) override {
    presses.push_back({r->view(), type, cType});
  }
  std::vector<Event> clicks;
  std::vector<Event> presses;
};

class PanelTest : public ui::test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    platform::UserDefaults::resetStandard();
    ui::SystemSound::clearPlayed();
    KeyboardBase::setKeySoundStateSource([] { return Settings::sharedInstance().currentKeySoundState(); });
  }
  void TearDown() override {
    KeyboardBase::setKeySoundStateSource(nullptr);
    ui::SystemSound::clearPlayed();
    platform::UserDefaults::resetStandard();
    UiTest::TearDown();
  }

  tavrini::test::TempDir home_;
  ScopedEnv homeEnv_{"TAVRINI_HOME", (home_.path() / "home").string()};
  Recorder recorder;
};

}  // namespace tavrini::keyboard::test
