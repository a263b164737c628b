// Shared set-up of the layout tests: a window to tap in, a delegate that
// records what reaches it, and checks of frames and key events.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "keyboard/views/KeyboardBase.h"
#include "platform/ui/Window.h"
#include "tests/keyboard/layouts/GeometryTables.h"
#include "tests/platform/ui/UiFixture.h"

namespace tavrini::keyboard::test {

// Records every delegate callback in arrival order, taps in clicks and long presses in presses, so
// a test can count what one gesture produced; clear() empties both between gestures.
struct Recorder : KeyboardBaseDelegate {
  struct Event {
    ui::View* sender;
    KeyboardType type;
    ControlType cType;
    std::string digtal;  // the key's texts as the delegate sees them
    std::string letters;
    ui::GestureState state = ui::GestureState::Possible;
  };
  void KeyButtonClicked(ui::View* sender, KeyboardType type, ControlType cType) override {
    Event event{sender, type, cType, {}, {}};
    // A sender that is not a KeyButtonBase is recorded with both texts empty.
    if (auto* key = dynamic_cast<KeyButtonBase*>(sender)) {
      event.digtal = key->Digtal;
      event.letters = key->Letters;
    }
    clicks.push_back(event);
  }
  void handleLongPressForGestureRecognizer(ui::GestureRecognizer* r, KeyboardType type,
                                           ControlType cType) override {
    // One hold adds an entry per recogniser state, Began and then Ended in the hold tests; the
    // sender is the recogniser's view, the key it is attached to.
    presses.push_back({r->view(), type, cType, {}, {}, r->state()});
  }
  void clear() {
    clicks.clear();
    presses.clear();
  }
  std::vector<Event> clicks;
  std::vector<Event> presses;
};

inline void expectFrame(const ui::Rect& actual, const Frame& expected, const std::string& what) {
  constexpr double tolerance = 1e-9;
  EXPECT_NEAR(actual.x(), expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y(), expected.y, tolerance) << what;
  EXPECT_NEAR(actual.width(), expected.width, tolerance) << what;
  EXPECT_NEAR(actual.height(), expected.height, tolerance) << what;
}

// Checks index, texts and frame of every key of `layout` against `cases`.
template <std::size_t N>
void expectKeys(const KeyboardBase& layout, const KeyCase (&cases)[N]) {
  auto keys = layout.buttons();
  ASSERT_EQ(keys.size(), N);
  for (const KeyCase& c : cases) {
    // at() throws on an index past the key list, so a bad table entry fails the test instead of
    // reading out of range.
    const auto& key = *keys.at(static_cast<std::size_t>(c.index));
    std::string what = "key " + std::to_string(c.index);
    EXPECT_EQ(key.Index, c.index) << what;
    EXPECT_EQ(key.Digtal, c.digtal) << what;
    EXPECT_EQ(key.Letters, c.letters) << what;
    expectFrame(key.frame(), c.frame, what);
    // The keys must be the last N subviews, in index order: with the list first and 17 keys there
    // are 18 subviews, and key 0 sits at 18 - 17 + 0 = 1.
    EXPECT_EQ(layout.subviews().at(layout.subviews().size() - N + static_cast<std::size_t>(c.index)).get(),
              &key)
        << what << ": subviews follow the index order";
  }
}

inline ui::Point centerOf(const ui::View& view) {
  // A null target view takes the bounds out of the view's own space into the one the window's tap
  // and touch calls use here, so the point lands on this view.
  ui::Rect f = view.convertRectToView(view.bounds(), nullptr);
  return {f.x() + f.width() / 2, f.y() + f.height() / 2};
}

class LayoutTest : public ui::test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Keys get a fixed false for the key sound state during tests; TearDown removes the source so
    // no later test sees this lambda.
    KeyboardBase::setKeySoundStateSource([] { return false; });
  }
  void TearDown() override {
    KeyboardBase::setKeySoundStateSource(nullptr);
    UiTest::TearDown();
  }
  // Puts `layout` into a window of its size and makes the recorder its delegate.
  void host(const std::shared_ptr<KeyboardBase>& layout) {
    // The window starts at the origin with the layout's size, so with the layouts' 0,0 frames
    // window and layout coordinates coincide.
    window = std::make_shared<ui::Window>(ui::Rect({0, 0}, layout->frame().size));
    layout->delegate = &recorder;
    window->addSubview(layout);
    // Lays out before any tap, so the keys have their frames when centerOf reads them.
    window->layoutIfNeeded();
  }
  void tap(const ui::View& view) { window->tap(centerOf(view)); }
  void hold(const ui::View& view) {
    window->touchBegan(centerOf(view));
    // The hold tests rely on these 0.6 seconds of run-loop time to fire a key's long-press
    // recogniser instead of its tap.
    platform::RunLoop::main().advance(0.6);
    window->touchEnded(centerOf(view));
  }

  std::shared_ptr<ui::Window> window;
  Recorder recorder;
};

}  // namespace tavrini::keyboard::test
