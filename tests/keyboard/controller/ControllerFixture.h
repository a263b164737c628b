// The keyboard in the simulated host, on the small dictionaries, driven by
// touches at points through the simulator's commands. Each test starts with
// a fresh Documents folder, fresh defaults and a fresh engine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "tests/keyboard/model/ModelFixture.h"
#include "tools/keyboard/Simulator.h"

namespace controllertest {

using tavrini::keyboard::InputMode;
using tavrini::keyboard::KeyboardType;
using tavrini::keyboard::KeyboardViewController;
using Words = std::vector<std::string>;

class ControllerTest : public modeltest::ModelTest {
 protected:
  void SetUp() override {
    tavrini::platform::RunLoop::main().reset();
    ModelTest::SetUp();
    // The symbol panel's lists ship in the bundle beside the dictionaries.
    std::filesystem::copy_file(std::filesystem::path(TAVRINI_BUILD_BUNDLE) / "EmojisList.plist",
                               Bundle() / "EmojisList.plist");
  }

  void TearDown() override {
    simulator_.reset();
    tavrini::platform::RunLoop::main().reset();
    ModelTest::TearDown();
  }

  // Starts the keyboard; stored settings must be in place before.
  tavrini::tools::Simulator& Start(bool landscape = false) {
    tavrini::tools::Simulator::Options options;
    options.landscape = landscape;
    simulator_ = std::make_unique<tavrini::tools::Simulator>(options);
    return *simulator_;
  }

  // Runs commands, failing the test on an error answer; returns the last answer.
  std::string Run(std::initializer_list<std::string> commands) {
    std::string answer;
    for (const std::string& command : commands) {
      answer = simulator_->run(command);
      EXPECT_NE(answer.rfind("error", 0), 0u) << command << ": " << answer;
    }
    return answer;
  }
  // Taps the keys named by the characters of `keys`, one by one.
  void Type(const std::string& keys) {
    for (char key : keys) Run({std::string("key ") + key});
  }

  KeyboardViewController& Keyboard() { return simulator_->controller(); }
  tavrini::host::Host& Host() { return simulator_->host(); }
  const std::string& Text() { return Host().text(); }
  Words Strip() { return Keyboard().words(); }
  std::string WorkKey(std::int64_t index) { return Keyboard().curKeyLayout->buttons()[index]->Digtal; }
  bool Shown(const tavrini::ui::View& view) { return !view.isHidden() && view.superview() != nullptr; }

  std::unique_ptr<tavrini::tools::Simulator> simulator_;
};

}  // namespace controllertest
