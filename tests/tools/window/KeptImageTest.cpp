// The window keeps the keyboard's image and draws again only what changed:
// through a session on the real keyboard (typing, picking, panels, the
// symbol grid, rotation, hiding and showing) the kept image stays what a
// whole render draws, pixel for pixel.
#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "platform/ui/Render.h"
#include "tests/keyboard/controller/ControllerFixture.h"
#include "tests/platform/ui/UiFixture.h"

namespace controllertest {
namespace {

TEST_F(ControllerTest, KeptImageOfTheKeyboardEqualsAWholeRenderThroughASession) {
  tavrini::ui::Image::setBundleFolder(TAVRINI_BUILD_BUNDLE);
  tavrini::ui::Image::clearCache();
  Start();
  tavrini::ui::IncrementalRenderer renderer;
  const char* const steps[] = {
      "wait 0.1", "key 6",        "key 4",    "key 4",     "key 2",           "key 6",
      "row ni",   "touch 300 17", "key 返回", "cand 你好", "press 5",         "wait 0.3",
      "release",  "key 清空",     "key ^_^",  "segment 2", "cell 3",          "key 返回",
      "key 英",   "key h",        "key i",    "key 中",    "key 6",           "rotate landscape",
      "key 4",    "cand 0",       "hide",     "show",      "rotate portrait", "key 清空",
      "cand ☸",   "popup 按键音", "key 123",  "key 1",
  };
  long pixelsOfSmallSteps = 0;
  for (const char* step : steps) {
    Run({step});
    // What a step changes while it is drawn (a view that fills itself when
    // first drawn) is drawn by the next update, as the window's next turn does.
    long pixels = renderer.update(Host().window(), 2);
    if (renderer.update(Host().window(), 2) > 0) renderer.update(Host().window(), 2);
    const tavrini::ui::RenderedImage whole = tavrini::ui::renderToImage(Host().window(), 2);
    EXPECT_EQ(tavrini::ui::test::differingPixels(*renderer.image(), whole), 0) << "after " << step;
    if (std::string(step) == "key 4") pixelsOfSmallSteps = pixels;
  }
  // Typing a digit redraws the strip and the key, not the whole keyboard.
  EXPECT_GT(pixelsOfSmallSteps, 0);
  EXPECT_LT(pixelsOfSmallSteps, 640L * 502 / 2);
  tavrini::ui::Image::clearCache();
}

}  // namespace
}  // namespace controllertest
