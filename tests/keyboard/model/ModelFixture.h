// The model on small dictionaries, started the way the keyboard starts it: a
// bundle folder with "assets.zip" packed by the dictionary compiler and an
// empty Documents folder, both fresh for each test, with the user defaults
// beside them. Each test ends by releasing the model and the engine.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/SolSingleton.h"
#include "engine/digittrie/DoubleTire.h"
#include "engine/facade/DBTableQuery.h"
#include "engine/pinyin/PinYinManager.h"
#include "keyboard/model/IMEModel.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/engine/facade/EngineFixture.h"
#include "tests/platform/foundation/TestHelpers.h"
#include "tests/support/TestSupport.h"
#include "tools/mkdict/CodeTableWriter.h"
#include "tools/mkdict/Commands.h"

namespace modeltest {

namespace fs = std::filesystem;
using tavrini::keyboard::IMEModel;
// The engine has an InputMethod of its own in the global namespace.
using Method = tavrini::keyboard::InputMethod;
using Words = std::vector<std::string>;

using facadetest::PackAssets;
using facadetest::WriteSmallEnglish;

inline bool Contains(const Words& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::make_unique<platformtest::ScopedEnv>("TAVRINI_HOME", Documents().string());
    bundle_ = std::make_unique<platformtest::ScopedEnv>("TAVRINI_BUNDLE", Bundle().string());
    tavrini::platform::UserDefaults::resetStandard();
    facadetest::WriteSmallDictionaries(dir_.path() / "source");
    ASSERT_FALSE(HasFatalFailure());
    WriteSmallEnglish(dir_.path() / "source");
    ASSERT_FALSE(HasFatalFailure());
    PackAssets(dir_.path() / "source", Bundle() / "assets.zip");
  }

  void TearDown() override {
    Restart(false);
    tavrini::platform::UserDefaults::resetStandard();
  }

  // The shared model, started on first use; the digit trie's diagnostics are
  // silenced so that test logs stay readable.
  static IMEModel& Model() {
    IMEModel& model = IMEModel::sharedInstance();
    if (CPinYinManager* manager = SolSingleton<CPinYinManager>::Peek()) {
      if (DoubleTire* trie = manager->GetDoubleTire()) trie->SetDiagnosticStream(nullptr);
    }
    return model;
  }

  // Ends the model and the engine as the end of a process does; with `start`,
  // starts a new one at once.
  static void Restart(bool start = true) {
    IMEModel::releaseSharedInstance();
    SolSingleton<CDBTableQuery>::Release();
    if (start) Model();
  }

  // Starts a model afresh and returns what it wrote on standard error.
  static std::string StartCapturingErrors() {
    testing::internal::CaptureStderr();
    Restart();
    return testing::internal::GetCapturedStderr();
  }

  // A model on the nine-key pad with `digits` typed key by key.
  static IMEModel& TypeDigits(const std::string& digits) {
    IMEModel& model = Model();
    model.setInputMethod(Method::PY_9G);
    for (char digit : digits) model.t9TypeDigit(std::string(1, digit));
    return model;
  }

  // A model on the letter keyboard with `letters` typed, queried.
  static Words TypeLetters(const std::string& letters, Method method = Method::PY_26) {
    IMEModel& model = Model();
    model.setInputMethod(method);
    model.reset26();
    model.abcCode = letters;
    return model.getABCWords();
  }

  fs::path Documents() const { return dir_.path() / "Documents"; }
  fs::path Bundle() const { return dir_.path() / "bundle"; }
  fs::path DictFolder() const { return Documents() / "assets" / "dict"; }
  fs::path UserDatabase() const { return Documents() / "assets" / "user" / "MB" / "UserData.db"; }

  tavrini::test::TempDir dir_;
  std::unique_ptr<platformtest::ScopedEnv> home_;
  std::unique_ptr<platformtest::ScopedEnv> bundle_;
};

}  // namespace modeltest
