// Drawing view trees to images: backgrounds, corners, alpha, clipping,
// images by name and text.
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "tests/platform/ui/UiFixture.h"

namespace tavrini::ui {
namespace {

using test::near;
using test::UiTest;

const Color kRed = Color::redColor();
const Color kBlue = Color::blueColor();

// Both files are written for one name. The red one is at 1x and the blue one at 2x, so the colour
// would show which file was loaded.
TEST_F(UiTest, ImagesByNamePreferDoubleScaleAndMissingOnesAreNone) {
  writeImage("key.png", 10, 10, kRed);
  writeImage("key@2x.png", 20, 20, kBlue);
  writeImage("plain.png", 8, 4, kRed);
  auto key = Image::named("key.png");
  ASSERT_TRUE(key);
  // The @2x file wins. Its 20×20 pixels at scale 2 come out as 10×10 points, the same size the
  // plain file would give.
  EXPECT_EQ(key->scale(), 2);
  EXPECT_EQ(key->size(), (Size{10, 10}));
  EXPECT_EQ(Image::named("key.png"), key);  // loaded once
  // A name with no @2x file loads at its own pixel size, here 8×4.
  ASSERT_TRUE(Image::named("plain.png"));
  EXPECT_EQ(Image::named("plain.png")->size(), (Size{8, 4}));
  EXPECT_EQ(Image::named("missing.png"), nullptr);
  // An empty name and a name that climbs out of the bundle both give no image.
  EXPECT_EQ(Image::named(""), nullptr);
  EXPECT_EQ(Image::named("../key.png"), nullptr);

  // A file that exists but does not decode as PNG gives no image either.
  tavrini::test::WriteFile(bundle.path() / "broken.png", "not a png");
  EXPECT_EQ(Image::named("broken.png"), nullptr);

  // An ImageView made from no image takes a zero frame.
  auto view = std::make_shared<ImageView>(Image::named("missing.png"));
  EXPECT_EQ(view->frame(), Rect());
  auto button = std::make_shared<Button>(Rect(0, 0, 10, 10));
  button->setBackgroundImage(Image::named("missing.png"), ControlStateNormal);
  renderToImage(*button);  // draws nothing, fails nothing
}

TEST_F(UiTest, RenderDrawsBackgroundsCornersAlphaAndClipsAtScaleTwo) {
  // Pixel checks below are given in points; at scale two each point is 2×2 pixels.
  auto root = std::make_shared<View>(Rect(0, 0, 100, 60));
  root->setBackgroundColor(Color::whiteColor());
  auto rounded = std::make_shared<View>(Rect(10, 10, 40, 40));
  rounded->setBackgroundColor(kRed);
  rounded->setCornerRadius(10);
  rounded->setClipsToBounds(true);
  // In `rounded`'s coordinates, this sits at 40…80 in the root, half inside `rounded` and half
  // outside.
  auto spill = std::make_shared<View>(Rect(30, 30, 40, 40));  // clipped by `rounded`
  spill->setBackgroundColor(kBlue);
  rounded->addSubview(spill);
  auto faded = std::make_shared<View>(Rect(60, 10, 30, 30));
  faded->setBackgroundColor(Color::black());
  faded->setAlpha(0.5);
  // If it were drawn, this would cover the whole root in blue and every white check below would
  // fail.
  auto hidden = std::make_shared<View>(Rect(0, 0, 100, 60));
  hidden->setBackgroundColor(kBlue);
  hidden->setHidden(true);
  root->addSubview(rounded);
  root->addSubview(faded);
  root->addSubview(hidden);

  RenderedImage image = renderToImage(*root);
  // 100×60 points at scale two give 200×120 pixels.
  EXPECT_EQ(image.pixelWidth(), 200);
  EXPECT_EQ(image.pixelHeight(), 120);
  EXPECT_TRUE(near(image.pixelAt({5, 5}), Color::whiteColor()));
  EXPECT_TRUE(near(image.pixelAt({30, 30}), kRed));
  // The corner circle's centre is (20,20) with radius 10. (10.5,10.5) lies about 13.4 from it, so
  // it falls outside the rounded shape.
  EXPECT_TRUE(near(image.pixelAt({10.5, 10.5}), Color::whiteColor()));  // rounded corner
  // This is inside `spill`, inside `rounded`'s frame, and about 7.1 from the corner centre
  // (40,40), so it is inside the radius.
  EXPECT_TRUE(near(image.pixelAt({45, 45}), kBlue));
  EXPECT_TRUE(near(image.pixelAt({55, 45}), Color::whiteColor()));  // blue clipped away
  // Half-transparent black over white gives a mid grey.
  EXPECT_TRUE(near(image.pixelAt({75, 25}), Color::white(0.5), 2.0 / 255));
  EXPECT_TRUE(image.writePNG(bundle.file("tree.png")));
  // Writing into a folder that does not exist reports failure rather than creating the folder.
  EXPECT_FALSE(image.writePNG(bundle.path() / "no-such-folder" / "tree.png"));
}

TEST_F(UiTest, ButtonShowsItsPressedBackgroundAndLabelsDrawGlyphs) {
  writeImage("normal.png", 4, 4, Color::whiteColor());
  writeImage("pressed.png", 4, 4, Color::gray());
  auto root = std::make_shared<View>(Rect(0, 0, 120, 40));
  auto button = std::make_shared<Button>(Rect(0, 0, 40, 40));
  // The 4×4 images are smaller than the 40×40 button, yet their colour is expected at its middle.
  button->setBackgroundImage(Image::named("normal.png"), ControlStateNormal);
  button->setBackgroundImage(Image::named("pressed.png"), ControlStateHighlighted);
  auto label = std::make_shared<Label>(Rect(50, 0, 70, 40));
  label->setText("中");
  label->setFont(Font::systemFont(30));
  label->setTextAlignment(TextAlignment::Center);
  root->addSubview(button);
  root->addSubview(label);

  RenderedImage up = renderToImage(*root);
  EXPECT_TRUE(near(up.pixelAt({20, 20}), Color::whiteColor()));
  // Highlighting switches the button to the image set for ControlStateHighlighted.
  button->setHighlighted(true);
  RenderedImage down = renderToImage(*root);
  EXPECT_TRUE(near(down.pixelAt({20, 20}), Color::gray()));

  // Sampling every half point visits each pixel of the label's 70×40-point frame once at scale
  // two: 140×80 = 11200 samples. Near-opaque samples are expected only where the glyph is.
  int dark = 0;
  for (double x = 50; x < 120; x += 0.5) {
    for (double y = 0; y < 40; y += 0.5) dark += up.pixelAt({x, y}).alpha > 0.9;
  }
  EXPECT_GT(dark, 100);  // the glyph is there
}

// Mean difference of the colour channels over a region, between 0 and 1.
double difference(const RenderedImage& a, const RenderedImage& b, const Rect& area) {
  // Only red and alpha are compared, with red weighted by alpha. Each sample adds at most 2, so
  // dividing by 2·count keeps the result in 0…1. For example, opaque red against fully transparent
  // adds 1 + 1 = 2, giving 1 for that sample.
  double sum = 0;
  int count = 0;
  for (double x = area.minX(); x < area.maxX(); x += 0.5) {
    for (double y = area.minY(); y < area.maxY(); y += 0.5) {
      Color p = a.pixelAt({x, y}), q = b.pixelAt({x, y});
      sum += std::abs(p.red * p.alpha - q.red * q.alpha) + std::abs(p.alpha - q.alpha);
      ++count;
    }
  }
  return sum / (2 * count);
}

TEST_F(UiTest, TruncatingTheHeadKeepsTheEndOfTheTextAndRendersRepeatAlike) {
  auto make = [](const std::string& text, LineBreakMode mode) {
    auto label = std::make_shared<Label>(Rect(0, 0, 80, 24));
    label->setFont(Font::systemFont(16));
    // Right alignment makes every label end at the same right edge, so their last characters can
    // be compared in place.
    label->setTextAlignment(TextAlignment::Right);
    label->setLineBreakMode(mode);
    label->setText(text);
    return label;
  };
  const std::string text = "一二三四五六七八九十";
  auto head = make(text, LineBreakMode::TruncateHead);
  auto tail = make(text, LineBreakMode::TruncateTail);
  auto end = make("八九十", LineBreakMode::TruncateHead);
  RenderedImage headImage = renderToImage(*head), tailImage = renderToImage(*tail),
                endImage = renderToImage(*end);
  // This is the rightmost 48 points, room for three 16-point characters: x from 32 to 80.
  Rect lastChars(80 - 3 * 16, 0, 3 * 16, 24);
  EXPECT_LT(difference(headImage, endImage, lastChars), 0.01);  // "…七八九十" ends like "八九十"
  EXPECT_GT(difference(tailImage, endImage, lastChars), 0.05);  // "一二三…" does not
  // and the start is cut off by the ellipsis, not merely clipped.
  RenderedImage clipImage = renderToImage(*make(text, LineBreakMode::Clip));
  // The left 24 points are where the head-truncated label draws its ellipsis.
  EXPECT_GT(difference(headImage, clipImage, Rect(0, 0, 24, 24)), 0.02);

  // The same tree gives the same pixels again.
  RenderedImage again = renderToImage(*head);
  EXPECT_EQ(difference(headImage, again, Rect(0, 0, 80, 24)), 0);
}

}  // namespace
}  // namespace tavrini::ui
