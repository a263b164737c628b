// The blur under translucent panels: the three-box approximation against a
// Gaussian's edge profile, and the panel drawn over a backdrop, at an offset
// and at scale two, as the settings panel lies over the keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/Blur.h"
#include "platform/ui/Render.h"
#include "platform/ui/VisualEffectView.h"
#include "tests/platform/ui/UiFixture.h"

namespace tavrini::ui {
namespace {

using test::UiTest;

// A sharp edge blurred by a Gaussian of deviation σ rises along the normal
// distribution: 16 % of the step one σ before the edge, 84 % one σ after.
TEST(GaussianBlurTest, EdgeRisesLikeAGaussiansAndFlatAreasStay) {
  constexpr int kWidth = 120, kHeight = 9;
  for (double sigma : {3.0, 8.0}) {
    std::vector<std::uint32_t> pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = x < kWidth / 2 ? 0xff000000u : 0xffffffffu;
    }
    gaussianBlur(pixels.data(), kWidth, kHeight, kWidth * 4, sigma);
    auto blue = [&](int x, int y) { return static_cast<double>(pixels[y * kWidth + x] & 0xff); };
    const int edge = kWidth / 2;  // the step lies between edge - 1 and edge
    for (int d = 0; d <= static_cast<int>(3 * sigma); ++d) {
      const double after = 255 * 0.5 * std::erfc(-(d + 0.5) / (sigma * std::sqrt(2.0)));
      EXPECT_NEAR(blue(edge + d, 4), after, 6) << "σ " << sigma << ", " << d << " after the edge";
      EXPECT_NEAR(blue(edge - 1 - d, 4), 255 - after, 6) << "σ " << sigma << ", " << d << " before";
    }
    for (int y = 0; y < kHeight; ++y) {
      EXPECT_EQ(pixels[y * kWidth], 0xff000000u) << "the far left stays black";
      EXPECT_EQ(pixels[y * kWidth + kWidth - 1], 0xffffffffu) << "the far right stays white";
      EXPECT_EQ(pixels[y * kWidth + edge], pixels[4 * kWidth + edge]) << "no row differs";
    }
  }
  std::uint32_t one = 0x80402010u;
  gaussianBlur(&one, 1, 1, 4, 5);
  EXPECT_EQ(one, 0x80402010u);
}

// Black and white stripes, red under the bottom left of the panel and blue
// under its bottom right; the panel lies in a superview at an offset.
std::shared_ptr<View> StripesUnderAPanel() {
  auto root = std::make_shared<View>(Rect(0, 0, 200, 120));
  root->setBackgroundColor(Color::whiteColor());
  for (int x = 0; x < 200; x += 4) {
    auto stripe = std::make_shared<View>(Rect(x, 0, 2, 120));
    stripe->setBackgroundColor(Color::black());
    root->addSubview(stripe);
  }
  auto red = std::make_shared<View>(Rect(0, 60, 100, 60));
  red->setBackgroundColor(Color::redColor());
  auto blue = std::make_shared<View>(Rect(100, 60, 100, 60));
  blue->setBackgroundColor(Color::blueColor());
  root->addSubview(red);
  root->addSubview(blue);
  auto holder = std::make_shared<View>(Rect(20, 10, 170, 110));
  root->addSubview(holder);
  holder->addSubview(std::make_shared<VisualEffectView>(BlurEffectStyle::Light, Rect(10, 10, 150, 90)));
  return root;
}

// Under the panel the stripes melt into one light grey, beside it they stay
// sharp, and the colours beneath stay where they lie.
void ExpectBlurredUnderThePanel(const RenderedImage& image) {
  // Stripes: a black one at x 40..42, a white one at 42..44 (the panel spans 30..180, 20..110).
  const Color underBlack = image.pixelAt({41, 35}), underWhite = image.pixelAt({43, 35});
  EXPECT_NEAR(underBlack.red, underWhite.red, 0.03);
  EXPECT_GT(underBlack.red, 0.6);
  EXPECT_LT(underBlack.red, 0.95);
  EXPECT_TRUE(test::near(image.pixelAt({21, 35}), Color::black())) << "left of the panel";
  EXPECT_TRUE(test::near(image.pixelAt({23, 35}), Color::whiteColor()));
  // Deep under the panel, more than three deviations from the colours' border.
  const Color left = image.pixelAt({50, 100}), right = image.pixelAt({160, 100});
  EXPECT_GT(left.red, left.blue + 0.2) << "red beneath the left";
  EXPECT_GT(right.blue, right.red + 0.2) << "blue beneath the right";
}

TEST_F(UiTest, TranslucentPanelBlursWhatLiesBeneathIt) {
  auto root = StripesUnderAPanel();
  ExpectBlurredUnderThePanel(renderToImage(*root));
}

// The desktop window hands over a context scaled for the monitor, whose
// target may record the drawing rather than hold pixels.
TEST_F(UiTest, TranslucentPanelBlursOnARecordingTargetToo) {
  auto root = StripesUnderAPanel();
  root->layoutIfNeeded();
  cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* cr = cairo_create(recording);
  cairo_scale(cr, 2, 2);
  renderView(*root, cr);
  cairo_destroy(cr);
  RenderedImage image(root->bounds().size, 2);
  cairo_t* replay = cairo_create(image.surface());
  cairo_scale(replay, 0.5, 0.5);
  cairo_set_source_surface(replay, recording, 0, 0);
  cairo_paint(replay);
  cairo_destroy(replay);
  cairo_surface_destroy(recording);
  ExpectBlurredUnderThePanel(image);
}

}  // namespace
}  // namespace tavrini::ui
