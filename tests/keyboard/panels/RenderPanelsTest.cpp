// Pictures of every panel in both orientations, written into the build's
// "renders" folder for a person to look at: the strip with candidates, the
// grid with 40 candidates, the symbol panel on "常用", "表情" and an emoji
// category, the input-method popup and the settings panel. Each is drawn
// with the bundle's real images and symbol lists. Every cell of every
// symbol category and of the candidate grid, and every key beside them,
// shows its text inside itself with a visible margin, in both orientations.
#include <filesystem>
#include <string>
#include <vector>

#include "keyboard/panels/CandsLayout.h"
#include "keyboard/panels/OrvAlertView.h"
#include "keyboard/panels/SettingView.h"
#include "keyboard/panels/SymbolsLayout.h"
#include "keyboard/panels/VelWordPicker.h"
#include "platform/ui/Render.h"
#include "tests/keyboard/panels/PanelsFixture.h"
#include "tests/keyboard/views/TextsInside.h"

namespace tavrini::keyboard {
namespace {

using ui::Rect;

const std::vector<std::string> kCandidates{
    "你好", "你",   "拟",     "泥",       "尼",       "妮",   "倪",   "逆",   "腻",   "你们",
    "昵称", "匿名", "溺爱",   "霓虹灯",   "逆水行舟", "泥土", "拟定", "你的", "腻歪", "尼龙",
    "倪瓒", "呢喃", "旎",     "伲",       "睨",       "鲵",   "怩",   "坭",   "铌",   "猊",
    "慝",   "嶷",   "你好吗", "你在哪里", "妮可",     "拟人", "泥鳅", "逆光", "昵",   "匿"};

struct Words : VelWordPickerDataSource {
  std::size_t numberOfWordsInWordPicker(VelWordPicker&) override { return words.size(); }
  std::string wordPickerWordAtIndex(VelWordPicker&, std::size_t i) override { return words.at(i); }
  std::vector<std::string> words;
};

struct Orientation {
  const char* name;
  double width;
  double height;  // strip (35) and keys
  bool landscape;
};
const Orientation kOrientations[] = {{"portrait", 320, 251, false}, {"landscape", 480, 197, true}};

class RenderPanelsTest : public test::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ui::Image::setBundleFolder(TAVRINI_TEST_BUNDLE_DIR);
    std::filesystem::create_directories(TAVRINI_TEST_RENDER_DIR);
  }
  void write(ui::View& view, const std::string& name) {
    auto path = std::filesystem::path(TAVRINI_TEST_RENDER_DIR) / (name + ".png");
    ASSERT_TRUE(ui::renderToPNG(view, path)) << path;
  }
  // The keyboard's view: a white strip row over grey keys.
  std::shared_ptr<ui::View> keyboardView(const Orientation& o) {
    auto host = std::make_shared<ui::View>(Rect(0, 0, o.width, o.height));
    host->setBackgroundColor(ui::Color::rgb255(210, 213, 219));
    return host;
  }
  test::ScopedEnv bundleEnv_{"TAVRINI_BUNDLE", TAVRINI_TEST_BUNDLE_DIR};
};

TEST_F(RenderPanelsTest, Strip) {
  for (const Orientation& o : kOrientations) {
    Words data;
    data.words = {"你好", "你", "拟",   "泥",   "尼",   "妮",   "倪",
                  "逆",   "腻", "你们", "昵称", "匿名", "溺爱", "霓虹灯"};
    auto strip = std::make_shared<VelWordPicker>(Rect(0, 0, o.width - 44, 35));
    strip->setBackgroundColor(ui::Color::whiteColor());
    strip->setBorderWidth(0.5);
    strip->setBorderColor(ui::Color::lightGray());
    strip->dataSource = &data;
    strip->setLabelTitle("ni'hao");
    strip->reload();
    write(*strip, std::string("strip_") + o.name);

    data.words = {"⌨", "☸"};
    strip->setLabelTitle("");
    strip->reload();
    write(*strip, std::string("strip_tools_") + o.name);
    EXPECT_TRUE(strip->wordsButtons()[0]->imageForState(ui::ControlStateNormal));
  }
}

TEST_F(RenderPanelsTest, GridWithFortyCandidates) {
  ASSERT_EQ(kCandidates.size(), 40u);
  for (const Orientation& o : kOrientations) {
    auto host = keyboardView(o);
    auto panel = std::make_shared<CandsLayout>(Rect(0, 11.5, o.width, o.height - 11.5));
    panel->setBackgroundColor(ui::Color::rgb255(210, 213, 219));
    panel->isLandscape = o.landscape;
    panel->inputMode = InputMode::ChineseABC;
    host->addSubview(panel);
    panel->initLayout(kCandidates);
    write(*host, std::string("grid_") + o.name);
  }
}

TEST_F(RenderPanelsTest, SymbolPanelOnThreeCategories) {
  for (const Orientation& o : kOrientations) {
    for (const char* category : {"常用", "表情", "对象", "邮件"}) {
      auto host = keyboardView(o);
      auto panel = std::make_shared<SymbolsLayout>(Rect(0, 0, o.width, o.height));
      panel->setBackgroundColor(ui::Color::rgb255(210, 213, 219));
      panel->isLandscape = o.landscape;
      host->addSubview(panel);
      panel->initLayout(std::string(category));
      EXPECT_FALSE(panel->collectionViewData.empty()) << category;
      write(*host, std::string("symbols_") + category + "_" + o.name);
    }
  }
}

// Lays out every cell of a grid panel at the size the panel gives it, as the
// grid does when the cell scrolls into view, and checks its text.
template <typename Panel>
int expectCellTextsInside(Panel& panel, ui::CollectionView& grid, const std::string& what) {
  const long count = grid.numberOfItemsInSection(0);
  int checked = 0;
  for (long i = 0; i < count; ++i) {
    const ui::IndexPath at{0, i};
    auto cell = panel.cellForItemAtIndexPath(grid, at);
    cell->setFrame(Rect({0, 0}, panel.sizeForItemAtIndexPath(grid, at).value()));
    cell->layoutIfNeeded();
    // The margin counts from the inner edge of the cell's border.
    const double border = cell->borderWidth();
    checked += test::expectTextsInside(*cell, cell->bounds().insetBy(border, border), test::kCellMargin,
                                       what + ", cell " + std::to_string(i));
  }
  return checked;
}

TEST_F(RenderPanelsTest, EveryCellAndKeyTextIsInsideWithAMargin) {
  // Long candidates too: a first candidate wider than a whole row is shrunk.
  std::vector<std::string> candidates = kCandidates;
  candidates.insert(candidates.begin(), "中华人民共和国万岁万万岁");
  candidates.push_back("一二三四五六七八九十");
  for (const Orientation& o : kOrientations) {
    int texts = 0;
    for (const auto& category : SymbolsLayout::bottomArray()) {
      auto panel = std::make_shared<SymbolsLayout>(Rect(0, 0, o.width, o.height));
      panel->isLandscape = o.landscape;
      panel->initLayout(category);
      panel->layoutIfNeeded();
      const std::string what = std::string("symbols ") + category + " " + o.name;
      texts += expectCellTextsInside(*panel, *panel->collectionView, what);
      test::expectKeyTextsInside(panel->buttons(), what);
    }
    EXPECT_GT(texts, 2000) << o.name;
    for (InputMode mode : {InputMode::ChineseABC, InputMode::ChineseWB}) {
      auto panel = std::make_shared<CandsLayout>(Rect(0, 11.5, o.width, o.height - 11.5));
      panel->isLandscape = o.landscape;
      panel->inputMode = mode;
      panel->initLayout(candidates);
      panel->layoutIfNeeded();
      const std::string what = std::string("candidates ") + o.name;
      EXPECT_EQ(expectCellTextsInside(*panel, *panel->cands, what), static_cast<int>(candidates.size()));
      test::expectKeyTextsInside(panel->buttons(), what);
    }
  }
}

TEST_F(RenderPanelsTest, PopupAndSettingsPanel) {
  for (const Orientation& o : kOrientations) {
    auto host = keyboardView(o);
    auto strip = std::make_shared<ui::View>(Rect(0, 0, o.width, 35));
    strip->setBackgroundColor(ui::Color::whiteColor());
    host->addSubview(strip);

    auto popup =
        std::make_shared<OrvAlertView>("输入法选择", "", "9键拼音", "26键拼音", "26键五笔", "26键英文", 2);
    popup->setCustomFrame({0, 36, o.width, 150});
    popup->hideSeperator = true;
    popup->setBackgroundColor(ui::Color::rgb255(219, 225, 230));
    popup->appearAnimationType = 8;
    popup->disappearAnimationType = 9;
    popup->showInView(*host);
    platform::RunLoop::main().advance(0.5);
    write(*host, std::string("popup_") + o.name);
    popup->removeFromSuperview();

    Settings::sharedInstance().storeKeySoundState(true);
    auto settings = std::make_shared<SettingView>(Rect(0, 36, o.width, 150));
    host->addSubview(settings);
    write(*host, std::string("settings_") + o.name);
  }
}

}  // namespace
}  // namespace tavrini::keyboard
