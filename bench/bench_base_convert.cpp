// Cost of the traditional-character conversion that every candidate word
// passes through when traditional output is on.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/CommonUtil.h"

namespace {

void BM_SimplConvertTrad(benchmark::State& state, std::string word) {
  CommonUtil::SimplConvertTrad("");  // opens the converter
  for (auto _ : state) benchmark::DoNotOptimize(CommonUtil::SimplConvertTrad(word));
}

BENCHMARK_CAPTURE(BM_SimplConvertTrad, single_character, std::string("发"));
BENCHMARK_CAPTURE(BM_SimplConvertTrad, phrase, std::string("头发"));
BENCHMARK_CAPTURE(BM_SimplConvertTrad, long_phrase, std::string("台湾省政府林业试验所"));
BENCHMARK_CAPTURE(BM_SimplConvertTrad, sentence, std::string("我们一起去公园散步然后吃饭"));
BENCHMARK_CAPTURE(BM_SimplConvertTrad, repeated_character_x100, [] {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "一";
  return text;
}());

}  // namespace
