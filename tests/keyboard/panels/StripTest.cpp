// The candidate strip: button widths and places, the 16-word cap, the pages
// of the content width, taps, reloads and the title line.
#include <string>
#include <vector>

#include "keyboard/panels/VelWordPicker.h"
#include "platform/ui/Render.h"
#include "platform/ui/Window.h"
#include "tests/keyboard/panels/PanelsFixture.h"

namespace tavrini::keyboard {
namespace {

using ui::Rect;

// Words serves as both data source and delegate, so one object holds the list and records each
// index the strip asks for and each index a tap reports.
struct Words : VelWordPickerDataSource, VelWordPickerDelegate {
  std::size_t numberOfWordsInWordPicker(VelWordPicker&) override { return words.size(); }
  std::string wordPickerWordAtIndex(VelWordPicker&, std::size_t index) override {
    // The index is recorded before the lookup, so asked holds every request in order; tests count
    // it and read its last element.
    asked.push_back(index);
    return words.at(index);
  }
  void wordPickerDidSelectWordAtIndex(VelWordPicker&, std::int64_t index) override {
    tapped.push_back(index);
  }
  std::vector<std::string> words;
  std::vector<std::size_t> asked;
  std::vector<std::int64_t> tapped;
};

// Every word button 40 wide, to replay the paging example.
class FixedWidthPicker : public VelWordPicker {
 public:
  using VelWordPicker::VelWordPicker;
  double buttonWidth = 40;
  // Every word button gets the same width, buttonWidth, and keeps the height the base factory gave
  // it, so the paging positions below follow from one number.
  std::shared_ptr<ui::Button> wordButtonWithWord(const std::string& word) override {
    auto button = VelWordPicker::wordButtonWithWord(word);
    button->setFrame({0, 0, buttonWidth, button->frame().height()});
    return button;
  }
};

class StripTest : public test::PanelTest {
 protected:
  // The strip is wired to data as data source and delegate and reloaded at once, so its buttons
  // exist when this returns. The default 276 by 35 frame gives an 11.5 title line above a 23.5
  // scroll area.
  std::shared_ptr<VelWordPicker> makeStrip(std::vector<std::string> words, double width = 276) {
    data.words = std::move(words);
    auto strip = std::make_shared<VelWordPicker>(Rect(0, 0, width, 35));
    strip->dataSource = &data;
    strip->delegate = &data;
    strip->reload();
    return strip;
  }
  std::vector<Rect> frames(VelWordPicker& strip) {
    std::vector<Rect> out;
    // The frames keep the order of wordsButtons(), which is the order the words were asked for.
    for (auto& b : strip.wordsButtons()) out.push_back(b->frame());
    return out;
  }
  Words data;
};

// One word per strip: the two tool symbols get a fixed 52, an empty or one-letter word gets the
// minimum 28, and a long word gets its width in the 15-point system font plus 16.
TEST_F(StripTest, ButtonWidthsFollowTheirWordsWithAMinimumAndFixedToolWidths) {
  ui::Font font = ui::Font::systemFont(15);
  struct Case {
    std::string word;
    double width;
  };
  const Case cases[] = {
      {"⌨", 52}, {"☸", 52},
      {"", 28},  // an empty word is never narrower than the minimum
      {"i", 28}, {"中华人民共和国", font.sizeOfText("中华人民共和国").width + 16},
  };
  for (const Case& c : cases) {
    auto strip = makeStrip({c.word});
    ASSERT_EQ(strip->wordsButtons().size(), 1u) << c.word;
    EXPECT_DOUBLE_EQ(strip->wordsButtons()[0]->frame().width(), c.width) << c.word;
    // 23.5 is the strip's 35 less the 11.5 title line.
    EXPECT_DOUBLE_EQ(strip->wordsButtons()[0]->frame().height(), 23.5);
    // The first button starts 3 points in from the left edge of the scroll view.
    EXPECT_DOUBLE_EQ(strip->wordsButtons()[0]->frame().x(), 3);
  }
}

TEST_F(StripTest, ToolsAreImageButtonsSideBySideWithinOneStripWidth) {
  auto strip = makeStrip({"⌨", "☸"});
  auto placed = frames(*strip);
  ASSERT_EQ(placed.size(), 2u);
  // Spacing is 3: the second tool starts at 3 + 52 + 3 = 58.
  EXPECT_EQ(placed[0], Rect(3, 0, 52, 23.5));
  EXPECT_EQ(placed[1], Rect(58, 0, 52, 23.5));
  // Tool buttons show an image and no title.
  EXPECT_TRUE(strip->wordsButtons()[0]->titleForState(ui::ControlStateNormal).empty());
  // The two tools end at 110, well inside 276, so the content stays one strip wide.
  EXPECT_EQ(strip->scrollView().contentSize(), ui::Size(276, 23.5));
}

// Twenty words are offered, but only indexes 0 to 15 are requested and only sixteen buttons are
// built.
TEST_F(StripTest, AtMostSixteenWordsAreAskedForAndShown) {
  std::vector<std::string> words;
  for (int i = 0; i < 20; ++i) words.push_back("w" + std::to_string(i));
  auto strip = makeStrip(words);
  EXPECT_EQ(strip->wordsButtons().size(), 16u);
  ASSERT_EQ(data.asked.size(), 16u);
  EXPECT_EQ(data.asked.back(), 15u);
  for (std::size_t i = 0; i < 16; ++i)
    EXPECT_EQ(strip->wordsButtons()[i]->titleForState(ui::ControlStateNormal), words[i]);
}

// With 40-wide buttons every 43 points from x 3, button 6 sits at 261 and ends at 301 >= 276, so a
// page opens at 261 - 3 and the content grows to 258 + 276 = 534. Buttons 7 to 9 end at 430 at
// most, inside that page, so no further page opens.
TEST_F(StripTest, ContentWidthOpensAPageWhereAButtonReachesTheEnd) {
  struct Case {
    int count;
    double buttonWidth;
    double content;
  };
  const Case cases[] = {
      {10, 40, 534},  // the button at 261 ends at 301 >= 276: 261 - 3 + 276
      {0, 40, 276},   // nothing: one strip wide
      {1, 300, 276},  // a first button wider than the strip: 3 - 3 + 276
      {1, 273, 276},  // ends exactly at 276: a new page from 3 - 3
  };
  for (const Case& c : cases) {
    data.words.assign(c.count, "w");
    auto strip = std::make_shared<FixedWidthPicker>(Rect(0, 0, 276, 35));
    strip->buttonWidth = c.buttonWidth;
    strip->dataSource = &data;
    // No delegate is set here; only the data source matters for layout.
    strip->reload();
    EXPECT_DOUBLE_EQ(strip->scrollView().contentSize().width, c.content) << c.count << " x " << c.buttonWidth;
    if (c.count == 10) {
      auto placed = frames(*strip);
      // 3 + 40 + 3 = 46; button 9 sits at 3 + 9 * 43 = 390, so the page break does not shift later
      // buttons.
      EXPECT_DOUBLE_EQ(placed[1].x(), 46);
      EXPECT_DOUBLE_EQ(placed[9].x(), 390);
    }
  }
}

TEST_F(StripTest, TapReportsTheWordsIndexAndNothingWithoutADelegate) {
  auto window = std::make_shared<ui::Window>(Rect(0, 0, 320, 35));
  auto strip = makeStrip({"你", "好", "世界"});
  window->addSubview(strip);
  Rect third = strip->wordsButtons()[2]->frame();
  // Button frames are in scroll-view coordinates, and the scroll view sits 11.5 below the strip's
  // top, so the tap adds 11.5 to y.
  window->tap({third.midX(), 11.5 + third.midY()});
  // The delegate receives the index of the tapped word, here 2.
  EXPECT_EQ(data.tapped, std::vector<std::int64_t>{2});

  strip->delegate = nullptr;
  // The same tap with no delegate must not add a report.
  window->tap({third.midX(), 11.5 + third.midY()});
  EXPECT_EQ(data.tapped.size(), 1u);
}

TEST_F(StripTest, ReloadShowsTheNewListFromItsFirstWordAndANewFrameKeepsTheOffset) {
  std::vector<std::string> many(12, "候选词");
  auto strip = makeStrip(many);
  // 12 three-character words make the content wider than the strip, so an offset of 100 is
  // reachable.
  strip->scrollView().setContentOffset({100, 0});
  // The same list laid out again (a rotation) stays where it was scrolled.
  strip->setFrame(Rect(0, 0, 300, 35));
  strip->layoutIfNeeded();
  // Changing only the frame keeps the scroll position.
  EXPECT_EQ(strip->scrollView().contentOffset(), ui::Point(100, 0));

  data.words = {"一"};
  // A reload with a new list rebuilds the buttons and scrolls back to the first word.
  strip->reload();
  EXPECT_EQ(strip->wordsButtons().size(), 1u);
  EXPECT_EQ(strip->scrollView().contentOffset(), ui::Point(0, 0));
  // The old buttons are removed from the scroll view, not stacked under the new one.
  EXPECT_EQ(strip->scrollView().subviews().size(), 1u);

  const ui::Size before = strip->scrollView().contentSize();
  strip->dataSource = nullptr;
  // A reload with no data source removes every button but leaves the content size as it was.
  strip->reload();
  EXPECT_TRUE(strip->wordsButtons().empty());
  EXPECT_TRUE(strip->scrollView().subviews().empty());
  EXPECT_EQ(strip->scrollView().contentSize(), before);
}

// Words load lazily: a strip that is never reloaded has no buttons until it is first drawn, and
// later draws ask for no words again.
TEST_F(StripTest, FirstDrawLoadsOnceAndLaterDrawsDoNotAskAgain) {
  data.words = {"甲", "乙"};
  auto strip = std::make_shared<VelWordPicker>(Rect(0, 0, 276, 35));
  strip->dataSource = &data;
  EXPECT_FALSE(strip->areWordsLoaded());
  EXPECT_TRUE(strip->wordsButtons().empty());
  ui::renderToImage(*strip, 1);
  EXPECT_TRUE(strip->areWordsLoaded());
  // Two words, two requests.
  EXPECT_EQ(data.asked.size(), 2u);
  ui::renderToImage(*strip, 1);
  // The second render leaves the count at 2.
  EXPECT_EQ(data.asked.size(), 2u);
}

TEST_F(StripTest, TitleLineShowsTheEndOfALongComposingText) {
  auto strip = makeStrip({});
  // This composing text is far longer than a 276-wide line.
  strip->setLabelTitle("zhong'hua'ren'min'gong'he'guo'zhong'yang'ren'min'zheng'fu'wan'sui");
  // Head truncation drops the start of the text, so its end stays visible.
  EXPECT_EQ(strip->label().lineBreakMode(), ui::LineBreakMode::TruncateHead);
  // The title line takes the top 11.5 points and the scroll view takes the remaining 23.5 of the
  // 35.
  EXPECT_EQ(strip->label().frame(), Rect(0, 0, 276, 11.5));
  EXPECT_EQ(strip->scrollView().frame(), Rect(0, 11.5, 276, 23.5));
}

TEST_F(StripTest, MarkingAWordColoursItsButtonAndUnknownIndexesAreIgnored) {
  auto strip = makeStrip({"甲", "乙"});
  // Selecting a word sets its button's title colour.
  strip->selectWordAtIndex(1);
  EXPECT_EQ(strip->wordsButtons()[1]->titleColorForState(ui::ControlStateNormal),
            ui::Color(1.0, 133.0 / 255, 0, 1));
  strip->deselectWordAtIndex(1);
  // Deselecting gives the button a translucent background colour.
  EXPECT_EQ(strip->wordsButtons()[1]->backgroundColor(), ui::Color(0.4, 0.8, 1.0, 0.2));
  // Index 7 has no button among the two; the test only requires these calls to return.
  strip->selectWordAtIndex(7);
  strip->deselectWordAtIndex(7);
}

}  // namespace
}  // namespace tavrini::keyboard
