// Renders a row of keys of each pad with the bundle's own images and checks
// the pixels that must hold. The PNG is kept in the build folder
// (renders/keys.png) for a person to look at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/views/TrKeyButton.h"
#include "platform/ui/Render.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiFixture.h"

namespace tavrini::keyboard {
namespace {

using ui::Color;
using ui::Point;
using ui::Rect;

const Color kBackground = Color::rgb255(209, 213, 219);

class KeyRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::main().reset();
    ui::Image::setBundleFolder(ui::Image::defaultBundleFolder());
  }
  void TearDown() override { ui::Image::clearCache(); }

  struct KeySpec {
    std::int64_t index;
    std::string digtal, letters;
  };
  // Adds keys side by side in one row; returns them in order.
  std::vector<std::shared_ptr<TrKeyButton>> addRow(ui::View& parent, double y, double width, double height,
                                                   KeyboardType type, const std::vector<KeySpec>& keys) {
    std::vector<std::shared_ptr<TrKeyButton>> row;
    double x = 0;
    for (const auto& k : keys) {
      double w = k.index == 31 ? width * 2.5 : width;
      auto key = std::make_shared<TrKeyButton>(Rect(x, y, w, height), k.index,
                                               std::vector<std::string>{k.digtal, k.letters}, type);
      parent.addSubview(key);
      row.push_back(key);
      x += w;
    }
    return row;
  }
};

int darkPixels(const ui::RenderedImage& image, const Rect& area) {
  int count = 0;
  for (double x = area.minX(); x < area.maxX(); x += 0.5) {
    for (double y = area.minY(); y < area.maxY(); y += 0.5) {
      Color c = image.pixelAt({x, y});
      count += c.alpha > 0.5 && c.red < 0.4 && c.green < 0.4 && c.blue < 0.4;
    }
  }
  return count;
}

TEST_F(KeyRenderTest, RowsOfBothPadsDrawTheirLooksAndThePressedKey) {
  if (!ui::Image::named("white_keyboard_9_normal.png")) GTEST_SKIP() << "bundle images not built";
  auto window = std::make_shared<ui::Window>(Rect(0, 0, 320, 160));
  window->setBackgroundColor(kBackground);
  auto t9 =
      addRow(*window, 4, 64, 50, KeyboardType::T9,
             {{0, "1", "@/."}, {1, "2", "ABC"}, {2, "3", "DEF"}, {3, "\u232B", ""}, {15, "0", "\u2423"}});
  auto letters = addRow(*window, 58, 32, 46, KeyboardType::ABC,
                        {{0, "Q", "q"},
                         {1, "W", "w"},
                         {2, "E", "e"},
                         {3, "R", "r"},
                         {4, "T", "t"},
                         {5, "Y", "y"},
                         {6, "U", "u"},
                         {7, "I", "i"},
                         {8, "O", "o"},
                         {9, "P", "p"}});
  auto bottom = addRow(*window, 108, 32, 46, KeyboardType::ABC,
                       {{28, "\u21E7", ""},
                        {29, "\U0001F310", ""},
                        {30, "\u4E2D", "\u82F1"},
                        {31, " ", ""},
                        {32, "\uFF0C", "\u3002"},
                        {33, "\u232B", ""}});

  // Press the "2" key as a finger would.
  window->touchBegan({96, 29});
  ASSERT_TRUE(t9[1]->isHighlighted());
  ui::RenderedImage image = ui::renderToImage(*window);
  auto folder = ui::Image::defaultBundleFolder().parent_path() / "renders";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(image.writePNG(folder / "keys.png"));
  window->touchEnded({96, 29});

  // The keyboard's background between two rows.
  EXPECT_TRUE(ui::test::near(image.pixelAt({20, 55.5}), kBackground));
  // A white key face, the pressed key darker, a grey key greyer than white.
  Color white = image.pixelAt({10, 12});
  Color pressed = image.pixelAt({74, 12});
  Color grey = image.pixelAt({205, 45});
  EXPECT_GT(white.red, 0.95);
  EXPECT_LT(pressed.red, white.red - 0.1);
  EXPECT_LT(grey.red, white.red - 0.1);
  // Glyphs are there: the letters of "3", the backspace glyph, the shift
  // arrow and the letter "Q".
  EXPECT_GT(darkPixels(image, Rect(150, 20, 20, 25)), 20);
  EXPECT_GT(darkPixels(image, Rect(200, 20, 36, 25)), 20);
  EXPECT_GT(darkPixels(image, Rect(4, 115, 24, 32)), 20);
  EXPECT_GT(darkPixels(image, Rect(4, 65, 24, 38)), 20);
  // And an empty key face has none.
  EXPECT_EQ(darkPixels(image, Rect(100, 112, 30, 6)), 0);
}

}  // namespace
}  // namespace tavrini::keyboard
