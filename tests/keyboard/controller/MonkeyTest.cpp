// A seeded random walk over the whole keyboard: taps anywhere, holds of any
// length, waits, rotations and disappear/appear cycles. Nothing may crash or
// leak (the sanitizers watch), and the host's text must stay valid UTF-8.
#include <random>

#include "platform/ui/SystemSound.h"
#include "tests/keyboard/controller/ControllerFixture.h"

namespace {

using namespace controllertest;

bool IsValidUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

TEST_F(ControllerTest, RandomTouchesNeverBreakTheKeyboardOrTheText) {
  // The symbol panel reads its whole list again for every category it
  // shows; without the list the walk covers the same code paths in half
  // the time.
  std::filesystem::remove(Bundle() / "EmojisList.plist");
  Start();
  std::mt19937 random(20261214);
  auto uniform = [&random](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  tavrini::platform::RunLoop& loop = tavrini::platform::RunLoop::main();
  constexpr int kActions = 100000;
  for (int action = 0; action < kActions; ++action) {
    const int kind = std::uniform_int_distribution<int>(0, 99)(random);
    const tavrini::ui::Rect bounds = Host().window().bounds();
    const tavrini::ui::Point point{uniform(0, bounds.width()), uniform(0, bounds.height())};
    if (kind < 80) {
      Host().tap(point);
    } else if (kind < 90) {
      Host().press(point);
      loop.advance(uniform(0, 1.2));
      if (kind < 85) Host().move({point.x + uniform(-20, 20), point.y + uniform(-20, 20)});
      Host().release();
    } else if (kind < 96) {
      loop.advance(uniform(0, 0.5));
    } else if (kind < 98) {
      Host().rotate(kind % 2 ? tavrini::host::InterfaceOrientation::LandscapeLeft
                             : tavrini::host::InterfaceOrientation::Portrait);
    } else {
      Host().disappear();
      if (kind == 99) loop.advance(0.3);
      Host().appear();
    }
    tavrini::platform::GlobalQueue::lowPriority().runAll();
    tavrini::ui::SystemSound::clearPlayed();
    ASSERT_TRUE(IsValidUtf8(Text())) << "after action " << action;
    // A person would not write a novel in one field; a short text keeps
    // each deletion cheap.
    if (Text().size() > 512) Host().setText("");
  }
  // Still a working keyboard at the end.
  Host().setText("");
  Run({"state"});
  EXPECT_GT(Keyboard().view()->subviews().size(), 7u);
}

}  // namespace
