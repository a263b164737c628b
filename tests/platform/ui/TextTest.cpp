// Fonts by name, text measuring and labels that fit their width.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/FirstHolding.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"

namespace tavrini::ui {
namespace {

TEST(FontTest, DesignNamesMapOntoInstalledWeights) {
  struct Case {
    Font font;
    int weight;
  } cases[] = {
      {Font::named("HelveticaNeue-Light", 18), Font::Light},
      {Font::named("HelveticaNeue", 18), Font::Regular},
      {Font::named("HelveticaNeue-Bold", 18), Font::Bold},
      {Font::named("NoSuchFont", 18), Font::Regular},
      {Font::systemFont(18), Font::Regular},
      {Font::boldSystemFont(18), Font::Bold},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.font.weight(), c.weight) << c.font.family();
    EXPECT_EQ(c.font.family(), "Noto Sans CJK SC");
    EXPECT_EQ(c.font.pointSize(), 18);
  }
}

TEST(FontTest, MeasuringGrowsWithTextAndSizeAndWrapsAtTheWidth) {
  Font font = Font::systemFont(16);
  Size one = font.sizeOfText("中");
  Size two = font.sizeOfText("中文");
  EXPECT_GT(one.width, 10);
  EXPECT_NEAR(two.width, 2 * one.width, 0.5);
  EXPECT_NEAR(font.withSize(32).sizeOfText("中文").width, 2 * two.width, 1);
  EXPECT_EQ(font.sizeOfText("").width, 0);
  EXPECT_EQ(font.sizeOfText("中文"), font.sizeOfText("中文"));  // stable

  Size wrapped = font.sizeOfText("你好 世界 你好 世界", two.width + 1);
  EXPECT_LE(wrapped.width, two.width + 1);
  EXPECT_GT(wrapped.height, 3 * one.height);
  EXPECT_NEAR(font.sizeOfText("你好 世界", 1000).height, one.height, 0.01);
}

// What no installed font has draws as a box; fallback fonts count as drawing.
TEST(FontTest, MissingGlyphsAreThoseNoInstalledFontHas) {
  const struct {
    const char* text;
    int missing;
  } cases[] = {
      {"", 0},           {"Ag 你好", 0},    {"😀", 0},                       // colour emoji by fallback
      {"❶ ↅ", 0},        {"\U00020121", 1}, {"五\U00020121\U00020121", 2},  // CJK extension B
      {"\U000F0000", 1},                                                    // private use
  };
  for (const auto& c : cases) EXPECT_EQ(Font::systemFont(17).missingGlyphs(c.text), c.missing) << c.text;
}

TEST(LabelTest, AdjustingTheFontShrinksOnlyTextTooWideForOneLine) {
  auto label = std::make_shared<Label>(Rect(0, 0, 40, 20));
  label->setFont(Font::named("HelveticaNeue-Light", 20));
  label->setText("abcdefghij");
  EXPECT_EQ(label->effectiveFont().pointSize(), 20);  // not asked to fit

  label->setAdjustsFontSizeToFitWidth(true);
  double size = label->effectiveFont().pointSize();
  EXPECT_LT(size, 20);
  EXPECT_LE(label->effectiveFont().sizeOfText("abcdefghij").width, 40.01);

  label->setMinimumScaleFactor(0.9);
  EXPECT_DOUBLE_EQ(label->effectiveFont().pointSize(), 18);

  label->setText("ab");
  EXPECT_EQ(label->effectiveFont().pointSize(), 20);
  label->setText("abcdefghij");
  label->setNumberOfLines(2);
  EXPECT_EQ(label->effectiveFont().pointSize(), 20);  // only one-line labels shrink
}

// A text shrunk to its label's width is drawn whole: scaled to exactly the
// width it came out a hair wider and the drawing cut it (".com.…"), so the
// scaled text is measured again. It is not shrunk much more than it needs.
TEST(LabelTest, TextShrunkToFitIsDrawnWithoutACut) {
  for (const char* text :
       {".com.cn", ".gov.cn", "https://", "@hotmail.com", "www.example.com.cn", "中华人民共和国"}) {
    const double natural = Font::systemFont(17).sizeOfText(text).width;
    for (double width : {40.0, 52.5, 59.5, 60.0, 61.0}) {
      auto label = std::make_shared<Label>(Rect(0, 0, width, 40));
      label->setFont(Font::systemFont(17));
      label->setText(text);
      label->setTextAlignment(TextAlignment::Center);
      label->setAdjustsFontSizeToFitWidth(true);
      const Font font = label->effectiveFont();
      EXPECT_LE(font.sizeOfText(text).width, width) << text << " in " << width;
      auto drawn = detail::makeLayout(text, font, width,
                                      TextStyle{TextAlignment::Center, LineBreakMode::TruncateTail, 1});
      EXPECT_FALSE(pango_layout_is_ellipsized(drawn.get())) << text << " in " << width;
      if (natural > width) {
        EXPECT_GT(font.pointSize(), 0.97 * 17 * width / natural) << text << " in " << width;
      }
    }
  }
}

// Given glyph insets, a label shrinks until its glyphs lie inside its
// superview less them, in width and in height, wherever its frame is put
// and however the superview is sized; a text that lies inside already keeps
// its size, and one whose line is placed outside the area ends at the
// smallest size allowed.
TEST(LabelTest, GlyphsShrinkIntoTheGlyphArea) {
  auto cell = std::make_shared<View>(Rect(0, 0, 60, 40));
  auto label = std::make_shared<Label>(Rect(0, 0, 60, 40));
  cell->addSubview(label);
  label->setFont(Font::systemFont(17));
  label->setTextAlignment(TextAlignment::Center);
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.25);
  struct Case {
    const char* text;
    Rect cell;
    Rect frame;  // of the label, in the cell
    EdgeInsets insets;
    bool shrinks;
  } cases[] = {
      {"ab", Rect(0, 0, 60, 40), Rect(0, 0, 60, 40), {4, 4, 4, 4}, false},
      {".com.cn", Rect(0, 0, 60, 40), Rect(0, 0, 60, 40), {4, 4, 4, 4}, true},    // too wide for the area
      {"你好", Rect(0, 0, 60, 40), Rect(0, 0, 60, 40), {14, 4, 14, 4}, true},     // too tall for it
      {"。", Rect(0, 0, 60, 40), Rect(0, 5, 60, 40), {4, 4, 8, 4}, true},         // a low glyph on a low line
      {".com.cn", Rect(0, 0, 60, 40), Rect(-10, 0, 60, 40), {4, 4, 4, 4}, true},  // the frame moved
      {".com.cn", Rect(0, 0, 120, 40), Rect(10, 0, 100, 40), {4, 4, 4, 4}, false},  // the cell grew
      {"ab", Rect(0, 0, 60, 40), Rect(0, 0, 60, 40), {4, 40, 4, 4}, true},  // the line's middle lies outside
  };
  for (const Case& c : cases) {
    const char* text = c.text;
    cell->setFrame(c.cell);
    label->setFrame(c.frame);
    label->setText(text);
    label->setGlyphInsets(c.insets);
    const Rect area = cell->bounds().inset(c.insets);
    const Rect glyphs = label->convertRectToView(label->unclippedGlyphBounds(), cell.get());
    const double size = label->effectiveFont().pointSize();
    EXPECT_EQ(size < 17, c.shrinks) << text << " at " << size;
    if (size > 17 * 0.25) {
      EXPECT_TRUE(area.insetBy(-0.01, -0.01).containsRect(glyphs)) << text << " " << glyphs;
      // Not much smaller than it needs to be.
      if (c.shrinks) {
        label->setAdjustsFontSizeToFitWidth(false);
        label->setFont(Font::systemFont(size + 0.3));
        const Rect bigger = label->convertRectToView(label->unclippedGlyphBounds(), cell.get());
        EXPECT_FALSE(area.containsRect(bigger)) << text << " fits at " << size + 0.3;
        label->setFont(Font::systemFont(17));
        label->setAdjustsFontSizeToFitWidth(true);
      }
    } else {
      EXPECT_DOUBLE_EQ(size, 17 * 0.25) << text;
    }
  }
  label->setGlyphInsets(std::nullopt);
  cell->setFrame(Rect(0, 0, 60, 40));
  label->setFrame(Rect(0, 0, 60, 40));
  label->setText("你好");
  EXPECT_EQ(label->effectiveFont().pointSize(), 17);  // no area: the width alone
}

// From any guess, the search finds where the test turns true, trying it only
// in between the known ends, and a guess d places off costs about two tries
// per doubling of d.
TEST(FirstHoldingTest, FindsWhereATestTurnsTrueFromAnyGuess) {
  for (std::size_t yes = 1; yes <= 40; ++yes) {
    for (std::size_t answer = 1; answer <= yes; ++answer) {
      for (std::size_t guess = 0; guess <= yes + 2; ++guess) {
        int tries = 0;
        const std::size_t found = firstHolding(0, yes, guess, [&](std::size_t i) {
          EXPECT_TRUE(i > 0 && i < yes) << "tried " << i;
          ++tries;
          return i >= answer;
        });
        EXPECT_EQ(found, answer) << "guess " << guess << " of " << yes;
        const std::size_t off = guess > answer ? guess - answer : answer - guess;
        EXPECT_LE(tries, 2 + 2 * static_cast<int>(std::bit_width(off)))
            << "answer " << answer << " guess " << guess << " of " << yes;
      }
    }
  }
}

// A label that also finds its fit by trying every size in turn, largest
// first: slow, and what the few tries of effectiveFont must agree with.
class SteppingLabel : public Label {
 public:
  using Label::Label;

  Font fittedFontByEveryStep() const {
    if (!adjustsFontSizeToFitWidth() || numberOfLines() != 1 || text().empty()) return font();
    const std::optional<Rect> area = ownGlyphArea();
    if (fitsIn(font(), area)) return font();
    const std::vector<double> sizes = fitSizes(area);
    std::size_t i = 0;
    while (i + 1 < sizes.size() && !fitsIn(font().withSize(sizes[i]), area)) ++i;
    return font().withSize(sizes[i]);
  }
};

// The fit tries a few sizes rather than every one from its first guess down:
// it must choose the very size that trying every one would, for texts too
// wide or too tall, in labels with and without a glyph area, at every
// alignment, down to the smallest size allowed and past a guess that is far
// off: a label aligned to a side that starts outside the area on that side
// fits at no size, though its first guess is the full size.
TEST(LabelTest, AFewTriesChooseTheSizeThatTryingEverySizeChooses) {
  const char* const texts[] = {"zhuang", "chuang'zhuang", "中华人民共和国", "www.example.com.cn", "。",
                               "🌐Wj"};
  const struct {
    double width, height;
    std::optional<EdgeInsets> insets;
    std::size_t texts;  // how many of them: stepping to the smallest size is slow
    bool outside = false;  // a label aligned to a side starts outside the area on that side
  } boxes[] = {
      {50, 40, EdgeInsets{4, 4, 5, 4}, 6},  // a row of the nine-key list
      {50, 40, std::nullopt, 6},
      {32, 54, EdgeInsets{6, 3, 6, 3}, 6},  // a key
      {60, 12, EdgeInsets{1, 2, 1, 2}, 6},  // lower than the text is tall
      {15, 40, EdgeInsets{4, 4, 4, 4}, 6},
      {120, 40, EdgeInsets{4, 40, 4, 4}, 1},  // the line's middle lies outside the area
      {50, 40, EdgeInsets{4, 4, 5, 4}, 1, true},
  };
  const struct {
    TextAlignment alignment;
    double minimumScale;
  } labels[] = {{TextAlignment::Center, 0}, {TextAlignment::Left, 0.5}, {TextAlignment::Right, 0.25}};
  for (const auto& kind : labels) {
    for (const auto& box : boxes) {
      auto cell = std::make_shared<View>(Rect(0, 0, box.width, box.height));
      // A label aligned to a side starts inside the area on that side, or
      // no size would bring its first glyph in.
      const bool inside = kind.alignment != TextAlignment::Center && box.insets && !box.outside;
      const double left = inside ? box.insets->left : 0, right = inside ? box.insets->right : 0;
      auto label = std::make_shared<SteppingLabel>(Rect(left, 0, box.width - left - right, box.height - 1));
      cell->addSubview(label);
      label->setFont(Font::systemFont(17));
      label->setTextAlignment(kind.alignment);
      label->setAdjustsFontSizeToFitWidth(true);
      label->setMinimumScaleFactor(kind.minimumScale);
      label->setGlyphInsets(box.insets);
      for (std::size_t i = 0; i < box.texts; ++i) {
        const char* text = texts[i];
        label->setText(text);
        EXPECT_EQ(label->effectiveFont().pointSize(), label->fittedFontByEveryStep().pointSize())
            << text << " in " << box.width << "x" << box.height << " aligned "
            << static_cast<int>(kind.alignment) << " down to " << kind.minimumScale;
      }
    }
  }
}

TEST(LabelTest, SizeToFitTakesTheTextsSizeAndKeepsTheOrigin) {
  auto label = std::make_shared<Label>(Rect(5, 6, 1, 1));
  label->setFont(Font::systemFont(14));
  label->setText("拼音");
  label->sizeToFit();
  EXPECT_EQ(label->frame().origin, (Point{5, 6}));
  EXPECT_EQ(label->frame().size, Font::systemFont(14).sizeOfText("拼音"));

  label->setNumberOfLines(0);
  label->setText("一二三 四五六 七八九");
  Size wrapped = label->sizeThatFits({40, 0});
  label->setNumberOfLines(2);
  Size limited = label->sizeThatFits({40, 0});
  EXPECT_LT(limited.height, wrapped.height);
  EXPECT_GT(limited.height, Font::systemFont(14).lineHeight() * 1.5);

  label->setText("");
  EXPECT_EQ(label->sizeThatFits({40, 0}), (Size{0, 0}));
}

}  // namespace
}  // namespace tavrini::ui
