// Letter segmentation cost per typed code length, on the trie the engine
// builds at start-up (fuzzy switches off), plus a few odd and very long codes
// and the rebuild that a fuzzy-switch change costs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/syllabletrie/DoublePYTire.h"

namespace {

const DoublePYTire& Trie() {
  static const DoublePYTire* trie = [] {
    auto* built = new DoublePYTire();
    built->Init();
    built->SetPYFuzzyConfig(false, false, false, false, false, false);
    return built;
  }();
  return *trie;
}

// The first `letters` letters of ordinary running pinyin.
std::string Code(size_t letters) {
  static const std::string text =
      "woainizhongguorenminzhengfuxianzaikaishijinxingjingjijianshetiananmenguangchangxihuan";
  std::string code;
  while (code.size() < letters) code += text;
  code.resize(letters);
  return code;
}

void BM_QueryNum(benchmark::State& state) {
  const std::string code = Code(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::string> result;
    Trie().QueryNum(code, result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_QueryNum)->DenseRange(1, 40, 1)->Arg(200)->Arg(2000);

// Codes that cut nothing into syllables or mix in boundaries.
void BM_QueryNumOdd(benchmark::State& state) {
  static const std::string codes[] = {
      std::string(40, 'i'),  std::string(40, 'v'),         "xi'an'xi'an'xi'an'xi'an'xi'an'xi'an'xi'an",
      std::string(40, '\''), "wo" + std::string(38, '\''),
  };
  const std::string& code = codes[state.range(0)];
  for (auto _ : state) {
    std::vector<std::string> result;
    Trie().QueryNum(code, result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_QueryNumOdd)->DenseRange(0, 4, 1);

void BM_GetCorrectPY(benchmark::State& state) {
  const std::string segments[] = {"chuagn", "jiou", "zhong", "lve", "x"};
  for (auto _ : state) {
    for (const std::string& segment : segments) benchmark::DoNotOptimize(Trie().GetCorrectPY(segment));
  }
}
BENCHMARK(BM_GetCorrectPY);

void BM_Rebuild(benchmark::State& state) {
  DoublePYTire trie;
  trie.Init();
  for (auto _ : state) trie.SetPYFuzzyConfig(false, false, false, false, false, false);
}
BENCHMARK(BM_Rebuild);

}  // namespace
