// Shared set-up of the app tests: a fresh Documents folder and bundle for each
// test (the bundle holds the app's shipped settings), a phone-sized screen, a
// fresh run loop.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "tests/platform/foundation/TestHelpers.h"
#include "tests/support/TestSupport.h"

namespace tavrini::app::test {

using platformtest::ScopedEnv;

class AppTest : public ::testing::Test {
 protected:
  AppTest()
      : homeEnv_("TAVRINI_HOME", (root.path() / "home").string()),
        bundleEnv_("TAVRINI_BUNDLE", (root.path() / "bundle").string()) {
    std::filesystem::create_directories(root.path() / "bundle");
    std::filesystem::copy_file(TAVRINI_APP_SETTINGS, root.path() / "bundle" / "TavriniIME.plist");
  }
  void SetUp() override {
    platform::RunLoop::main().reset();
    ui::Image::setBundleFolder(root.path() / "bundle");
    ui::Screen::main().setBounds({0, 0, 320, 568});
  }
  void TearDown() override {
    platform::RunLoop::main().reset();
    ui::Image::clearCache();
    ui::Screen::main().setBounds({0, 0, 320, 568});
  }

  std::filesystem::path home() const { return root.path() / "home"; }

  // The lines of the usage log, none when it does not exist.
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    std::ifstream in(home() / "TavriniIME" / "usage.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  tavrini::test::TempDir root;

 private:
  ScopedEnv homeEnv_;
  ScopedEnv bundleEnv_;
};

}  // namespace tavrini::app::test
