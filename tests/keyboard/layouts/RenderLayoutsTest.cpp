// PNGs of the three layouts in both orientations, drawn with the bundle's
// own images, into the build's renders/layouts folder: the nine-key pad with a list
// of syllables, the letter keyboard in pinyin, Wubi and English (shift off
// and on) and the number pad. The checks here are the ones a picture can
// fail on: its size, and on every key a hint clear of the key's main text
// and every text on the key's face, clear of its edges; the pictures
// themselves are for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "keyboard/layouts/Key26Layout.h"
#include "keyboard/layouts/NumberKeyLayout.h"
#include "keyboard/layouts/T9KeyLayout.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/Render.h"
#include "tests/keyboard/views/TextsInside.h"

namespace tavrini::keyboard::test {
namespace {

using ui::Rect;

std::filesystem::path renderFolder() {
  return ui::Image::defaultBundleFolder().parent_path() / "renders" / "layouts";
}

struct Orientation {
  const char* name;
  Rect frame;
  bool landscape;
};
const Orientation kOrientations[] = {{"portrait", Rect(0, 0, 320, 216), false},
                                     {"landscape", Rect(0, 0, 480, 162), true}};

class RenderLayoutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::main().reset();
    ui::Image::setBundleFolder(ui::Image::defaultBundleFolder());
    ui::Image::clearCache();
    std::filesystem::create_directories(renderFolder());
  }
  void TearDown() override { ui::Image::clearCache(); }

  // Draws `layout` on the keyboard's grey, the way the keyboard shows it.
  void render(const std::shared_ptr<KeyboardBase>& layout, const std::string& name) {
    auto back = std::make_shared<ui::View>(Rect({0, 0}, layout->frame().size));
    back->setBackgroundColor(ui::Color::rgb255(209, 213, 219));
    back->addSubview(layout);
    layout->setNeedsLayout();
    auto path = renderFolder() / (name + ".png");
    ASSERT_TRUE(ui::renderToPNG(*back, path)) << path;
    auto image = ui::renderToImage(*back);
    EXPECT_EQ(image.pixelWidth(), static_cast<int>(layout->frame().width() * 2));
    expectTextsClear(*layout, name);
    if (auto* pad = dynamic_cast<T9KeyLayout*>(layout.get())) expectRowTextsInside(*pad->tblleft, name);
    if (auto* pad = dynamic_cast<NumberKeyLayout*>(layout.get())) expectRowTextsInside(*pad->tblleft, name);
    // The looks that set label frames of their own hold until a key is laid
    // out again (after a rotation): then the keys place their labels.
    for (const auto& key : layout->buttons()) key->setNeedsLayout();
    layout->layoutIfNeeded();
    expectTextsClear(*layout, name + ", keys laid out again");
  }

  // Every row on screen of the list left of the keys shows its text inside
  // the row, clear of its edges and of the separator line at its foot.
  static void expectRowTextsInside(const ui::ListView& list, const std::string& name) {
    int rows = 0;
    for (std::size_t row = 0; row < list.numberOfCells(); ++row) {
      const ui::View* content = list.contentViewForRow(row);
      if (!content) continue;
      ++rows;
      test::expectTextsInside(*content, content->bounds().inset({0, 0, 1, 0}), test::kCellMargin,
                              name + ", row " + std::to_string(row));
    }
    EXPECT_GT(rows, 0) << name;
  }

  // On every key every text lies on the key's face, clear of its edges, and
  // the glyphs of the small hint (lblDigtal over letters) and of the main
  // text (lblLetters) a clear gap apart. What counts is the box round the
  // drawn glyphs, not the labels' frames, which overlap by design and are
  // wider and taller than the text.
  static void expectTextsClear(const KeyboardBase& layout, const std::string& name) {
    constexpr double kGap = 2;  // points: glyphs closer than this read as touching
    test::expectKeyTextsInside(layout.buttons(), name);
    for (const auto& key : layout.buttons()) {
      auto glyphs = [&](const std::shared_ptr<ui::Label>& label) {
        if (!label || label->isHidden()) return Rect();
        Rect r = label->textGlyphBounds();
        return r.isEmpty() ? r : label->convertRectToView(r, key.get());
      };
      const Rect hint = glyphs(key->lblDigtal), main = glyphs(key->lblLetters);
      if (hint.isEmpty() || main.isEmpty()) continue;
      EXPECT_FALSE(hint.insetBy(-kGap / 2, -kGap / 2).intersects(main.insetBy(-kGap / 2, -kGap / 2)))
          << name << ", key " << key->Index << ": \"" << key->lblDigtal->text() << "\" " << hint << " over \""
          << key->lblLetters->text() << "\" " << main;
    }
  }
};

TEST_F(RenderLayoutsTest, NineKeyPadWithSyllables) {
  for (const Orientation& o : kOrientations) {
    auto pad = std::make_shared<T9KeyLayout>(o.frame);
    pad->isLandscape = o.landscape;
    pad->setKeyboardStyle(KeyboardStyle::White);
    pad->tbldata = {"ni", "zhuang", "mi", "nh", "oh", "m", "n", "o"};
    pad->bOrigin = false;
    pad->tblleft->setNumberOfCells(pad->tbldata.size());
    pad->tblleft->reloadData();
    pad->getWorkModeKey(true);
    render(pad, std::string("t9_syllables_") + o.name);
    EXPECT_EQ(pad->tblleft->tableView().contentOffset().y, 0);  // scrolled to the top
  }
}

TEST_F(RenderLayoutsTest, NineKeyPadWithPunctuation) {
  for (const Orientation& o : kOrientations) {
    auto pad = std::make_shared<T9KeyLayout>(o.frame);
    pad->isLandscape = o.landscape;
    pad->setKeyboardStyle(KeyboardStyle::White);
    render(pad, std::string("t9_punctuation_") + o.name);
  }
}

TEST_F(RenderLayoutsTest, LetterKeyboardInEachMode) {
  struct Look {
    const char* name;
    InputMode mode;
    bool shift;
    bool composing;
  };
  const Look looks[] = {{"pinyin", InputMode::ChineseABC, false, false},
                        {"pinyin_composing", InputMode::ChineseABC, false, true},
                        {"wubi", InputMode::ChineseWB, false, false},
                        {"english", InputMode::English, false, false},
                        {"english_shift", InputMode::English, true, false}};
  for (const Orientation& o : kOrientations) {
    for (const Look& look : looks) {
      // Made the way the controller makes it: built first, then the flag,
      // laid out, then given the look of the input method.
      auto layout = std::make_shared<Key26Layout>(o.frame);
      layout->isLandscape = o.landscape;
      layout->layoutIfNeeded();
      layout->inputMode = look.mode;
      layout->altKey2Split(look.mode);
      layout->getRightSwitchKey();
      if (look.mode == InputMode::ChineseABC) layout->getWorkModeKey(look.composing);
      if (look.shift) layout->altKeyPressed(nullptr);
      render(layout, std::string("key26_") + look.name + "_" + o.name);
    }
  }
}

TEST_F(RenderLayoutsTest, NumberPad) {
  for (const Orientation& o : kOrientations) {
    auto pad = std::make_shared<NumberKeyLayout>(o.frame);
    pad->isLandscape = o.landscape;
    render(pad, std::string("number_") + o.name);
  }
}

}  // namespace
}  // namespace tavrini::keyboard::test
