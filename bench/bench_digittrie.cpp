// Cost of reading nine-key digits: segmentation alone and segmentation with
// pinyin readings, for inputs of 1 to 40 digits (the pad accepts no more), on
// realistic and on repetitive input, with and without fuzzy rows and remembered
// splits. One query runs per keystroke, so each figure is a keystroke's cost in
// the digit trie.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/digittrie/DoubleTire.h"

namespace {

// "ni hao zhong guo guan ..." typed on the pad, long enough for 40 digits.
const std::string kTyped = "6442694664486482694826474267346694664486482694826474267346";

std::string Input(const std::string& source, int64_t length) {
  return source.substr(0, length);
}

void Build(DoubleTire& trie, bool fuzzy) {
  trie.Init();
  trie.SetPYFuzzyConfig(fuzzy, fuzzy, fuzzy, fuzzy, fuzzy, fuzzy);
  trie.SetDiagnosticStream(nullptr);
}

void BM_Segmentation(benchmark::State& state) {
  DoubleTire trie;
  Build(trie, false);
  const std::string digits = Input(kTyped, state.range(0));
  for (auto _ : state) {
    std::vector<std::string> splits;
    trie.QuerySplit(digits, splits, false);
    benchmark::DoNotOptimize(splits.data());
  }
}
BENCHMARK(BM_Segmentation)->DenseRange(1, 40, 3);

void Readings(benchmark::State& state, const std::string& source, bool fuzzy) {
  DoubleTire trie;
  Build(trie, fuzzy);
  const std::string digits = Input(source, state.range(0));
  size_t readings = 0;
  for (auto _ : state) {
    std::vector<std::string> out;
    trie.QueryNum(digits, out, true);
    readings = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["readings"] = static_cast<double>(readings);
}

void BM_Readings(benchmark::State& state) {
  Readings(state, kTyped, false);
}
BENCHMARK(BM_Readings)->DenseRange(1, 40, 3)->Unit(benchmark::kMicrosecond);

void BM_ReadingsAllFuzzy(benchmark::State& state) {
  Readings(state, kTyped, true);
}
BENCHMARK(BM_ReadingsAllFuzzy)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

// Keys whose runs cut into one-digit segments, the longest splits there are.
void BM_ReadingsSingleKeyRun(benchmark::State& state) {
  Readings(state, std::string(40, '9'), false);
}
BENCHMARK(BM_ReadingsSingleKeyRun)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_ReadingsMixedKeys(benchmark::State& state) {
  Readings(state, "2345678923456789234567892345678923456789", false);
}
BENCHMARK(BM_ReadingsMixedKeys)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

// A composition in which, after every keystroke, the best reading's first four
// syllables are remembered, as the engine does; the query then reads the rest.
void BM_ReadingsRemembered(benchmark::State& state) {
  DoubleTire trie;
  Build(trie, false);
  const std::string digits = Input(kTyped, state.range(0));
  for (size_t length = 1; length <= digits.size(); ++length) {
    std::vector<std::string> out;
    trie.QueryNum(digits.substr(0, length), out, true);
    if (out.empty()) {
      continue;
    }
    std::string four;
    int syllables = 0;
    for (char c : out.front()) {
      if (c == '\'' && ++syllables == 4) {
        break;
      }
      four.push_back(c);
    }
    if (syllables == 4) {
      trie.Save9GSpilt(four);
    }
  }
  for (auto _ : state) {
    std::vector<std::string> out;
    trie.QueryNum(digits, out, true);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["remembered"] = static_cast<double>(trie.Get9GSplitMap().size());
}
BENCHMARK(BM_ReadingsRemembered)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

// Remembered splits that nest (ba, ba'ba, ...), which the engine never makes:
// the nested reads are capped.
void BM_ReadingsNestedRemembered(benchmark::State& state) {
  DoubleTire trie;
  Build(trie, false);
  std::string pinyin = "ba";
  for (int i = 0; i < 19; ++i) {
    trie.Save9GSpilt(pinyin);
    pinyin += "'ba";
  }
  const std::string digits(state.range(0), '2');
  for (auto _ : state) {
    std::vector<std::string> out;
    trie.QueryNum(digits, out, true);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ReadingsNestedRemembered)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_Rebuild(benchmark::State& state) {
  DoubleTire trie;
  trie.Init();
  for (auto _ : state) {
    trie.SetPYFuzzyConfig(false, false, false, false, false, false);
  }
}
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
