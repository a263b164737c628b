// Drawing a keyboard-sized tree of 40 keys at 2x, and hit testing a touch in
// it. The images come from the build's bundle folder.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "keyboard/views/TrKeyButton.h"
#include "platform/ui/Render.h"
#include "platform/ui/Window.h"

namespace {

using namespace tavrini;

// Builds a 320 x 216 window holding four rows of ten keys, each 32 x 54 points, and lays it out
// once so that the benchmarks time only drawing and hit testing.
std::shared_ptr<ui::Window> makeKeyboard() {
  auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 216));
  window->setBackgroundColor(ui::Color::rgb255(209, 213, 219));
  const char* letters = "QWERTYUIOPASDFGHJKLZXCVBNM";
  for (int i = 0; i < 40; ++i) {
    int row = i / 10, column = i % 10;
    // Keys 26 to 39 have no letter and are labelled with the digits 0 to 13 instead.
    std::string main = i < 26 ? std::string(1, letters[i]) : std::to_string(i - 26);
    // Adding 32 gives the ASCII lower case, so 'Q' (81) becomes 'q' (113).
    std::string small = i < 26 ? std::string(1, static_cast<char>(letters[i] + 32)) : "";
    auto key = std::make_shared<keyboard::TrKeyButton>(ui::Rect(column * 32.0, row * 54.0, 32, 54), i,
                                                       std::vector<std::string>{main, small},
                                                       keyboard::KeyboardType::ABC);
    window->addSubview(key);
  }
  window->layoutIfNeeded();
  return window;
}

void BM_DrawKeyboard40KeysAt2x(benchmark::State& state) {
  auto window = makeKeyboard();
  // 640 x 432 pixels at device scale 2 covers the window's 320 x 216 points at 2x.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 432);
  cairo_surface_set_device_scale(surface, 2, 2);
  {
    cairo_t* warm = cairo_create(surface);  // font caches warm, as in a running keyboard
    ui::renderView(*window, warm);
    cairo_destroy(warm);
  }
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    ui::renderView(*window, cr);
    cairo_destroy(cr);
    // This stops the surface's pixel writes from being treated as unused.
    benchmark::ClobberMemory();
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_DrawKeyboard40KeysAt2x)->Unit(benchmark::kMillisecond);

void BM_HitTestTouch(benchmark::State& state) {
  auto window = makeKeyboard();
  double x = 0;
  for (auto _ : state) {
    // Steps 7.3 points across the width and wraps back to 1 past 318, so touches move over every
    // key of the fourth row (y 162 to 216).
    x = x > 318 ? 1 : x + 7.3;
    benchmark::DoNotOptimize(window->hitTest({x, 190}));
  }
}
BENCHMARK(BM_HitTestTouch)->Unit(benchmark::kMicrosecond);

}  // namespace
