// Keys: the widened touch area, the looks chosen by keyboard type and index,
// labels and glyphs, layout after a resize.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/views/TrKeyButton.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiFixture.h"

namespace tavrini::keyboard {
namespace {

using ui::Color;
using ui::ControlStateHighlighted;
using ui::ControlStateNormal;
using ui::Point;
using ui::Rect;

// Each name is written as a small image in SetUp, so image lookups by these exact names succeed.
const char* kImages[] = {"white_keyboard_9_normal.png",
                         "white_keyboard_9_gray_normal.png",
                         "white_keyboard_9_pressed.png",
                         "white_keyboard_9_gray_pressed.png",
                         "white_keyboard_9_pressd.png",
                         "earth.png",
                         "white_back.png",
                         "caplock.png",
                         "en.png",
                         "cn.png",
                         "spacel.png",
                         "spacel2.png"};

class KeyTest : public ui::test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The images are written after the base SetUp has prepared the bundle.
    for (const char* name : kImages) writeImage(name, 12, 8, Color::gray());
  }
  // A null image maps to "none", so a missing image compares as a string in the tables.
  static std::string imageName(const std::shared_ptr<ui::Image>& image) {
    return image ? image->name() : "none";
  }
};

// In key coordinates the frame is 30 by 40. With margin 5 the area is x from -5 up to but not
// including 35, while y stays from 0 up to 40. A negative margin acts like zero here: 29.9 still
// hits and -0.1 does not.
TEST_F(KeyTest, WidenedTouchAreaGrowsOnlySideways) {
  auto key = std::make_shared<KeyButtonBase>(Rect(100, 50, 30, 40));
  struct Case {
    double margin;
    Point p;
    bool inside;
  } cases[] = {
      {5, {-4.9, 20}, true},  {5, {34.9, 39.9}, true}, {5, {-5, 0}, true},     {5, {35, 20}, false},
      {5, {15, -0.1}, false}, {5, {15, 40}, false},    {0, {-0.1, 20}, false}, {0, {0, 0}, true},
      {0, {30, 20}, false},   {-3, {0, 0}, true},      {-3, {-0.1, 5}, false}, {-3, {29.9, 5}, true},
  };
  for (const auto& c : cases) {
    key->setMargin(c.margin);
    EXPECT_EQ(key->pointInside(c.p), c.inside) << "margin " << c.margin << " at " << c.p;
  }
}

TEST_F(KeyTest, OverlappingWidenedKeysGoToTheFrontmostKey) {
  auto window = std::make_shared<ui::Window>(Rect(0, 0, 320, 216));
  auto left = std::make_shared<KeyButtonBase>(Rect(0, 0, 30, 40));
  // With the default margin of 5 the areas are -5 to 35 and 29 to 69, so they overlap from 29 to
  // 35.
  auto right = std::make_shared<KeyButtonBase>(Rect(34, 0, 30, 40));  // 4 points apart, margins 5
  window->addSubview(left);
  window->addSubview(right);
  // Where both areas hold the point, the key added later wins.
  EXPECT_EQ(window->viewAt({29, 10}), right.get());  // in both areas: the later key
  EXPECT_EQ(window->viewAt({28.9, 10}), left.get());
  EXPECT_EQ(window->viewAt({33, 10}), right.get());
  EXPECT_EQ(window->viewAt({68.9, 10}), right.get());
  // 69 is past the right key's area, so the window itself is hit.
  EXPECT_EQ(window->viewAt({69, 10}), window.get());
}

// A key built from a frame alone has no texts, labels, glyph view or background, and a margin of
// 5.
TEST_F(KeyTest, BareKeyHasInitialValuesAndIgnoresAGlyphImage) {
  auto key = std::make_shared<TrKeyButton>(Rect(0, 0, 30, 40));
  EXPECT_EQ(key->Index, 0);
  EXPECT_EQ(key->KType, KeyboardType::Unknown);
  EXPECT_TRUE(key->Digtal.empty() && key->Letters.empty() && key->ArText.empty());
  EXPECT_FALSE(key->lblDigtal || key->lblLetters || key->imageKView);
  EXPECT_EQ(key->margin, 5);
  // With no glyph view to hold it, setting an image adds nothing.
  key->setKImage(ui::Image::named("earth.png"));
  EXPECT_FALSE(key->imageKView);
  EXPECT_TRUE(key->subviews().empty());
  EXPECT_FALSE(key->currentBackgroundImage());
}

// The table records the normal and highlighted backgrounds for each type and index; the 100 and -1
// cases show that indexes outside the usual ranges still get an image.
TEST_F(KeyTest, BackgroundImagesFollowKeyboardTypeAndIndex) {
  struct Case {
    KeyboardType type;
    std::int64_t index;
    const char* normal;
    const char* highlighted;
  } cases[] = {
      {KeyboardType::T9, 15, "white_keyboard_9_normal.png", "white_keyboard_9_gray_pressed.png"},
      {KeyboardType::T9, 16, "white_keyboard_9_gray_normal.png", "white_keyboard_9_gray_pressed.png"},
      {KeyboardType::T9, 3, "white_keyboard_9_gray_normal.png", "white_keyboard_9_gray_pressed.png"},
      {KeyboardType::T9, 18, "white_keyboard_9_normal.png", "white_keyboard_9_gray_pressed.png"},
      {KeyboardType::Number, 3, "white_keyboard_9_gray_normal.png", "white_keyboard_9_pressed.png"},
      {KeyboardType::Number, 14, "white_keyboard_9_normal.png", "white_keyboard_9_pressed.png"},
      {KeyboardType::Number, 16, "white_keyboard_9_gray_normal.png", "white_keyboard_9_pressed.png"},
      {KeyboardType::Cand, 12, "white_keyboard_9_normal.png", "white_keyboard_9_pressd.png"},
      {KeyboardType::ABC, 25, "white_keyboard_9_normal.png", "white_keyboard_9_pressd.png"},
      {KeyboardType::ABC, 26, "white_keyboard_9_gray_normal.png", "white_keyboard_9_gray_pressed.png"},
      {KeyboardType::ABC, 31, "white_keyboard_9_normal.png", "white_keyboard_9_pressd.png"},
      {KeyboardType::Symbol, 32, "white_keyboard_9_gray_normal.png", "white_keyboard_9_gray_pressed.png"},
      {KeyboardType::Unknown, -1, "white_keyboard_9_gray_normal.png", "white_keyboard_9_gray_pressed.png"},
      {KeyboardType::T9, 100, "white_keyboard_9_normal.png", "white_keyboard_9_gray_pressed.png"},
  };
  for (const auto& c : cases) {
    auto key =
        std::make_shared<TrKeyButton>(Rect(0, 0, 30, 40), c.index, std::vector<std::string>{"", ""}, c.type);
    EXPECT_EQ(imageName(key->backgroundImageForState(ControlStateNormal)), c.normal) << c.index;
    EXPECT_EQ(imageName(key->backgroundImageForState(ControlStateHighlighted)), c.highlighted) << c.index;
    EXPECT_EQ(key->subviews().empty(), c.index != 31);  // no texts: no labels; a glyph only on 31
  }
}

// A text the key draws as a glyph empties the main label and shows an image, and a letters label
// exists only when the main one does. The space key, index 31, gets its glyph even with no text.
TEST_F(KeyTest, LabelsAndGlyphsFollowTheTexts) {
  struct Case {
    std::int64_t index;
    std::string digtal, letters;
    bool mainLabel;
    std::string mainText;
    bool lettersLabel;
    std::string lettersText;
    std::string glyph;
  } cases[] = {
      {2, "2", "ABC", true, "2", true, "ABC", "none"},
      {0, "\U0001F310", "", true, "", false, "", "earth.png"},
      {1, "\u232B", "", true, "", false, "", "white_back.png"},
      {2, "\u21E7", "x", true, "", true, "x", "caplock.png"},
      {3, "\u2B06\uFE0E", "", true, "", false, "", "none"},
      {4, "\u4E2D", "\u82F1", true, "", true, "", "en.png"},
      {5, "\u82F1", "\u4E2D", true, "", true, "", "cn.png"},
      {6, "0", "\u2423", true, "", true, "", "spacel2.png"},
      {31, " ", "", true, " ", false, "", "spacel.png"},
      {31, "", "", false, "", false, "", "spacel.png"},
      {7, "", "abc", false, "", false, "", "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digtal + "/" + c.letters);
    auto key = std::make_shared<TrKeyButton>(
        Rect(0, 0, 40, 50), c.index, std::vector<std::string>{c.digtal, c.letters}, KeyboardType::ABC);
    EXPECT_EQ(key->Digtal, c.digtal);
    EXPECT_EQ(key->Letters, c.letters);
    ASSERT_EQ(bool(key->lblDigtal), c.mainLabel);
    if (c.mainLabel) {
      EXPECT_EQ(key->lblDigtal->text(), c.mainText);
    }
    ASSERT_EQ(bool(key->lblLetters), c.lettersLabel);
    if (c.lettersLabel) {
      EXPECT_EQ(key->lblLetters->text(), c.lettersText);
    }
    // imageName turns an absent view or image into "none".
    EXPECT_EQ(imageName(key->imageKView ? key->imageKView->image() : nullptr), c.glyph);
    if (key->imageKView) {
      // The glyph is centred on the 40 by 50 key.
      EXPECT_EQ(key->imageKView->center(), (Point{20, 25}));
    }
  }
}

// Each case checks the main label as created on a 60-high key: 24 high (40%), at y 2, or centred
// at (60 - 24) / 2 = 18 on the space key. The letters label covers the lower 80%: y 12, height 48.
TEST_F(KeyTest, LabelFontsColoursAndFramesAtCreationAndAfterResize) {
  const Color grey = Color::rgb255(172, 172, 172);
  struct Case {
    std::int64_t index;
    std::string digtal, letters;
    double mainSize;
    Color mainColor;
    double mainY;  // for a 60-point-high key
  } cases[] = {
      {2, "2", "ABC", 11, grey, 2},
      {32, "符", "号", 18, Color::black(), 2},
      {31, " ", "", 17, Color::black(), 18},
      {6, "0", "\u2423", 11, grey, 2},
  };
  for (const auto& c : cases) {
    auto key = std::make_shared<TrKeyButton>(Rect(0, 0, 40, 60), c.index,
                                             std::vector<std::string>{c.digtal, c.letters}, KeyboardType::T9);
    ASSERT_TRUE(key->lblDigtal);
    EXPECT_EQ(key->lblDigtal->font(), ui::Font::named("HelveticaNeue-Light", c.mainSize)) << c.index;
    EXPECT_EQ(key->lblDigtal->textColor(), c.mainColor) << c.index;
    EXPECT_EQ(key->lblDigtal->frame(), Rect(0, c.mainY, 40, 24)) << c.index;
    EXPECT_TRUE(key->lblDigtal->adjustsFontSizeToFitWidth());
    EXPECT_EQ(key->lblDigtal->textAlignment(), ui::TextAlignment::Center);
    if (key->lblLetters) {
      EXPECT_EQ(key->lblLetters->font(), ui::Font::named("HelveticaNeue-Light", 20));
      EXPECT_EQ(key->lblLetters->textColor(), Color::black());
      EXPECT_EQ(key->lblLetters->frame(), Rect(0, 12, 40, 48));
    }
  }

  auto key = std::make_shared<TrKeyButton>(Rect(0, 0, 40, 60), 31, std::vector<std::string>{" ", ""},
                                           KeyboardType::ABC);
  key->setFrame(Rect(10, 10, 100, 30));
  key->layoutIfNeeded();
  // After the resize the main label is 40% of 30 = 12 high, centred at y 9, and the glyph is at
  // the new centre, (50, 15).
  EXPECT_EQ(key->lblDigtal->frame(), Rect(0, 9, 100, 12));
  EXPECT_EQ(key->imageKView->center(), (Point{50, 15}));
  EXPECT_EQ(key->lblDigtal->font().pointSize(), 17);

  auto letters = std::make_shared<TrKeyButton>(Rect(0, 0, 40, 60), 2, std::vector<std::string>{"2", "ABC"},
                                               KeyboardType::T9);
  letters->setFrame(Rect(0, 0, 50, 100));
  letters->layoutIfNeeded();
  // On a 100-high key the proportions hold: 40 high at y 2 for the hint, and y 20 with height 80
  // for the letters.
  EXPECT_EQ(letters->lblDigtal->frame(), Rect(0, 2, 50, 40));
  EXPECT_EQ(letters->lblLetters->frame(), Rect(0, 20, 50, 80));
  EXPECT_EQ(letters->lblLetters->font().pointSize(), 20);
  // A landscape letter key is too short for both texts at their sizes: the
  // hint and the letters shrink alike (where they go is checked on the
  // layouts' renders), and grow back on a tall key.
  letters->setFrame(Rect(0, 0, 48, 33.75));
  letters->layoutIfNeeded();
  const double hint = letters->lblDigtal->font().pointSize(), main = letters->lblLetters->font().pointSize();
  EXPECT_LT(main, 20);
  // Both fonts shrink by the same ratio from their sizes of 11 and 20.
  EXPECT_NEAR(hint / 11, main / 20, 1e-9);
  letters->setFrame(Rect(0, 0, 50, 100));
  letters->layoutIfNeeded();
  // The sizes return once the key is tall enough again.
  EXPECT_EQ(letters->lblDigtal->font().pointSize(), 11);
  EXPECT_EQ(letters->lblLetters->font().pointSize(), 20);

  letters->ClickDown();
  // Pressing turns both texts white.
  EXPECT_EQ(letters->lblDigtal->textColor(), Color::whiteColor());
  EXPECT_EQ(letters->lblLetters->textColor(), Color::whiteColor());
  letters->ClickUp();
  EXPECT_EQ(letters->lblDigtal->textColor(), Color::black());
  // Releasing gives the letters a grey of their own, not the black they were created with.
  EXPECT_EQ(letters->lblLetters->textColor(), Color::rgb255(133, 144, 146));
}

TEST_F(KeyTest, TextsWrittenAfterCreationFindNoLabelAndLayoutStillSucceeds) {
  auto key =
      std::make_shared<TrKeyButton>(Rect(0, 0, 40, 60), 7, std::vector<std::string>{"7"}, KeyboardType::T9);
  // A one-text vector leaves Letters empty.
  EXPECT_EQ(key->Letters, "");  // a missing second text counts as empty
  key->Letters = "PQRS";
  key->setFrame(Rect(0, 0, 44, 60));
  key->layoutIfNeeded();
  // Labels are created only from the texts given at construction; a layout after assigning Letters
  // creates none and keeps the main label's frame.
  EXPECT_FALSE(key->lblLetters);
  EXPECT_EQ(key->lblDigtal->frame(), Rect(0, 2, 44, 24));

  auto empty =
      std::make_shared<TrKeyButton>(Rect(0, 0, 40, 60), 1, std::vector<std::string>{}, KeyboardType::T9);
  empty->Digtal = "1";
  empty->setFrame(Rect(0, 0, 44, 60));
  empty->layoutIfNeeded();
  EXPECT_FALSE(empty->lblDigtal);
}

TEST_F(KeyTest, MissingImagesLeaveTheKeyWithoutThem) {
  // The cache is cleared and the bundle emptied, so no image name can be found.
  ui::Image::clearCache();
  std::filesystem::remove_all(bundle.path());
  std::filesystem::create_directories(bundle.path());
  auto key = std::make_shared<TrKeyButton>(Rect(0, 0, 40, 60), 0, std::vector<std::string>{"\U0001F310", ""},
                                           KeyboardType::ABC);
  EXPECT_FALSE(key->currentBackgroundImage());
  // The glyph view is still created for the globe text, only without an image.
  ASSERT_TRUE(key->imageKView);
  EXPECT_FALSE(key->imageKView->image());
  // Layout must complete with no images.
  key->layoutIfNeeded();
}

}  // namespace
}  // namespace tavrini::keyboard
