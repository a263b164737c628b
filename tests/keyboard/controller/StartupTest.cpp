// Start-up: which layout the stored settings bring up, the idle strip, the
// height and frames for the orientation, and the stacking of the views; the
// usage reporter, which a start leaves alone, and the key it is started with.
#include <fstream>

#include "keyboard/model/Settings.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/PropertyList.h"
#include "platform/host/LayoutConstraint.h"
#include "tests/keyboard/controller/ControllerFixture.h"

namespace {

using namespace controllertest;
using tavrini::keyboard::Settings;
using tavrini::ui::Rect;

// With no stored settings, the first start lands on the nine-key pad. The letter keyboard, number
// pad, grid, symbol panel and the grid's reading label all start hidden until something asks for
// them.
TEST_F(ControllerTest, FirstStartShowsTheNineKeyPadUnderTheIdleStrip) {
  Start();
  KeyboardViewController& keyboard = Keyboard();
  EXPECT_EQ(keyboard.curKeyLayout, keyboard.t9Layout());
  EXPECT_TRUE(Shown(*keyboard.t9Layout()));
  for (const tavrini::ui::View* hidden : std::initializer_list<const tavrini::ui::View*>{
           keyboard.key26Layout().get(), keyboard.numbers().get(), keyboard.cands().get(),
           keyboard.symbols().get(), keyboard.splitLbl().get()}) {
    EXPECT_TRUE(hidden->isHidden());
  }
  // The idle strip holds only the two tools: "⌨" opens the input-method popup and "☸" opens the
  // settings panel, as the strip tests show.
  EXPECT_EQ(Strip(), (Words{"⌨", "☸"}));
  EXPECT_EQ(keyboard.wordPicker->label().text(), "");
  // The height of 251 is the 35-point top row plus the 216-point nine-key pad, as the frames
  // checked below add up.
  EXPECT_EQ(Host().keyboardHeight(), 251);
  EXPECT_EQ(keyboard.view()->backgroundColor(), tavrini::ui::Color::rgb255(219, 225, 230));
  EXPECT_EQ(keyboard.inputMethod(), tavrini::keyboard::InputMethod::PY_9G);
  EXPECT_TRUE(keyboard.t9Layout()->bOrigin);

  // After the layout pass: the top row and the layouts below it.
  EXPECT_EQ(keyboard.wordPicker->frame(), Rect(0, 0, 276, 35));
  // The strip and the dismiss key share the top row: 276 + 44 = 320, the full portrait width.
  EXPECT_EQ(keyboard.dimissBtn()->frame(), Rect(276, 0, 44, 35));
  EXPECT_EQ(keyboard.t9Layout()->frame(), Rect(0, 35, 320, 216));
  // The grid runs from 11.5 down to 11.5 + 239.5 = 251, the keyboard's bottom edge. The symbol
  // panel instead covers the whole 251 points, top row included.
  EXPECT_EQ(keyboard.cands()->frame(), Rect(0, 11.5, 320, 239.5));
  EXPECT_EQ(keyboard.symbols()->frame(), Rect(0, 0, 320, 251));
  // The strip lies above everything it shares the top row with.
  EXPECT_EQ(keyboard.view()->subviews().back(), keyboard.wordPicker);
}

// Each case clears the stored defaults and then writes only the values it names, so no case
// inherits the type or mode of the one before. A stored number pad (type 2) falls back to the
// letter keyboard, while a type or mode out of range falls back to nine-key pinyin.
TEST_F(ControllerTest, StoredSettingsChooseTheStartLayout) {
  const struct {
    const char* what;
    std::optional<long> type, mode;
    KeyboardType expectedType;
    InputMode expectedMode;
  } cases[] = {
      {"letters in Wubi", 1, 2, KeyboardType::ABC, InputMode::ChineseWB},
      {"letters without a mode are English", 1, std::nullopt, KeyboardType::ABC, InputMode::English},
      {"the number pad is never a start layout", 2, 1, KeyboardType::ABC, InputMode::ChineseABC},
      {"a type out of range", 9, 1, KeyboardType::T9, InputMode::ChineseABC},
      {"a mode out of range", 1, 7, KeyboardType::T9, InputMode::ChineseABC},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The defaults are reset both before and after their file is removed, so no value from the
    // previous case survives in the shared instance or on disk.
    tavrini::platform::UserDefaults::resetStandard();
    std::filesystem::remove(tavrini::platform::UserDefaultsFile());
    tavrini::platform::UserDefaults::resetStandard();
    if (c.type) Settings::sharedInstance().storeKeyboardType(*c.type);
    if (c.mode) Settings::sharedInstance().storeInputMode(*c.mode);
    Start();
    EXPECT_EQ(Keyboard().curKeyLayout->keyboardType, c.expectedType);
    EXPECT_EQ(Keyboard().curKeyLayout->inputMode, c.expectedMode);
    EXPECT_TRUE(Shown(*Keyboard().curKeyLayout));
    // Dropping the simulator makes the next case's Start build a new controller, which reads that
    // case's settings.
    simulator_.reset();
  }
}

// Start(true) brings the keyboard up in landscape. The height is 197 = 35 + 162, and the strip's
// 436 points leave 44 for the dismiss key on the 480-point width.
TEST_F(ControllerTest, LandscapeStartSizesEverythingForTheWideScreen) {
  Start(true);
  KeyboardViewController& keyboard = Keyboard();
  EXPECT_TRUE(keyboard.isLandscape);
  EXPECT_EQ(Host().keyboardHeight(), 197);
  EXPECT_EQ(keyboard.t9Layout()->frame(), Rect(0, 35, 480, 162));
  EXPECT_EQ(keyboard.wordPicker->frame(), Rect(0, 0, 436, 35));
  // The landscape flag must reach the hidden letter keyboard and the grid too, not only the pad
  // that is shown.
  for (tavrini::keyboard::KeyboardBase* layout :
       {static_cast<tavrini::keyboard::KeyboardBase*>(keyboard.t9Layout().get()),
        static_cast<tavrini::keyboard::KeyboardBase*>(keyboard.key26Layout().get()),
        static_cast<tavrini::keyboard::KeyboardBase*>(keyboard.cands().get())}) {
    EXPECT_TRUE(layout->isLandscape);
  }
}

// Three disappear/appear cycles must not stack anything up: afterwards the height is still 251 and
// the view has exactly one active height constraint.
TEST_F(ControllerTest, DisappearAndAppearCyclesKeepTheKeyboardWhole) {
  Start();
  for (int cycle = 0; cycle < 3; ++cycle) {
    Host().disappear();
    // While the keyboard is away, hidden views are taken out of the hierarchy; the symbol panel,
    // grid and typing checks below show that appear brings them back.
    EXPECT_EQ(Keyboard().symbols()->superview(), nullptr) << "hidden views leave while away";
    Host().appear();
  }
  EXPECT_EQ(Host().keyboardHeight(), 251);
  EXPECT_EQ(tavrini::host::LayoutConstraint::activeConstraintsFor(Keyboard().view(),
                                                                  tavrini::host::LayoutAttribute::Height)
                .size(),
            1u);
  // Everything that was hidden still works: the symbol panel, the grid,
  // and typing with candidates.
  Run({"key ^_^"});
  EXPECT_TRUE(Shown(*Keyboard().symbols()));
  Run({"key 返回"});
  Type("64");
  EXPECT_FALSE(Strip().empty());
  // With "64" composed, the dismiss key at (300, 17) opens the grid instead of hiding the
  // keyboard.
  Run({"touch 300 17"});  // the dismiss key opens the grid
  EXPECT_TRUE(Shown(*Keyboard().cands()));
  EXPECT_TRUE(Shown(*Keyboard().splitLbl()));
}

// Typing and a disappear/appear cycle leave no log file behind; only a direct call to
// usageTracker() writes the start line.
TEST_F(ControllerTest, TheUsageReporterStartsOnlyWhenAskedWithTheKeyboardsOwnKey) {
  Start();
  Type("64");
  Host().disappear();
  Host().appear();
  const std::filesystem::path log = KeyboardViewController::usageLogFile();
  EXPECT_FALSE(std::filesystem::exists(log)) << "nothing in the keyboard starts it";

  // The app's data folder is not the keyboard's: a key put there is not taken.
  const struct {
    const char* what;
    std::filesystem::path settings;  // where a Settings.plist with an own key is put, if anywhere
    const char* expected;
  } cases[] = {
      {"the key the keyboard ships with", {}, "5d2f71c09a4e38b6c1e0a7f3"},
      {"the app's own key is not the keyboard's", Documents() / "TavriniIME", "5d2f71c09a4e38b6c1e0a7f3"},
      {"the keyboard's own key wins", KeyboardViewController::dataFolder(), "0123456789abcdef01234567"},
  };
  // A key placed in the app's Documents folder is ignored. Only a Settings.plist in the keyboard's
  // own dataFolder replaces the key the keyboard ships with. The files from earlier cases stay in
  // place, so the last case runs with both present.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(log);
    if (!c.settings.empty()) {
      std::filesystem::create_directories(c.settings);
      std::string error;
      const tavrini::platform::PlistValue settings(
          tavrini::platform::PlistValue::Dictionary{{"UsageReporterAppKey", "0123456789abcdef01234567"}});
      ASSERT_TRUE(tavrini::platform::WritePropertyList(c.settings / "Settings.plist", settings,
                                                       tavrini::platform::PlistFormat::Xml, error))
          << error;
    }
    // The same controller is asked each time. Because the log is deleted before every call, each
    // call must write exactly one fresh start line.
    Keyboard().usageTracker();
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    // Only the line's tail is compared, since the text before the tab-separated start record is
    // not fixed here. The line must end right after "channel=", which means an empty channel.
    const std::string start = std::string("\tstart\tkey=") + c.expected + "\tpolicy=0\tchannel=";
    ASSERT_GE(lines[0].size(), start.size());
    EXPECT_EQ(lines[0].substr(lines[0].size() - start.size()), start) << "an empty channel ends the line";
  }
}

}  // namespace
