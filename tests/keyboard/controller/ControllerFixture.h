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
    // The symbol panel's lists and the keyboard's settings ship in the
    // bundle beside the dictionaries.
    for (const char* shipped : {"EmojisList.plist", "TavriniKeyboard.plist"}) {
      std::filesystem::copy_file(std::filesystem::path(TAVRINI_BUILD_BUNDLE) / shipped, Bundle() / shipped);
    }
  }

  void TearDown() override {
    simulator_.reset();
    tavrini::platform::RunLoop::main().reset();
    ModelTest::TearDown();
  }

  // Lists wider than the strip and longer than a page of the grid, in place
  // of the small pinyin dictionaries: 我 with fifteen more characters read
  // "wo", 29 read "xiang", and 我想. Call before Start().
  void UseWideLists() {
    std::vector<CharReading> readings = facadetest::kReadings;
    std::int64_t count = 1000;
    for (const char* character :
         {"我", "握", "卧", "窝", "沃", "蜗", "涡", "斡", "挝", "幄", "渥", "肟", "龌", "倭", "莴", "喔"}) {
      readings.push_back({character, "wo", count--});
    }
    for (const char* character :
         {"想", "向", "像", "相", "香", "项", "乡", "响", "象", "箱", "祥", "详", "享", "湘", "翔",
          "厢", "巷", "橡", "镶", "襄", "降", "饷", "骧", "缃", "芗", "庠", "葙", "蟓", "鲞"}) {
      readings.push_back({character, "xiang", count--});
    }
    std::vector<PhraseEntry> phrases = facadetest::kPhrases;
    phrases.push_back({"我想", "wo xiang", 1000});
    const PinyinDictFiles pinyin = BuildPinyinDicts(readings, phrases);
    const std::filesystem::path source = dir_.path() / "source";
    tavrini::test::WriteFile(source / "py.s.dat", pinyin.charTable);
    tavrini::test::WriteFile(source / "py.s.idx", pinyin.singleTree);
    tavrini::test::WriteFile(source / "py.u.v1.idx", pinyin.phraseTree);
    modeltest::PackAssets(source, Bundle() / "assets.zip");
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
