// What the light panel's blur adds to a frame: a keyboard-sized view tree of
// 60 keys drawn at scale two, without and with a 320 x 150 translucent panel
// over its top, as the settings panel lies over the keys.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "platform/ui/VisualEffectView.h"

namespace {

using namespace tavrini::ui;

std::shared_ptr<View> Keys() {
  auto root = std::make_shared<View>(Rect(0, 0, 320, 251));
  root->setBackgroundColor(Color::white(0.85));
  for (int row = 0; row < 6; ++row) {
    for (int column = 0; column < 10; ++column) {
      auto key = std::make_shared<Label>(Rect(column * 32 + 2, 35 + row * 36 + 2, 28, 32));
      key->setBackgroundColor(Color::whiteColor());
      key->setCornerRadius(4);
      key->setText(std::string(1, static_cast<char>('A' + (row * 10 + column) % 26)));
      key->setTextAlignment(TextAlignment::Center);
      root->addSubview(key);
    }
  }
  return root;
}

void BM_DrawKeys(benchmark::State& state) {
  auto root = Keys();
  if (state.range(0) != 0)
    root->addSubview(std::make_shared<VisualEffectView>(BlurEffectStyle::Light, Rect(0, 35, 320, 150)));
  for (auto _ : state) benchmark::DoNotOptimize(renderToImage(*root).pixelWidth());
}
BENCHMARK(BM_DrawKeys)->ArgName("panel")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
