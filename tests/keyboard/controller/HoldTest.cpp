// Holds: backspace repeats on the clock (at 0, 0.15, 0.20, 0.25 s after the
// hold is recognised) until released or the keyboard goes, and a timer tick
// is one such step; digit and letter keys type their long-press character;
// the key tip shows for 0.3 s after a tap and for as long as a key is held.
#include "keyboard/model/Settings.h"
#include "tests/keyboard/controller/ControllerFixture.h"

namespace {

using namespace controllertest;
using tavrini::keyboard::Settings;

// The time a press takes to become a hold.
constexpr double kRecognise = 0.5;

std::string TipLine(tavrini::tools::Simulator& simulator) {
  const std::string state = simulator.run("state");
  const auto begin = state.find("\ntip\t") + 5;
  return state.substr(begin, state.find('\n', begin) - begin);
}

TEST_F(ControllerTest, HeldBackspaceRepeatsOnTheClockUntilReleased) {
  Start();
  Host().setText("0123456789");
  tavrini::platform::RunLoop& loop = tavrini::platform::RunLoop::main();
  Run({"press ⌫"});
  loop.advance(kRecognise - 0.001);
  EXPECT_EQ(Text(), "0123456789");
  const struct {
    double wait;
    const char* text;
  } timeline[] = {
      {0.002, "012345678"},  // recognised: the first deletion
      {0.147, "012345678"},  // nothing more before 0.15 s
      {0.002, "01234567"},   // 0.15 s
      {0.05, "0123456"},     // 0.20 s
      {0.05, "012345"},      // 0.25 s
  };
  for (const auto& step : timeline) {
    loop.advance(step.wait);
    EXPECT_EQ(Text(), step.text) << "at " << loop.now();
  }
  Run({"release"});
  loop.advance(1);
  EXPECT_EQ(Text(), "012345");

  // Disappearing stops it as well.
  Run({"press ⌫"});
  loop.advance(kRecognise + 0.16);
  EXPECT_EQ(Text(), "0123");
  Host().disappear();
  loop.advance(1);
  EXPECT_EQ(Text(), "0123");
  EXPECT_EQ(Keyboard().backspaceRepeatTimer, nullptr);
}

TEST_F(ControllerTest, HeldBackspaceTakesBackTheCompositionFirst) {
  Start();
  Host().setText("ab");
  Type("64");
  Run({"hold ⌫ 0.72"});  // steps at 0.5, 0.65, 0.70
  EXPECT_EQ(Keyboard().ime().t9Code, "");
  EXPECT_EQ(Strip(), (Words{"⌨", "☸"}));
  EXPECT_EQ(Text(), "a");
}

TEST_F(ControllerTest, ATimerTickIsOneStepOfAHeldBackspace) {
  Start();
  Host().setText("ab");
  tavrini::keyboard::Timer unscheduled;
  Keyboard().handleDeleteButtonTimerTick(&unscheduled);
  EXPECT_EQ(Text(), "a");
  Type("64");
  Keyboard().handleDeleteButtonTimerTick(nullptr);
  EXPECT_EQ(Keyboard().ime().t9Code, "6");
  EXPECT_EQ(Text(), "a");
}

TEST_F(ControllerTest, HeldDigitsAndLettersTypeTheirLongPressCharacter) {
  Start();
  Run({"press 5"});
  tavrini::platform::RunLoop::main().advance(0.6);
  EXPECT_EQ(TipLine(*simulator_), "5");
  Run({"release"});
  EXPECT_EQ(Text(), "5");
  EXPECT_EQ(Keyboard().ime().t9Code, "") << "a hold is not a digit of the composition";

  Settings::sharedInstance().storeKeyboardType(1);
  Settings::sharedInstance().storeInputMode(1);
  Run({"restart", "hold q 0.6", "hold l 0.6"});
  EXPECT_EQ(Text(), "51?");
  EXPECT_EQ(Keyboard().ime().abcCode, "");
}

TEST_F(ControllerTest, HeldPunctuationKeyTypesOnlyTheComma) {
  Settings::sharedInstance().storeKeyboardType(1);
  Settings::sharedInstance().storeInputMode(0);
  Start();
  // English: the key reads "符" and a hold opens the symbol panel, as a tap does.
  Run({"hold #32 0.6"});
  EXPECT_EQ(Text(), "");
  EXPECT_NE(Run({"state"}).find("panel\tsymbols\n"), std::string::npos);

  Settings::sharedInstance().storeInputMode(1);
  Run({"restart", "hold #32 0.6"});
  EXPECT_EQ(Text(), "，");
  // Composing, the key is blank: a hold does what a tap does.
  Run({"key n", "key #32"});
  const std::string tapped = Text().substr(std::string("，").size());
  ASSERT_FALSE(tapped.empty());
  Run({"key n", "hold #32 0.6"});
  EXPECT_EQ(Text(), "，" + tapped + tapped);
}

TEST_F(ControllerTest, TapTipShowsForThreeTenthsOfASecond) {
  Settings::sharedInstance().storeKeyboardType(1);
  Start();
  tavrini::platform::RunLoop& loop = tavrini::platform::RunLoop::main();
  Run({"key w"});
  EXPECT_EQ(TipLine(*simulator_), "w");
  const tavrini::ui::Rect key = Keyboard().key26Layout()->buttons()[1]->frame();
  EXPECT_EQ(Keyboard().viewTipButton->frame().width(), 2 * key.width());
  loop.advance(0.2);
  Run({"key e"});  // a new tap restarts the time
  loop.advance(0.2);
  EXPECT_EQ(TipLine(*simulator_), "e");
  loop.advance(0.11);
  EXPECT_EQ(TipLine(*simulator_), "");
  EXPECT_EQ(Keyboard().viewTipButton, nullptr);
}

TEST_F(ControllerTest, AHoldReleasedAfterItsBubbleWasDiscardedStillTypes) {
  Settings::sharedInstance().storeKeyboardType(1);
  Start();
  auto center = [&](int index) {
    auto key = Keyboard().key26Layout()->buttons()[index];
    return key->convertPointToView(key->bounds().center(), nullptr);
  };
  tavrini::platform::RunLoop& loop = tavrini::platform::RunLoop::main();
  Host().press(center(0), 0);  // q, held
  loop.advance(0.6);
  Host().press(center(2), 1);  // a tap on e with a second finger
  Host().release(center(2), 1);
  loop.advance(0.31);  // the tap's timer discards the bubble
  EXPECT_EQ(Keyboard().viewTipButton, nullptr);
  Host().release(center(0), 0);
  EXPECT_EQ(Text(), "e1");
}

TEST_F(ControllerTest, TheTipComesBackAfterTheKeyboardWasAway) {
  Settings::sharedInstance().storeKeyboardType(1);
  Start();
  // A hold leaves the bubble hidden for the next tip; going away takes it
  // off the view with the other hidden views.
  Run({"hold q 0.6", "hide", "show", "key w"});
  EXPECT_EQ(TipLine(*simulator_), "w");
  ASSERT_NE(Keyboard().viewTipButton, nullptr);
  EXPECT_EQ(Keyboard().view()->subviews().back(), Keyboard().viewTipButton) << "over the keys";
  Run({"wait 0.31", "hide", "show", "key e"});
  EXPECT_EQ(TipLine(*simulator_), "e");
}

TEST_F(ControllerTest, DisappearingStopsTheTipTimer) {
  Settings::sharedInstance().storeKeyboardType(1);
  Start();
  Run({"key w"});
  ASSERT_NE(Keyboard().tipTimer, nullptr);
  Host().disappear();
  EXPECT_EQ(Keyboard().tipTimer, nullptr);
  Host().appear();
  Run({"key e", "wait 0.31"});
  EXPECT_EQ(TipLine(*simulator_), "");
}

}  // namespace
