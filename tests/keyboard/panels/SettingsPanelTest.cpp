// The settings panel: what it shows for the stored settings, what a tap
// stores and sends to the engine, and the key click following the setting.
#include <vector>

#include "keyboard/panels/SettingView.h"
#include "keyboard/views/TrKeyButton.h"
#include "platform/ui/Window.h"
#include "tests/keyboard/panels/PanelsFixture.h"

namespace tavrini::keyboard {
namespace {

using ui::Rect;

// Writes the four 50-by-75 button images and captures every character set the panel sends.
// TearDown unhooks the receiver before the fixture is destroyed, since the receiver holds this.
class SettingsPanelTest : public test::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    for (const char* name : {"jian_nomal", "fan_nomal", "voice_on", "voice_off"})
      writeImage(std::string(name) + ".png", 50, 75, ui::Color::gray());
    SettingView::setCharacterSetReceiver([this](long set) { sent.push_back(set); });
  }
  void TearDown() override {
    SettingView::setCharacterSetReceiver(nullptr);
    PanelTest::TearDown();
  }
  std::string image(ui::Button& button) { return button.imageForState(ui::ControlStateNormal)->name(); }
  std::vector<long> sent;
};

TEST_F(SettingsPanelTest, CharacterSetButtonShowsTheStoredSetAndEachTapStoresAndSendsTheOther) {
  struct Case {
    std::optional<long> stored;
    std::string firstImage;
    int firstTag;
    long afterOneTap;
  };
  // Nothing stored, 0 and 1 all show jian_nomal with tag 1, and a tap moves to 2. Any other stored
  // value, such as 2 or 7, shows fan_nomal with tag 2, and a tap moves to 1.
  const Case cases[] = {{std::nullopt, "jian_nomal.png", 1, 2},
                        {0, "jian_nomal.png", 1, 2},
                        {1, "jian_nomal.png", 1, 2},
                        {2, "fan_nomal.png", 2, 1},
                        {7, "fan_nomal.png", 2, 1}};
  for (const Case& c : cases) {
    // Settings is a shared instance, so defaults and the home folder are wiped to start each case
    // with nothing stored.
    platform::UserDefaults::resetStandard();
    std::filesystem::remove_all(home_.path());
    if (c.stored) Settings::sharedInstance().storeCharacterSet(*c.stored);
    sent.clear();
    auto panel = std::make_shared<SettingView>(Rect(0, 36, 320, 150));
    ui::Button& button = panel->characterSetButton();
    EXPECT_EQ(image(button), c.firstImage);
    EXPECT_EQ(button.tag(), c.firstTag);
    // The button keeps a fixed frame whatever the panel's width.
    EXPECT_EQ(button.frame(), Rect(42, 37, 50, 75));

    panel->jfButtonPress(button);
    EXPECT_EQ(Settings::sharedInstance().currentCharacterSet(), c.afterOneTap);
    panel->jfButtonPress(button);
    EXPECT_EQ(image(button), c.firstImage);
    EXPECT_EQ(button.tag(), c.firstTag);
    // The value a second tap must switch back to: the other one of 1 and 2.
    long back = c.afterOneTap == 2 ? 1 : 2;
    // Each tap both stores and sends exactly once, in order.
    EXPECT_EQ(sent, (std::vector<long>{c.afterOneTap, back}));
    EXPECT_EQ(Settings::sharedInstance().currentCharacterSet(), back);
  }
}

TEST_F(SettingsPanelTest, SoundSwitchStoresTheStateAndTheNextKeyPressFollowsIt) {
  auto window = std::make_shared<ui::Window>(Rect(0, 0, 320, 251));
  auto panel = std::make_shared<SettingView>(Rect(0, 36, 320, 150));
  window->addSubview(panel);
  ui::Button& sound = panel->keySoundButton();
  // Nothing stored means off: voice_off with tag 0.
  EXPECT_EQ(image(sound), "voice_off.png");
  EXPECT_EQ(sound.tag(), 0);

  auto layout = std::make_shared<KeyboardBase>(Rect(0, 0, 320, 216));
  auto key = std::make_shared<TrKeyButton>(Rect(0, 0, 30, 40), 0, std::vector<std::string>{"1", ""},
                                           KeyboardType::Number);
  // The click is played on the low-priority queue, so the queue is drained before counting played
  // sounds. The count is cumulative across calls.
  auto press = [&] {
    layout->KeyButtonClicked(key.get(), KeyboardType::Number, ControlType::Button);
    platform::GlobalQueue::lowPriority().runAll();
    return ui::SystemSound::played().size();
  };
  // With the sound off, a key press plays nothing.
  EXPECT_EQ(press(), 0u);

  // Centre of the sound button: x 137 plus half its 50 width, and y from the panel's 36 plus the
  // button's 37, plus 37 into its 75 height.
  window->tap({137 + 25, 36 + 37 + 37});
  EXPECT_EQ(image(sound), "voice_on.png");
  EXPECT_TRUE(Settings::sharedInstance().currentKeySoundState());
  EXPECT_EQ(press(), 1u);
  EXPECT_EQ(ui::SystemSound::played().back(), ui::SystemSound::kKeyboardClick);

  window->tap({137 + 25, 36 + 37 + 37});
  EXPECT_EQ(sound.tag(), 0);
  EXPECT_FALSE(Settings::sharedInstance().currentKeySoundState());
  // Turned off again, the count stays at 1: no new click.
  EXPECT_EQ(press(), 1u);

  // A panel opened afterwards shows the stored value.
  Settings::sharedInstance().storeKeySoundState(true);
  // A new panel reads the stored state when it is built.
  SettingView reopened(Rect(0, 36, 320, 150));
  EXPECT_EQ(image(reopened.keySoundButton()), "voice_on.png");
}

TEST_F(SettingsPanelTest, OnlyTheBlurFollowsThePanelsSize) {
  auto panel = std::make_shared<SettingView>(Rect(0, 35, 480, 150));
  panel->layoutIfNeeded();
  EXPECT_EQ(panel->lightBlurView->frame(), Rect(0, 0, 480, 150));
  // Only the blur view follows the panel's new size; both buttons keep their fixed frames inside
  // the blur's content view.
  panel->setFrame({0, 35, 600, 90});
  panel->layoutIfNeeded();
  EXPECT_EQ(panel->lightBlurView->frame(), Rect(0, 0, 600, 90));
  EXPECT_EQ(panel->characterSetButton().frame(), Rect(42, 37, 50, 75));
  EXPECT_EQ(panel->keySoundButton().frame(), Rect(137, 37, 50, 75));
  EXPECT_EQ(panel->characterSetButton().superview(), &panel->lightBlurView->contentView());
}

}  // namespace
}  // namespace tavrini::keyboard
