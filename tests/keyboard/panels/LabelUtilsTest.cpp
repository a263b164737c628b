// Label fitting: the font steps, and dots that cut whole characters and
// always end.
#include <string>

#include "keyboard/panels/LabelUtils.h"
#include "platform/foundation/Graphemes.h"
#include "tests/keyboard/panels/PanelsFixture.h"

namespace tavrini::keyboard {
namespace {

using ui::Rect;

// Adds nothing to the panel fixture; the tests here rely on its per-test reset of user defaults
// and played sounds.
class LabelUtilsTest : public test::PanelTest {};

// The fitter is given a largest and a smallest point size and sets the label's font to one step
// between them.
TEST_F(LabelUtilsTest, FontShrinksStepByStepButNeverToTheMinimum) {
  ui::Label label(Rect(0, 0, 100, 40));
  // Zero lines lets the text wrap, so only the 40-point height can make 200 characters not fit.
  label.setNumberOfLines(0);
  label.setText(std::string(200, 'x'));
  fitTextToLabelUsingFont(label, "HelveticaNeue-Light", 17, 12);
  // The result is 13, not 12: shrinking stops one step above the given minimum even though the
  // text still overflows.
  EXPECT_DOUBLE_EQ(label.font().pointSize(), 13);

  label.setText("ok");
  // The fitter starts again from the largest size on each call, so short text that fits brings the
  // font back up from 13 to 17.
  fitTextToLabelUsingFont(label, "HelveticaNeue-Light", 17, 12);
  EXPECT_DOUBLE_EQ(label.font().pointSize(), 17);

  label.setFont(ui::Font::systemFont(9));
  // With the largest size equal to the smallest, no step is tried and the label keeps its own
  // 9-point system font.
  fitTextToLabelUsingFont(label, "HelveticaNeue-Light", 12, 12);
  EXPECT_DOUBLE_EQ(label.font().pointSize(), 9);
}

TEST_F(LabelUtilsTest, DotsCutWholeCharactersFromTheirEnd) {
  struct Case {
    std::string text;
    int lines;
    double width, height;
    bool end;
  };
  // Emoji with modifiers and joiners, letters with combining accents, Han.
  const std::string family = "👨‍👩‍👧‍👦";
  // One letter and a combining accent: two code points that count as a single grapheme.
  const std::string accented = "e\u0301";
  std::string mixed;
  // Each round adds three graphemes (the joined family emoji, the accented e and 中), so the text
  // has 36.
  for (int i = 0; i < 12; ++i) mixed += family + accented + "中";
  const Case cases[] = {
      {mixed, 1, 120, 20, true}, {mixed, 1, 120, 20, false},
      {mixed, 0, 60, 30, true},  {mixed, 0, 60, 30, false},
      {mixed, 1, 2, 20, true},   {mixed, 1, 2, 20, false},  // narrower than "...": ends with the dots alone
  };
  for (const Case& c : cases) {
    ui::Label label(Rect(0, 0, c.width, c.height));
    label.setNumberOfLines(c.lines);
    label.setText(c.text);
    bool changed = c.end ? appendEndDotsIfTextDoesNotFit(label) : appendStartDotsIfTextDoesNotFit(label);
    ASSERT_TRUE(changed);
    const std::string& out = label.text();
    std::string kept = c.end ? out.substr(0, out.size() - 3) : out.substr(3);
    EXPECT_EQ(c.end ? out.substr(out.size() - 3) : out.substr(0, 3), "...");
    // Counted in graphemes rather than bytes, so a multi-byte emoji cut away counts as one.
    std::size_t removed = platform::GraphemeCount(c.text) - platform::GraphemeCount(kept);
    // The end variant removes two graphemes per step and the start variant three, unless nothing
    // at all is kept. For example, cutting 12 from the end passes because 12 % 2 is 0.
    EXPECT_EQ(removed % (c.end ? 2 : 3) == 0 || kept.empty(), true) << out;
    EXPECT_GE(removed, c.end ? 2u : 3u);
    // What stays is a whole-character prefix (or suffix) of the old text.
    if (c.end)
      EXPECT_EQ(c.text.substr(0, kept.size()), kept);
    else
      EXPECT_EQ(c.text.substr(c.text.size() - kept.size()), kept);
    // The byte offset of the kept grapheme count must equal the kept byte length. This proves the
    // cut falls on a grapheme boundary and does not split the joined emoji.
    EXPECT_EQ(platform::GraphemeOffset(c.text, platform::GraphemeCount(c.end ? kept : c.text) -
                                                   (c.end ? 0 : platform::GraphemeCount(kept))),
              c.end ? kept.size() : c.text.size() - kept.size());
  }
}

TEST_F(LabelUtilsTest, TextThatFitsIsLeftAlone) {
  for (int lines : {1, 0}) {
    ui::Label label(Rect(0, 0, 200, 40));
    label.setNumberOfLines(lines);
    label.setText("你好");
    // Two Han characters fit in 200 by 40 at one line and at unlimited lines, so neither function
    // changes the text and both report false.
    EXPECT_FALSE(appendEndDotsIfTextDoesNotFit(label));
    EXPECT_FALSE(appendStartDotsIfTextDoesNotFit(label));
    EXPECT_EQ(label.text(), "你好");
  }
  SystemSoundHelper helper;
  // Compares function addresses: the helper's completion handler must be exactly SoundFinished.
  EXPECT_EQ(helper.completionHandler(), &SoundFinished);
}

}  // namespace
}  // namespace tavrini::keyboard
