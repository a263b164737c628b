// The panels' costs on the keyboard's main thread: filling the candidate
// strip from a list of 180 candidates (budget 2 ms), and opening the symbol
// panel on a category, which reads the whole symbol list from the bundle
// every time (budget 5 ms). Images and the symbol list come from the build's
// bundle folder.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "keyboard/panels/SymbolsLayout.h"
#include "keyboard/panels/VelWordPicker.h"

namespace {

using tavrini::keyboard::SymbolsLayout;
using tavrini::keyboard::VelWordPicker;
using tavrini::keyboard::VelWordPickerDataSource;

struct Candidates : VelWordPickerDataSource {
  Candidates() {
    for (int i = 0; i < 180; ++i) words.push_back(i % 3 ? "候选" + std::to_string(i) : "词");
    words[0] = "⌨";
  }
  std::size_t numberOfWordsInWordPicker(VelWordPicker&) override { return words.size(); }
  std::string wordPickerWordAtIndex(VelWordPicker&, std::size_t i) override { return words[i]; }
  std::vector<std::string> words;
};

void BM_FillStripWith180Candidates(benchmark::State& state) {
  Candidates data;
  auto strip = std::make_shared<VelWordPicker>(tavrini::ui::Rect(0, 0, 276, 35));
  strip->dataSource = &data;
  for (auto _ : state) {
    strip->reload();
    strip->layoutIfNeeded();
    benchmark::DoNotOptimize(strip->wordsButtons().size());
  }
}
BENCHMARK(BM_FillStripWith180Candidates)->Unit(benchmark::kMicrosecond);

void BM_OpenSymbolPanel(benchmark::State& state, const char* category) {
  auto panel = std::make_shared<SymbolsLayout>(tavrini::ui::Rect(0, 0, 320, 251));
  for (auto _ : state) {
    panel->initLayout(std::string(category));
    panel->layoutIfNeeded();
    benchmark::DoNotOptimize(panel->collectionViewData.size());
  }
}
BENCHMARK_CAPTURE(BM_OpenSymbolPanel, common, "常用")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenSymbolPanel, emoticons, "表情")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenSymbolPanel, objects, "对象")->Unit(benchmark::kMicrosecond);

}  // namespace
