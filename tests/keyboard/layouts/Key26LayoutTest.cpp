// The letter keyboard: construction, geometry in both orientations and the
// first build with portrait values, wiring and touch margins, every key's
// event, shift in English, the looks of the input modes and of composition.
#include <gtest/gtest.h>

#include "keyboard/layouts/Key26Layout.h"
#include "keyboard/layouts/LayoutParts.h"
#include "tests/keyboard/layouts/LayoutFixture.h"

namespace tavrini::keyboard::test {
namespace {

using ui::Image;
using ui::Rect;

// The eight images get red shades 10, 30, …, 150. The checks compare shared pointers, so they pass
// only if Image::named hands back the same instance for the same name.
class Key26LayoutTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    // Distinct images, so a test can tell which one a key shows.
    int shade = 10;
    for (const char* name : {"caplock.png", "caplock_choose.png", "en.png", "cn.png",
                             "white_keyboard_9_normal.png", "white_keyboard_9_pressd.png",
                             "white_keyboard_9_gray_normal.png", "white_keyboard_9_gray_pressed.png"}) {
      writeImage(name, 4, 4, ui::Color::rgb255(shade, 0, 0));
      shade += 20;
    }
  }
  std::shared_ptr<Key26Layout> make(Rect frame = Rect(0, 0, 320, 216)) {
    return std::make_shared<Key26Layout>(frame);
  }
  static std::shared_ptr<Image> image(const char* name) { return Image::named(name); }
  // letterLabels reads the visible labels of keys 0–25, while letters reads their Letters fields.
  // The two can differ: in pinyin the labels are uppercase but the letters stay lowercase.
  static std::string letterLabels(const Key26Layout& layout) {
    std::string text;
    for (std::size_t i = 0; i < 26; ++i) text += layout.buttons()[i]->lblLetters->text();
    return text;
  }
  static std::string letters(const Key26Layout& layout) {
    std::string text;
    for (std::size_t i = 0; i < 26; ++i) text += layout.buttons()[i]->Letters;
    return text;
  }
};

// The three row tables hold 10 + 9 + 7 = 26 letter keys, at indexes 0–25. Each row entry pairs a
// symbol with a letter, such as {"1", "q"}.
TEST_F(Key26LayoutTest, ConstructionBuildsAllKeysFromTheRowTables) {
  auto layout = make();
  EXPECT_FALSE(layout->altPressed);
  EXPECT_EQ(layout->inputMode, InputMode::English);
  EXPECT_EQ(layout->keyboardType, KeyboardType::ABC);
  EXPECT_EQ(layout->stringListaABCrow1().size(), 10u);
  EXPECT_EQ(layout->stringListaABCrow2().size(), 9u);
  EXPECT_EQ(layout->stringListaABCrow3().size(), 7u);
  expectKeys(*layout, k26Portrait);
  EXPECT_EQ(letters(*layout), "qwertyuiopasdfghjklzxcvbnm");
}

// A layout built on a landscape frame keeps portrait values until isLandscape is set and a layout
// pass runs. A pass with nothing changed must not move any key.
TEST_F(Key26LayoutTest, KeysFollowTheFormulasAndMoveOnTheNextLayoutPass) {
  // Built before anyone sets the flag: portrait values on a landscape frame.
  auto layout = make(Rect(0, 0, 480, 162));
  expectKeys(*layout, k26FirstBuild);
  layout->isLandscape = true;
  layout->setNeedsLayout();
  layout->layoutIfNeeded();
  expectKeys(*layout, k26Landscape);
  // A pass with nothing changed moves nothing.
  layout->setNeedsLayout();
  layout->layoutIfNeeded();
  expectKeys(*layout, k26Landscape);

  layout->setFrame(Rect(0, 0, 320, 216));
  layout->isLandscape = false;
  layout->setNeedsLayout();
  layout->layoutIfNeeded();
  expectKeys(*layout, k26Portrait);

  // The spot checks of a wide landscape keyboard: 568 x 162.
  auto wide = make(Rect(0, 0, 568, 162));
  // On the 568-point frame, flipping the flag changes keyWidth and keyHeight at once, without a
  // layout pass: 50.8 becomes 51.8 and 27 becomes 33.75.
  EXPECT_DOUBLE_EQ(wide->keyWidth(), 50.8);
  EXPECT_DOUBLE_EQ(wide->keyHeight(), 27);
  wide->isLandscape = true;
  EXPECT_DOUBLE_EQ(wide->keyWidth(), 51.8);
  EXPECT_DOUBLE_EQ(wide->keyHeight(), 33.75);
  EXPECT_NEAR(wide->keyFrame(27).x(), 488.8, 1e-9);
  EXPECT_NEAR(wide->keyFrame(31).width(), 109.7, 1e-9);
}

// Keys 0–25, 27 and 32 each carry one hold recognizer, and every key sends touch-up to
// keyPressed:. Row one fills indexes 0–9, so 10 and 18 are the ends of the nine-key middle row
// ("a" and "l"). Only those two get a margin of 20; every other key gets 5.
TEST_F(Key26LayoutTest, WiringInsetsAndTheWideTouchAreasOfTheMiddleRowEnds) {
  auto layout = make();
  auto keys = layout->buttons();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const bool held = i < 26 || i == 27 || i == 32;
    EXPECT_EQ(keys[i]->gestureRecognizers().size(), held ? 1u : 0u) << i;
    EXPECT_EQ(keys[i]->actionsForTarget(layout.get(), ui::TouchUpInside),
              std::vector<std::string>{"keyPressed:"});
    EXPECT_EQ(keys[i]->contentEdgeInsets(), (ui::EdgeInsets{0, 1, 0, 0})) << i;
    EXPECT_EQ(keys[i]->KType, KeyboardType::ABC);
    EXPECT_EQ(keys[i]->margin, i == 10 || i == 18 ? 20 : 5) << i;
  }
  host(layout);
  // Touches at x = 5 and x = 315 land outside the keys' frames, yet the wide margins hand them to
  // "a" and "l".
  EXPECT_EQ(window->viewAt({5, 80}), keys[10].get());
  EXPECT_EQ(window->viewAt({315, 80}), keys[18].get());
  // The wide margins take only touches that land on no key: the right edge
  // of "k" stays with "k", the gap beside it goes to the nearer margin.
  const Rect k = keys[17]->frame();
  EXPECT_EQ(window->viewAt({k.maxX() - 1, 80}), keys[17].get());
  EXPECT_EQ(window->viewAt({k.x() + 1, 80}), keys[17].get());
  EXPECT_EQ(window->viewAt({k.maxX() + 2, 80}), keys[18].get());
  // Half a point right of "a" falls in the gap, and "a"'s wide margin still claims it.
  EXPECT_EQ(window->viewAt({keys[10]->frame().maxX() + 0.5, 80}), keys[10].get());
}

// The test runs in English and in pinyin. A tap gives one click carrying the key's portrait-table
// symbol and letters. A hold gives two press events and no click on held keys, and no press at all
// on the others.
TEST_F(Key26LayoutTest, EveryKeyReportsItselfOnTapAndHold) {
  for (InputMode mode : {InputMode::English, InputMode::ChineseABC}) {
    auto layout = make();
    layout->inputMode = mode;
    host(layout);
    auto keys = layout->buttons();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      SCOPED_TRACE("key " + std::to_string(i));
      recorder.clear();
      tap(*keys[i]);
      // In English, shift handles the tap itself; the second tap turns it back off, so altPressed
      // is false when the loop ends.
      if (i == 26 && mode == InputMode::English) {
        EXPECT_TRUE(recorder.clicks.empty());  // shift stays inside
        tap(*keys[i]);
        continue;
      }
      ASSERT_EQ(recorder.clicks.size(), 1u);
      EXPECT_EQ(recorder.clicks[0].sender, keys[i].get());
      EXPECT_EQ(recorder.clicks[0].type, KeyboardType::ABC);
      EXPECT_EQ(recorder.clicks[0].cType, ControlType::Button);
      EXPECT_EQ(recorder.clicks[0].digtal, k26Portrait[i].digtal);
      EXPECT_EQ(recorder.clicks[0].letters, k26Portrait[i].letters);

      recorder.clear();
      hold(*keys[i]);
      if (i < 26 || i == 27 || i == 32) {
        ASSERT_EQ(recorder.presses.size(), 2u);
        EXPECT_EQ(recorder.presses[0].sender, keys[i].get());
        EXPECT_EQ(recorder.presses[0].type, KeyboardType::ABC);
        EXPECT_EQ(recorder.presses[0].cType, ControlType::Button);
        EXPECT_TRUE(recorder.clicks.empty());
      } else {
        EXPECT_TRUE(recorder.presses.empty());
      }
    }
    EXPECT_FALSE(layout->altPressed);
  }
}

TEST_F(Key26LayoutTest, ShiftInEnglishTogglesTheCaseOfTheLetterKeys) {
  auto layout = make();
  host(layout);
  // This call sets the English look, which is the one where shift switches case instead of typing.
  layout->altKey2Split(InputMode::English);
  auto shift = layout->buttons()[26];

  tap(*shift);
  EXPECT_TRUE(recorder.clicks.empty());
  EXPECT_TRUE(layout->altPressed);
  EXPECT_EQ(letters(*layout), "QWERTYUIOPASDFGHJKLZXCVBNM");
  EXPECT_EQ(letterLabels(*layout), "QWERTYUIOPASDFGHJKLZXCVBNM");
  EXPECT_EQ(shift->Digtal, "⬆︎");
  EXPECT_EQ(shift->imageKView->image(), image("caplock_choose.png"));
  EXPECT_EQ(layout->buttons()[0]->Digtal, "1");  // symbols keep their case

  tap(*shift);
  EXPECT_FALSE(layout->altPressed);
  EXPECT_EQ(letters(*layout), "qwertyuiopasdfghjklzxcvbnm");
  EXPECT_EQ(letterLabels(*layout), "qwertyuiopasdfghjklzxcvbnm");
  EXPECT_EQ(shift->Digtal, "⇧");
  EXPECT_EQ(shift->imageKView->image(), image("caplock.png"));

  // The English look whatever the flag: the next tap only clears the flag.
  tap(*shift);
  // Calling this again while the flag is set brings back lowercase but leaves altPressed true. The
  // next tap therefore only clears the flag and changes no letters.
  layout->altKey2Split(InputMode::English);
  EXPECT_TRUE(layout->altPressed);
  EXPECT_EQ(letters(*layout), "qwertyuiopasdfghjklzxcvbnm");
  tap(*shift);
  EXPECT_FALSE(layout->altPressed);
  EXPECT_EQ(letters(*layout), "qwertyuiopasdfghjklzxcvbnm");

  // The row tables are never touched.
  EXPECT_EQ(layout->stringListaABCrow1()[0], (std::vector<std::string>{"1", "q"}));
}

// What the mode-dependent keys show and report after the controller's calls.
struct KeyLook {
  // digtal and letters are what the key reports to the controller; the two label fields are what
  // it displays, with "-" meaning the key has no main label.
  std::string digtal, letters, mainLabel, lettersLabel;
};

// Every mode other than English, Unknown included, gets the Chinese look. Shift becomes "符", the
// language key shows "英", punctuation types "，" with "。" as its letters, and the labels turn
// uppercase while the letters stay lowercase.
TEST_F(Key26LayoutTest, ModeLooksOfPinyinWubiAndEnglish) {
  struct Case {
    const char* name;
    InputMode mode;
    KeyLook shift, language, punctuation;
    bool shiftGlyph;
    const char* languageGlyph;
    const char* punctuationNormal;
    const char* labels;
  };
  const Case cases[] = {
      {"English",
       InputMode::English,
       {"⇧", "", "", ""},
       {"中", "英", "", ""},
       {"符", "", "符", ""},
       true,
       "en.png",
       "white_keyboard_9_gray_normal.png",
       "qwertyuiopasdfghjklzxcvbnm"},
      {"pinyin",
       InputMode::ChineseABC,
       {"符", "", "符", ""},
       {"英", "中", "", ""},
       {"，", "。", "  ，", "  。"},
       false,
       "cn.png",
       "white_keyboard_9_normal.png",
       "QWERTYUIOPASDFGHJKLZXCVBNM"},
      {"Wubi",
       InputMode::ChineseWB,
       {"符", "", "符", ""},
       {"英", "中", "", ""},
       {"，", "。", "  ，", "  。"},
       false,
       "cn.png",
       "white_keyboard_9_normal.png",
       "QWERTYUIOPASDFGHJKLZXCVBNM"},
      {"unknown",
       InputMode::Unknown,
       {"符", "", "符", ""},
       {"英", "中", "", ""},
       {"，", "。", "  ，", "  。"},
       false,
       "cn.png",
       "white_keyboard_9_normal.png",
       "QWERTYUIOPASDFGHJKLZXCVBNM"},
  };
  auto look = [](const KeyButtonBase& key) {
    return KeyLook{key.Digtal, key.Letters, key.lblDigtal ? key.lblDigtal->text() : "-",
                   key.lblLetters ? key.lblLetters->text() : ""};
  };
  auto expectLook = [&](const KeyButtonBase& key, const KeyLook& want, const std::string& what) {
    KeyLook got = look(key);
    EXPECT_EQ(got.digtal, want.digtal) << what;
    EXPECT_EQ(got.letters, want.letters) << what;
    EXPECT_EQ(got.mainLabel, want.mainLabel) << what;
    EXPECT_EQ(got.lettersLabel, want.lettersLabel) << what;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto layout = make();
    // From the other look, so every step shows.
    layout->altKey2Split(c.mode == InputMode::English ? InputMode::ChineseABC : InputMode::English);
    layout->inputMode = c.mode;
    layout->altKey2Split(c.mode);
    layout->getRightSwitchKey();
    auto keys = layout->buttons();
    expectLook(*keys[26], c.shift, "shift");
    expectLook(*keys[28], c.language, "language");
    expectLook(*keys[32], c.punctuation, "punctuation");
    EXPECT_EQ(keys[26]->imageKView->image(), c.shiftGlyph ? image("caplock.png") : nullptr);
    EXPECT_EQ(keys[28]->imageKView->image(), image(c.languageGlyph));
    EXPECT_EQ(keys[32]->backgroundImageForState(ui::ControlStateNormal), image(c.punctuationNormal));
    EXPECT_EQ(letterLabels(*layout), c.labels);
    EXPECT_EQ(letters(*layout), "qwertyuiopasdfghjklzxcvbnm");
    // Key 32's label sits by key 26's size: 0.3 of the height in English, a
    // fixed 0.2 points otherwise.
    const double h = keys[26]->frame().height();
    EXPECT_NEAR(keys[32]->lblDigtal->frame().y(), c.mode == InputMode::English ? 0.3 * h : 0.2, 1e-9);
    EXPECT_NEAR(keys[32]->lblDigtal->frame().height(), 0.4 * h, 1e-9);
    EXPECT_EQ(keys[30]->Digtal, "123");  // untouched by the mode
  }
}

// Composing swaps the texts of keys 26, 30 and 32. Key 26 becomes the "'" separator labelled 分词,
// key 30 takes the comma, and key 32 keeps only "。". Key 30's label also grows from 0.3h/0.4h to
// 0.2h/0.8h, and its background changes from the gray images to the normal ones.
TEST_F(Key26LayoutTest, ComposingLookOfTheWorkModeKeysAndBack) {
  auto layout = make();
  host(layout);
  layout->inputMode = InputMode::ChineseABC;
  layout->altKey2Split(InputMode::ChineseABC);
  layout->getRightSwitchKey();
  layout->getWorkModeKey(false);
  auto keys = layout->buttons();
  auto snapshot = [&] {
    std::vector<std::string> state;
    for (std::size_t i : {26, 30, 32}) {
      auto& key = *keys[i];
      state.push_back(key.Digtal + "|" + key.Letters + "|" + key.lblDigtal->text() + "|" +
                      (key.lblLetters ? key.lblLetters->text() : ""));
    }
    return state;
  };
  const auto idle = snapshot();
  EXPECT_EQ(idle, (std::vector<std::string>{"符||符|", "123||123|", "，|。|  ，|  。"}));
  const double h = keys[30]->frame().height(), w = keys[30]->frame().width();
  expectFrame(keys[30]->lblDigtal->frame(), {0, 0.3 * h, w, 0.4 * h}, "idle key 30 label");
  EXPECT_EQ(keys[30]->backgroundImageForState(ui::ControlStateNormal),
            image("white_keyboard_9_gray_normal.png"));
  EXPECT_EQ(keys[30]->backgroundImageForState(ui::ControlStateHighlighted),
            image("white_keyboard_9_gray_pressed.png"));

  layout->getWorkModeKey(true);
  // The second call must not change the composing look any further.
  layout->getWorkModeKey(true);
  EXPECT_EQ(snapshot(), (std::vector<std::string>{"'||分词|", "，||  ，|", "|。||  。"}));
  expectFrame(keys[30]->lblDigtal->frame(), {0, 0.2 * h, w, 0.8 * h}, "composing key 30 label");
  EXPECT_EQ(keys[30]->backgroundImageForState(ui::ControlStateNormal), image("white_keyboard_9_normal.png"));
  EXPECT_EQ(keys[30]->backgroundImageForState(ui::ControlStateHighlighted),
            image("white_keyboard_9_pressd.png"));
  // The separator key reaches the controller, in pinyin, with its new text.
  tap(*keys[26]);
  tap(*keys[30]);
  ASSERT_EQ(recorder.clicks.size(), 2u);
  EXPECT_EQ(recorder.clicks[0].digtal, "'");
  EXPECT_EQ(recorder.clicks[1].digtal, "，");

  // Leaving composition restores the exact idle texts, label frame and gray background.
  layout->getWorkModeKey(false);
  EXPECT_EQ(snapshot(), idle);
  expectFrame(keys[30]->lblDigtal->frame(), {0, 0.3 * h, w, 0.4 * h}, "idle again");
  EXPECT_EQ(keys[30]->backgroundImageForState(ui::ControlStateNormal),
            image("white_keyboard_9_gray_normal.png"));
}

// Rotating moves every key to its landscape frame but leaves each key's texts and the language
// key's glyph unchanged.
TEST_F(Key26LayoutTest, RotationKeepsEveryTextAndGlyph) {
  auto layout = make();
  layout->inputMode = InputMode::ChineseABC;
  layout->altKey2Split(InputMode::ChineseABC);
  layout->getRightSwitchKey();
  layout->getWorkModeKey(true);
  auto keys = layout->buttons();
  auto texts = [&] {
    std::vector<std::string> all;
    for (auto& key : keys) {
      all.push_back(key->Digtal + "|" + key->Letters + "|" + (key->lblDigtal ? key->lblDigtal->text() : "") +
                    "|" + (key->lblLetters ? key->lblLetters->text() : ""));
    }
    return all;
  };
  const auto before = texts();
  auto glyph = keys[28]->imageKView->image();
  layout->setFrame(Rect(0, 0, 480, 162));
  layout->isLandscape = true;
  layout->setNeedsLayout();
  layout->layoutIfNeeded();
  for (std::size_t i = 0; i < keys.size(); ++i)
    expectFrame(keys[i]->frame(), k26Landscape[i].frame, std::to_string(i));
  EXPECT_EQ(texts(), before);
  EXPECT_EQ(keys[28]->imageKView->image(), glyph);
}

}  // namespace
}  // namespace tavrini::keyboard::test
