// The symbol panel: geometry in both orientations, the category bar, cell
// widths per category, switching categories, reports, and the symbol lists
// read from the bundle (also when they are missing or malformed) and as the
// list tool writes them from their sources.
#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "keyboard/panels/GridCell.h"
#include "keyboard/panels/SymbolsLayout.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/Window.h"
#include "tests/keyboard/panels/PanelsFixture.h"
#include "tests/support/TestSupport.h"

namespace tavrini::keyboard {
namespace {

using platform::PlistValue;
using ui::Rect;

// The fixture points TAVRINI_BUNDLE at the test's own bundle directory for its whole lifetime, so
// every panel it builds reads the EmojisList.plist that writeList puts there.
class SymbolsTest : public test::PanelTest {
 protected:
  // A bundle of the test's own holding `list` as "EmojisList.plist".
  void writeList(const PlistValue& list) {
    std::string error;
    // Inside a void helper, ASSERT_TRUE returns from the helper on failure; the test then goes on.
    ASSERT_TRUE(platform::WritePropertyList(bundle.path() / "EmojisList.plist", list,
                                            platform::PlistFormat::Xml, error));
  }
  // isLandscape and the delegate are set before initLayout, because initLayout is where the grid,
  // bar and keys are built and laid out.
  std::shared_ptr<SymbolsLayout> makePanel(Rect frame, const std::string& category, bool landscape = false) {
    auto panel = std::make_shared<SymbolsLayout>(frame);
    panel->isLandscape = landscape;
    panel->delegate = &recorder;
    panel->initLayout(category);
    return panel;
  }
  // The sample mixes plain lists, a 100-entry list for scrolling, a list holding a non-string and
  // a value that is not a list, so one file covers every reading case.
  PlistValue sample() {
    PlistValue::Dictionary root;
    PlistValue::Array many;
    for (int i = 0; i < 100; ++i) many.push_back("s" + std::to_string(i));
    root["常用"] = PlistValue::Array{"，", "。", "？"};
    root["表情"] = PlistValue::Array{"^_^", "-_-"};
    root["数字"] = many;
    root["邮件"] = PlistValue::Array{"@qq.com", "@163.com", "@gmail.com"};
    root["希腊"] = PlistValue::Array{"α", 7, "β"};
    root["俄语"] = "not a list";
    return PlistValue(root);
  }
  test::ScopedEnv bundleEnv_{"TAVRINI_BUNDLE", bundle.path().string()};
};

// A panel on which initLayout was never called builds no grid and no keys on layout, and keeps its
// unknown type and empty category.
TEST_F(SymbolsTest, NewPanelLaysOutWithoutBuildingAnything) {
  auto panel = std::make_shared<SymbolsLayout>(Rect(0, 0, 320, 251));
  panel->layoutIfNeeded();
  EXPECT_EQ(panel->collectionView, nullptr);
  EXPECT_TRUE(panel->buttons().empty());
  EXPECT_EQ(panel->keyboardType, KeyboardType::Unknown);
  EXPECT_FALSE(panel->curCategory.has_value());
}

// The grid takes 80% of the width (256 of 320, 384 of 480) and the keys the rest less 6 on each
// side: 262 = 256 + 6 and 52 = 64 - 12. Four keys with five 6-point gaps split the height: (251 -
// 30) / 4 = 55.25 and (197 - 30) / 4 = 41.75.
TEST_F(SymbolsTest, GeometryInBothOrientations) {
  writeList(sample());
  struct Case {
    Rect frame;
    bool landscape;
    Rect gridBuilt, gridLaidOut, barBuilt, barLaidOut;
    double keyX, keyWidth, keyHeight, item, mail;
  };
  const Case cases[] = {
      {Rect(0, 0, 320, 251), false, Rect(0, 6, 256, 210), Rect(0, 6, 256, 204), Rect(0, 216, 256, 35),
       Rect(0, 210, 256, 35), 262, 52, 55.25, 64, 128},
      {Rect(0, 0, 480, 197), true, Rect(0, 6, 384, 156), Rect(0, 6, 384, 150), Rect(0, 162, 384, 35),
       Rect(0, 156, 384, 35), 390, 84, 41.75, 384.0 / 7, 128},
  };
  for (const Case& c : cases) {
    auto panel = makePanel(c.frame, "常用", c.landscape);
    // As built, the grid runs from y 6 and takes the height left above the 35-point bar: 251 - 6 -
    // 35 = 210.
    EXPECT_EQ(panel->collectionView->frame(), c.gridBuilt);
    EXPECT_EQ(panel->tblBottom->frame(), c.barBuilt);
    // After layout the grid loses another 6 and the bar moves up to 210, so its bottom at 245
    // leaves a 6-point margin like the keys.
    panel->layoutIfNeeded();
    EXPECT_EQ(panel->collectionView->frame(), c.gridLaidOut);
    EXPECT_EQ(panel->tblBottom->frame(), c.barLaidOut);
    // A cell is a quarter of the grid in portrait (64) and a seventh of it in landscape; mail
    // addresses always get 128.
    EXPECT_DOUBLE_EQ(panel->itemSizeWidth(), c.item);
    EXPECT_DOUBLE_EQ(panel->mailWidth(), c.mail);
    auto keys = panel->buttons();
    ASSERT_EQ(keys.size(), 4u);
    const char* texts[] = {"返回", "⌫", "↑", "↓"};
    for (int i = 0; i < 4; ++i) {
      // The keys are, in order, return, delete, page up and page down, each with its index and the
      // Cand type.
      EXPECT_EQ(keys[i]->Digtal, texts[i]);
      EXPECT_EQ(keys[i]->Index, i);
      EXPECT_EQ(keys[i]->KType, KeyboardType::Cand);
      EXPECT_EQ(keys[i]->frame(), Rect(c.keyX, 6 + i * (c.keyHeight + 6), c.keyWidth, c.keyHeight));
    }
  }
}

// The panel opens on 数字 and then switches with setupData and reloadData, so widths are checked
// after a switch too. 128-wide mail cells fit 2 to a row in 256 and 3 in 384, exactly 3 * 128.
TEST_F(SymbolsTest, CellWidthsPerCategoryAndOrientation) {
  writeList(sample());
  struct Case {
    double width;
    bool landscape;
    std::string category;
    double cell;
    int perRow;
  };
  const Case cases[] = {{320, false, "常用", 64, 4},
                        {320, false, "邮件", 128, 2},
                        {480, true, "常用", 384.0 / 7, 7},
                        {480, true, "邮件", 128, 3}};
  for (const Case& c : cases) {
    auto panel = makePanel(Rect(0, 0, c.width, 251), "数字", c.landscape);
    panel->setupData(c.category);
    panel->collectionView->reloadData();
    panel->layoutIfNeeded();
    auto& grid = *panel->collectionView;
    // Rows are 40 high, and the integer division gives the row: in portrait mail, item 2 starts
    // the second row at y 40.
    for (long i = 0; i < grid.numberOfItemsInSection(0); ++i) {
      Rect item = *grid.frameForItemAtIndexPath({0, i});
      EXPECT_DOUBLE_EQ(item.width(), c.cell) << c.category;
      EXPECT_DOUBLE_EQ(item.height(), 40);
      EXPECT_NEAR(item.y(), 40 * (i / c.perRow), 1e-9) << c.category << " item " << i;
    }
  }
}

TEST_F(SymbolsTest, OpeningSelectsTheCategorySegmentAndRebuildsCleanly) {
  writeList(sample());
  struct Case {
    std::string category;
    long segment;
    std::size_t count;
  };
  // 数字 leaves the bar on segment 0, as 常用 does, while 表情 selects segment 3.
  const Case cases[] = {{"常用", 0, 3}, {"表情", 3, 2}, {"数字", 0, 100}};
  for (const Case& c : cases) {
    auto panel = makePanel(Rect(0, 0, 320, 251), c.category);
    EXPECT_EQ(panel->keyboardType, KeyboardType::Symbol);
    EXPECT_EQ(panel->curCategory, c.category);
    EXPECT_EQ(panel->tblBottom->selectedSegmentIndex(), c.segment);
    // The bar always carries 22 titles, whatever category is open.
    EXPECT_EQ(panel->tblBottom->sectionTitles().size(), 22u);
    EXPECT_EQ(panel->collectionViewData.size(), c.count);
    // A second initLayout must replace what the first one built: the counts below are those of one
    // build.
    panel->initLayout(c.category);
    EXPECT_EQ(panel->subviews().size(), 6u);  // one grid, one bar, four keys
    EXPECT_EQ(panel->buttons().size(), 4u);
  }
}

TEST_F(SymbolsTest, MissingOrMalformedListsGiveAnEmptyGrid) {
  // No list file is in the bundle yet, so the grid opens empty but the four keys are still built.
  auto panel = makePanel(Rect(0, 0, 320, 251), "常用");  // no EmojisList in the bundle
  panel->layoutIfNeeded();
  EXPECT_TRUE(panel->collectionViewData.empty());
  EXPECT_EQ(panel->collectionView->numberOfItemsInSection(0), 0);
  EXPECT_EQ(panel->buttons().size(), 4u);

  // Text that cannot be parsed as a property list reads as an empty list.
  tavrini::test::WriteFile(bundle.path() / "EmojisList.plist", "not a property list");
  EXPECT_TRUE(panel->emojiListForCategory("常用").empty());
  // A root that is an array, not a dictionary, also reads as empty.
  writeList(PlistValue(PlistValue::Array{"a list, not a dictionary"}));
  EXPECT_TRUE(panel->emojiListForCategory("常用").empty());

  writeList(sample());
  EXPECT_TRUE(panel->emojiListForCategory("部首").empty());  // missing category
  EXPECT_TRUE(panel->emojiListForCategory("俄语").empty());  // not an array
  // Within an array only the string entries are kept, in their order; the number 7 is dropped.
  EXPECT_EQ(panel->emojiListForCategory("希腊"),
            (std::vector<std::string>{"α", "β"}));  // non-strings left out
  // No category yields an empty list.
  EXPECT_TRUE(panel->emojiListForCategory(std::nullopt).empty());
}

TEST_F(SymbolsTest, TouchingAnotherSegmentShowsItsCategoryFromTheTop) {
  writeList(sample());
  auto window = std::make_shared<ui::Window>(Rect(0, 0, 320, 251));
  auto panel = makePanel(Rect(0, 0, 320, 251), "数字");
  window->addSubview(panel);
  panel->layoutIfNeeded();
  // 100 symbols in 4-cell rows make 25 rows of 40, so 200 is a reachable offset.
  panel->collectionView->setContentOffset({0, 200});

  // The selected segment changes nothing.
  Rect first = panel->tblBottom->frameForSegment(0);
  // The bar is laid out at y 210 and is 35 high, so 227 is within it.
  window->tap({first.midX(), 210 + 17});
  EXPECT_EQ(panel->curCategory, "数字");
  // Tapping the segment already selected keeps the category and the scroll position.
  EXPECT_EQ(panel->collectionView->contentOffset(), ui::Point(0, 200));

  Rect emoticons = panel->tblBottom->frameForSegment(3);
  window->tap({emoticons.midX(), 210 + 17});
  EXPECT_EQ(panel->tblBottom->selectedSegmentIndex(), 3);
  EXPECT_EQ(panel->curCategory, "表情");
  // Switching category scrolls the grid back to the top.
  EXPECT_EQ(panel->collectionView->contentOffset(), ui::Point(0, 0));
  panel->layoutIfNeeded();
  // Cell 1 of 表情 in the sample is "-_-".
  EXPECT_EQ(gridCellLabel(*panel->collectionView->cellForItemAtIndexPath({0, 1}))->text(), "-_-");
}

TEST_F(SymbolsTest, TappedSymbolAndReturnKeyAreReportedPagingKeysAreNot) {
  writeList(sample());
  auto window = std::make_shared<ui::Window>(Rect(0, 0, 320, 251));
  auto panel = makePanel(Rect(0, 0, 320, 251), "数字");
  window->addSubview(panel);
  panel->layoutIfNeeded();

  Rect cell = *panel->collectionView->frameForItemAtIndexPath({0, 5});
  // Cell frames are in grid coordinates, and the grid sits 6 below the panel, which is at the
  // window origin; this holds because the offset is still 0.
  window->tap({cell.midX(), 6 + cell.midY()});
  // A symbol cell is reported once, as a Symbol click from a collection-view cell whose label
  // holds the tapped symbol.
  ASSERT_EQ(recorder.clicks.size(), 1u);
  EXPECT_EQ(recorder.clicks[0].type, KeyboardType::Symbol);
  EXPECT_EQ(recorder.clicks[0].cType, ControlType::CollectionViewCell);
  EXPECT_EQ(gridCellLabel(*recorder.clicks[0].sender)->text(), "s5");

  // Page down and page up are tapped before return.
  for (int key : {3, 2, 0}) {
    Rect frame = panel->buttons()[key]->frame();
    window->tap({frame.midX(), frame.midY()});
  }
  // Only the return key adds a report, as a Button click sent by key 0.
  ASSERT_EQ(recorder.clicks.size(), 2u);
  EXPECT_EQ(recorder.clicks[1].sender, panel->buttons()[0].get());
  EXPECT_EQ(recorder.clicks[1].type, KeyboardType::Symbol);
  EXPECT_EQ(recorder.clicks[1].cType, ControlType::Button);
}

TEST_F(SymbolsTest, PagingKeysMoveOneGridHeight) {
  writeList(sample());
  // The laid-out grid is 204 high, so the largest offset is 1000 - 204 = 796.
  auto panel = makePanel(Rect(0, 0, 320, 251), "数字");  // 25 rows: 1000 points
  panel->layoutIfNeeded();
  auto& grid = *panel->collectionView;
  struct Case {
    int key;
    double from, to;
  };
  // Page up subtracts 204, stopping at 0: 300 gives 96 and 100 gives 0. Page down adds 204,
  // stopping at the end: 700 + 204 = 904 gives 796.
  const Case cases[] = {{2, 300, 96}, {2, 100, 0}, {2, 0, 0}, {3, 0, 204}, {3, 700, 796}};
  for (const Case& c : cases) {
    grid.setContentOffset({0, c.from});
    panel->btnKeyButtonClick(*panel->buttons()[c.key]);
    // The offset is read only after the main run loop has advanced.
    platform::RunLoop::main().advance(1);
    EXPECT_DOUBLE_EQ(grid.contentOffset().y, c.to) << c.from;
  }
  panel->setupData("常用");
  grid.reloadData();
  grid.layoutIfNeeded();
  grid.setContentOffset({0, 0});
  panel->btnKeyButtonClick(*panel->buttons()[3]);
  platform::RunLoop::main().advance(1);
  // 常用 holds one row of 40, shorter than the grid, so page down leaves the offset at 0.
  EXPECT_DOUBLE_EQ(grid.contentOffset().y, 0);
}

TEST_F(SymbolsTest, ShippedListHoldsEveryCategory) {
  // These tests read the bundle built with the program instead of the fixture's.
  test::ScopedEnv shipped("TAVRINI_BUNDLE", TAVRINI_TEST_BUNDLE_DIR);
  SymbolsLayout panel(Rect(0, 0, 320, 251));
  for (const auto& title : SymbolsLayout::bottomArray())
    EXPECT_GE(panel.emojiListForCategory(title).size(), 10u) << title;
  auto mail = panel.emojiListForCategory("邮件");
  EXPECT_NE(std::find(mail.begin(), mail.end(), "@gmail.com"), mail.end());
}

// Pinyin is written with four tone marks on six vowels; letters with other
// diacritics (ő, ű) only look alike.
TEST_F(SymbolsTest, ShippedPinyinCategoryIsTheToneMarkedVowels) {
  test::ScopedEnv shipped("TAVRINI_BUNDLE", TAVRINI_TEST_BUNDLE_DIR);
  SymbolsLayout panel(Rect(0, 0, 320, 251));
  // Six vowels, a, o, e, i and u with four tone marks each, then ü bare and with four: 25 entries
  // in this order.
  EXPECT_EQ(panel.emojiListForCategory("拼音"),
            (std::vector<std::string>{"ā", "á", "ǎ", "à", "ō", "ó", "ǒ", "ò", "ē", "é", "ě", "è", "ī",
                                      "í", "ǐ", "ì", "ū", "ú", "ǔ", "ù", "ü", "ǖ", "ǘ", "ǚ", "ǜ"}));
}

// "^_^" opens 表情: the colour faces and hand gestures are there beside the
// text faces, and 对象 keeps the animals, food and things.
TEST_F(SymbolsTest, ShippedFacesAndHandsAreUnderExpressions) {
  test::ScopedEnv shipped("TAVRINI_BUNDLE", TAVRINI_TEST_BUNDLE_DIR);
  SymbolsLayout panel(Rect(0, 0, 320, 251));
  const auto faces = panel.emojiListForCategory("表情");
  const auto objects = panel.emojiListForCategory("对象");
  auto holds = [](const std::vector<std::string>& list, const char* symbol) {
    return std::find(list.begin(), list.end(), symbol) != list.end();
  };
  ASSERT_FALSE(faces.empty());
  // Opening on "^_^" means it must be the first entry of 表情.
  EXPECT_EQ(faces.front(), "^_^");
  // Faces and hands belong to 表情 only, and animals, food and things to 对象 only.
  for (const char* symbol : {"^_^", "😀", "😂", "😭", "👍", "👌", "🙏", "👏"}) {
    EXPECT_TRUE(holds(faces, symbol)) << symbol;
    EXPECT_FALSE(holds(objects, symbol)) << symbol;
  }
  for (const char* symbol : {"🐶", "🍎", "⚽", "📱"}) {
    EXPECT_TRUE(holds(objects, symbol)) << symbol;
    EXPECT_FALSE(holds(faces, symbol)) << symbol;
  }
}

// No cell shows a box of hex digits: every symbol of every category is drawn
// by the cell label's font or an installed font it falls back on.
TEST_F(SymbolsTest, ShippedSymbolsAreAllDrawnByInstalledFonts) {
  test::ScopedEnv shipped("TAVRINI_BUNDLE", TAVRINI_TEST_BUNDLE_DIR);
  size_t cells = 0;
  for (const auto& title : SymbolsLayout::bottomArray()) {
    auto panel = makePanel(Rect(0, 0, 320, 251), title);
    panel->layoutIfNeeded();
    ASSERT_FALSE(panel->collectionViewData.empty()) << title;
    // The font is the one the first cell's label uses in that category.
    const ui::Font font = gridCellLabel(*panel->collectionView->cellForItemAtIndexPath({0, 0}))->font();
    for (const auto& symbol : panel->collectionViewData) {
      // A missing-glyph count of 0 means the font or a fallback draws every character of the
      // symbol.
      EXPECT_EQ(font.missingGlyphs(symbol), 0) << title << " " << symbol;
      ++cells;
    }
  }
  // The total guards against the loop passing because the lists were nearly empty.
  EXPECT_GT(cells, 2000u);
}

// The list tool's sources, as the build passes them: our curated lists first.
std::vector<std::string> emojiSources() {
  std::vector<std::string> sources;
  // The build passes the sources as one string separated by '|'; the first one is the curated
  // source.
  std::istringstream list(TAVRINI_TEST_EMOJI_SOURCES);
  for (std::string source; std::getline(list, source, '|');) sources.push_back(source);
  return sources;
}

// A face with a space inside is one cell, so a tap inserts the whole face:
// no category holds two neighbours that, joined by a space, are (part of) an
// entry that the curated source writes with a space.
TEST_F(SymbolsTest, ShippedFacesWithASpaceAreOneCellEach) {
  test::ScopedEnv shipped("TAVRINI_BUNDLE", TAVRINI_TEST_BUNDLE_DIR);
  SymbolsLayout panel(Rect(0, 0, 320, 251));
  const auto faces = panel.emojiListForCategory("表情");
  // A face written with a space inside must be present as one entry.
  EXPECT_NE(std::find(faces.begin(), faces.end(), "m(_ _)m"), faces.end());

  // The quoted entries with a space, read from the source's text.
  std::vector<std::string> spaced;
  std::istringstream source(tavrini::test::ReadFile(emojiSources().at(0)));
  // The capture is the text between two quotes that holds at least one space and no quote.
  const std::regex quoted("\"([^\"]* [^\"]*)\"");
  for (std::string line; std::getline(source, line);) {
    // Empty lines and lines starting with '#' are skipped, so commented-out text is not checked.
    if (line.empty() || line[0] == '#') continue;
    for (std::sregex_iterator it(line.begin(), line.end(), quoted), end; it != end; ++it)
      spaced.push_back((*it)[1]);
  }
  ASSERT_FALSE(spaced.empty());
  std::vector<std::string> everything;
  for (const auto& title : SymbolsLayout::bottomArray()) {
    const auto list = panel.emojiListForCategory(title);
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
      // If two neighbours joined by a space were part of a spaced entry, the tool would have split
      // that entry into cells.
      const std::string joined = list[i] + " " + list[i + 1];
      for (const auto& entry : spaced)
        EXPECT_EQ(entry.find(joined), std::string::npos) << title << " cells " << i << ", " << i + 1;
    }
    everything.insert(everything.end(), list.begin(), list.end());
  }
  // Each spaced entry must also appear whole in some category.
  for (const auto& entry : spaced)
    EXPECT_NE(std::find(everything.begin(), everything.end(), entry), everything.end()) << entry;
}

// The tool reads an entry between quotes whole and a lone quote as itself;
// a quote left open stops it with one line naming the file and the line.
TEST_F(SymbolsTest, ListToolTakesQuotedEntriesWholeAndRefusesAnOpenQuote) {
  const std::string curated = tavrini::test::ReadFile(emojiSources().at(0));
  ASSERT_FALSE(curated.empty());
  // run writes the curated text plus a 表情 section holding extra, then runs the list tool on it and
  // the other sources. The tool writes EmojisList.plist into the bundle the panels read, and its
  // stderr goes to errors.txt. The result is the exit status, or -1 if the tool did not exit
  // normally.
  auto run = [&](const std::string& extra, std::string& errors) {
    tavrini::test::WriteFile(bundle.path() / "curated.txt", curated + "\n[表情]\n" + extra + "\n");
    std::string command = "ASAN_OPTIONS=detect_leaks=0 '" TAVRINI_TEST_EMOJILIST_TOOL "' '" +
                          (bundle.path() / "EmojisList.plist").string() + "' '" +
                          (bundle.path() / "curated.txt").string() + "'";
    const auto sources = emojiSources();
    // The remaining sources follow in the order the build gave them, starting from the second.
    for (std::size_t i = 1; i < sources.size(); ++i) command += " '" + sources[i] + "'";
    command += " 2>'" + (bundle.path() / "errors.txt").string() + "'";
    const int status = std::system(command.c_str());
    errors = tavrini::test::ReadFile(bundle.path() / "errors.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string errors;
  // 𠄡 and the private-use character are in no installed font: left out.
  ASSERT_EQ(run("\"( ^ )\" \" \U00020121 \"a\"b\" \U000F0000 z", errors), 0) << errors;
  SymbolsLayout panel(Rect(0, 0, 320, 251));
  const auto faces = panel.emojiListForCategory("表情");
  const auto added = std::find(faces.begin(), faces.end(), "( ^ )");
  // This makes sure four entries exist from the match onward before the range is copied.
  ASSERT_LE(added + 4, faces.end());
  EXPECT_EQ(std::vector<std::string>(added, added + 4),
            (std::vector<std::string>{"( ^ )", "\"", "a\"b", "z"}));
  for (const auto& title : SymbolsLayout::bottomArray()) {
    const auto list = panel.emojiListForCategory(title);
    EXPECT_EQ(std::find(list.begin(), list.end(), "\U00020121"), list.end()) << title;
  }

  const int lines = static_cast<int>(std::count(curated.begin(), curated.end(), '\n')) + 3;
  // An open quote makes the tool exit with status 1 and write exactly one error line.
  EXPECT_EQ(run("^_^ \"m(_ _)m", errors), 1);
  EXPECT_EQ(errors, "tavrini-emojilist: " + (bundle.path() / "curated.txt").string() + ":" +
                        std::to_string(lines) + ": a quoted entry is not closed\n");
}

}  // namespace
}  // namespace tavrini::keyboard
