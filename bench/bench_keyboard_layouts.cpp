// The key layouts: building each one at keyboard size, a relayout on
// rotation, drawing at 2x, and the nine-key list refilled with long readings.
// Run against the build's bundle images.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "keyboard/layouts/Key26Layout.h"
#include "keyboard/layouts/NumberKeyLayout.h"
#include "keyboard/layouts/T9KeyLayout.h"
#include "platform/ui/Render.h"

namespace {

using tavrini::keyboard::Key26Layout;
using tavrini::keyboard::KeyboardBase;
using tavrini::keyboard::KeyboardStyle;
using tavrini::keyboard::NumberKeyLayout;
using tavrini::keyboard::T9KeyLayout;
using tavrini::ui::Rect;

const Rect kPortrait(0, 0, 320, 216);
const Rect kLandscape(0, 0, 480, 162);

std::shared_ptr<T9KeyLayout> makeT9() {
  auto pad = std::make_shared<T9KeyLayout>(kPortrait);
  pad->setKeyboardStyle(KeyboardStyle::White);
  return pad;
}

std::shared_ptr<KeyboardBase> make(int which) {
  switch (which) {
    case 0:
      return makeT9();
    case 1:
      return std::make_shared<Key26Layout>(kPortrait);
    default:
      return std::make_shared<NumberKeyLayout>(kPortrait);
  }
}

void BM_Build(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto layout = make(which);
    layout->layoutIfNeeded();
    benchmark::DoNotOptimize(layout.get());
  }
}
BENCHMARK(BM_Build)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_RelayoutOnRotation(benchmark::State& state) {
  auto layout = make(static_cast<int>(state.range(0)));
  layout->layoutIfNeeded();
  bool landscape = false;
  for (auto _ : state) {
    landscape = !landscape;
    layout->isLandscape = landscape;
    layout->setFrame(landscape ? kLandscape : kPortrait);
    layout->setNeedsLayout();
    layout->layoutIfNeeded();
  }
}
BENCHMARK(BM_RelayoutOnRotation)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_Draw2x(benchmark::State& state) {
  auto layout = make(static_cast<int>(state.range(0)));
  tavrini::ui::renderToImage(*layout);  // images loaded once, as on screen
  for (auto _ : state) {
    auto image = tavrini::ui::renderToImage(*layout);
    benchmark::DoNotOptimize(image.surface());
  }
}
BENCHMARK(BM_Draw2x)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The list's worst refill: every row a reading too wide for it, so that each
// label fits its font anew before the list is drawn. The readings alternate
// between two orders (one moved by a row), as typing changes them, so that no
// row keeps its last fit.
void BM_RefillNineKeyListWithLongReadings(benchmark::State& state) {
  auto pad = makeT9();
  pad->layoutIfNeeded();
  tavrini::ui::renderToImage(*pad);
  const std::vector<std::string> readings[] = {
      {"zhuang", "chuang", "shuang", "zhuan", "chuan", "shuan", "zhang", "chang"},
      {"chuang", "shuang", "zhuan", "chuan", "shuan", "zhang", "chang", "zhuang"}};
  int turn = 0;
  for (auto _ : state) {
    pad->bOrigin = false;
    pad->tbldata = readings[turn ^= 1];
    pad->tblleft->setNumberOfCells(pad->tbldata.size());
    pad->tblleft->reloadData();
    auto image = tavrini::ui::renderToImage(*pad->tblleft);
    benchmark::DoNotOptimize(image.surface());
  }
}
BENCHMARK(BM_RefillNineKeyListWithLongReadings)->Unit(benchmark::kMicrosecond);

}  // namespace
