// The base view's road for key events: the click sound on the global queue,
// the delegate, a tapped key and a held key end to end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/views/FunctionBase.h"
#include "keyboard/views/KeyboardBase.h"
#include "keyboard/views/TrKeyButton.h"
#include "platform/ui/SystemSound.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiFixture.h"

namespace tavrini::keyboard {
namespace {

using platform::GlobalQueue;
using ui::Rect;
using ui::SystemSound;

// Records each delegate call so tests can check the sender, the types and the order. queuedAtCall
// gets one entry per click: how many tasks waited on the low-priority global queue when the
// delegate ran.
struct Recorder : KeyboardBaseDelegate {
  void KeyButtonClicked(ui::View* sender, KeyboardType type, ControlType cType) override {
    // The click was started before the delegate runs, and has not played yet.
    queuedAtCall.push_back(GlobalQueue::lowPriority().pending());
    clicks.push_back({sender, type, cType});
  }
  void handleLongPressForGestureRecognizer(ui::GestureRecognizer* r, KeyboardType type,
                                           ControlType cType) override {
    // Stores the recogniser's state as it is at the call, because one recogniser reports several
    // phases over a single hold.
    presses.push_back({r->state(), type, cType});
  }
  struct Click {
    ui::View* sender;
    KeyboardType type;
    ControlType cType;
  };
  struct Press {
    ui::GestureState state;
    KeyboardType type;
    ControlType cType;
  };
  std::vector<Click> clicks;
  std::vector<Press> presses;
  // In the click test this becomes {0, 1}. The first click came with sounds off and queued
  // nothing. The second came with sounds on and had its sound already waiting, since runAll had
  // emptied the queue before.
  std::vector<std::size_t> queuedAtCall;
};

class KeyboardBaseTest : public ui::test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    SystemSound::clearPlayed();
    // The base asks this source on every key, so a test can flip soundOn between clicks. The
    // lambda captures this, which is why TearDown clears the source before the fixture goes away.
    KeyboardBase::setKeySoundStateSource([this] { return soundOn; });
  }
  void TearDown() override {
    KeyboardBase::setKeySoundStateSource(nullptr);
    SystemSound::clearPlayed();
    UiTest::TearDown();
  }
  // Off by default, so no click queues a sound until a test turns sounds on.
  bool soundOn = false;
  Recorder recorder;
};

TEST_F(KeyboardBaseTest, NewBaseHasItsInitialValues) {
  auto base = std::make_shared<KeyboardBase>(Rect(0, 0, 320, 216));
  EXPECT_EQ(base->keyboardType, KeyboardType::Unknown);
  EXPECT_EQ(base->inputMode, InputMode::Unknown);
  EXPECT_EQ(base->keyboardStyle, KeyboardStyle::Black);
  EXPECT_TRUE(base->buttons().empty());
  EXPECT_FALSE(base->isLandscape);
  EXPECT_EQ(base->delegate, nullptr);
  base->getWorkModeKey(true);  // the base ignores it
  EXPECT_TRUE(base->subviews().empty());
}

TEST_F(KeyboardBaseTest, ClickPlaysOnTheGlobalQueueOnlyWhenSoundsAreOnAndTheDelegateGetsTheEvent) {
  auto base = std::make_shared<KeyboardBase>(Rect(0, 0, 320, 216));
  auto key = std::make_shared<KeyButtonBase>(Rect(0, 0, 30, 40));

  // Without a delegate: the click still plays, nothing fails.
  soundOn = true;
  // With no delegate set, the only effect is the queued sound. Running the queue returns 1,
  // meaning exactly one task ran, and only then does the played list fill.
  base->KeyButtonClicked(key.get(), KeyboardType::T9, ControlType::Button);
  EXPECT_TRUE(SystemSound::played().empty());  // queued, not played on this thread's turn
  EXPECT_EQ(GlobalQueue::lowPriority().runAll(), 1u);
  EXPECT_EQ(SystemSound::played(), std::vector<int>{1104});

  base->delegate = &recorder;
  soundOn = false;  // read afresh for every key
  base->KeyButtonClicked(key.get(), KeyboardType::T9, ControlType::Table);
  soundOn = true;
  base->KeyButtonClicked(key.get(), KeyboardType::ABC, ControlType::Button);
  ASSERT_EQ(recorder.clicks.size(), 2u);
  EXPECT_EQ(recorder.clicks[0].sender, key.get());
  EXPECT_EQ(recorder.clicks[0].cType, ControlType::Table);
  EXPECT_EQ(recorder.clicks[1].type, KeyboardType::ABC);
  // The waiting sound at the second call shows the sound is queued before the delegate runs, not
  // after.
  EXPECT_EQ(recorder.queuedAtCall, (std::vector<std::size_t>{0, 1}));
  GlobalQueue::lowPriority().runAll();
  EXPECT_EQ(SystemSound::played(), (std::vector<int>{1104, 1104}));

  // A long press never plays.
  ui::LongPressGestureRecognizer press;
  base->handleLongPressForGestureRecognizer(&press, KeyboardType::T9, ControlType::Button);
  // A long press queues nothing, whatever the sound setting.
  EXPECT_EQ(GlobalQueue::lowPriority().pending(), 0u);
  ASSERT_EQ(recorder.presses.size(), 1u);
  base->delegate = nullptr;
  // Run again with a null delegate to show the base skips the call without failing.
  base->handleLongPressForGestureRecognizer(&press, KeyboardType::T9, ControlType::Button);
}

// A layout in miniature, wired as the real ones are: the key's touch-up sends
// "btnKeyButtonClick:", its recogniser "keyButtonhandleLongPressForGestureRecognizer:".
class MiniLayout : public KeyboardBase {
 public:
  // The key's rect, 10..70 by 10..60, contains the tap point (40, 30) used below. Both targets
  // forward to the base's handlers as T9 and Button.
  explicit MiniLayout(const Rect& frame) : KeyboardBase(frame) {
    keyboardType = KeyboardType::T9;
    auto key = std::make_shared<TrKeyButton>(Rect(10, 10, 60, 50), 1, std::vector<std::string>{"2", "ABC"},
                                             KeyboardType::T9);
    key->addTarget(this, "btnKeyButtonClick:", ui::TouchUpInside, [this](ui::Control& sender) {
      KeyButtonClicked(&sender, KeyboardType::T9, ControlType::Button);
    });
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->addTarget(this, "keyButtonhandleLongPressForGestureRecognizer:", [this](ui::GestureRecognizer& r) {
      handleLongPressForGestureRecognizer(&r, KeyboardType::T9, ControlType::Button);
    });
    key->addGestureRecognizer(press);
    addSubview(key);
    // auto takes a copy of the list, so the key is stored only once setButtons gets the longer
    // list back.
    auto list = buttons();
    list.push_back(key);
    setButtons(list);
  }
};

TEST_F(KeyboardBaseTest, TapReachesTheDelegateAndAHoldCancelsTheTap) {
  auto window = std::make_shared<ui::Window>(Rect(0, 0, 320, 216));
  auto layout = std::make_shared<MiniLayout>(Rect(0, 0, 320, 216));
  layout->delegate = &recorder;
  window->addSubview(layout);
  auto key = layout->buttons().at(0);

  // A quick tap sends one click. It also gives the recogniser one report, in the Failed state,
  // since no hold began.
  window->tap({40, 30});
  ASSERT_EQ(recorder.clicks.size(), 1u);
  EXPECT_EQ(recorder.clicks[0].sender, key.get());
  ASSERT_EQ(recorder.presses.size(), 1u);
  EXPECT_EQ(recorder.presses[0].state, ui::GestureState::Failed);

  window->touchBegan({40, 30});
  // A 0.6-second touch is enough for the recogniser to begin, as the Began entry below shows. The
  // touch-up then ends it and sends no click.
  platform::RunLoop::main().advance(0.6);
  window->touchEnded({40, 30});
  EXPECT_EQ(recorder.clicks.size(), 1u);  // no tap after a hold
  ASSERT_EQ(recorder.presses.size(), 3u);
  EXPECT_EQ(recorder.presses[1].state, ui::GestureState::Began);
  EXPECT_EQ(recorder.presses[2].state, ui::GestureState::Ended);
  // The highlight clears on touch-up even when a hold took the tap.
  EXPECT_FALSE(key->isHighlighted());
}

// The framed and the bare constructor must leave the same animation settings.
TEST(FunctionBaseTest, EveryInstanceStartsWithTheSameSettings) {
  auto view = std::make_shared<FunctionBase>(Rect(0, 0, 10, 10));
  auto bare = std::make_shared<FunctionBase>();
  for (const auto& v : {view, bare}) {
    EXPECT_EQ(v->appearTime, 0.5);
    EXPECT_EQ(v->disappearTime, 0.3);
    EXPECT_FALSE(v->finished);
    EXPECT_EQ(static_cast<long>(v->appearAnimationType), 1);
    EXPECT_EQ(static_cast<long>(v->disappearAnimationType), 1);
  }
  // 9 maps to Spring, while 10 and -1 give no value.
  EXPECT_EQ(FunctionBase::animationTypeFromRaw(9), FunctionBase::AnimationType::Spring);
  EXPECT_FALSE(FunctionBase::animationTypeFromRaw(10));
  EXPECT_FALSE(FunctionBase::animationTypeFromRaw(-1));
}

}  // namespace
}  // namespace tavrini::keyboard
