// The slowest single operations that random sessions found, timed through the
// engine bridge on a copy of the full dictionaries: long held-key runs, long
// runs of syllables, runs of apostrophes, nine-key queries after syllables
// that are not pinyin, association of long texts, a contact import, and a
// restart of the engine. Each is one keystroke's worth of work, which the
// keyboard has one frame (16 ms) for. The dictionaries come from
// $TAVRINI_DICT_DIR, else from dict/ or ../dict/ (the `dicts` target).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "bench/EngineWorkspace.h"
#include "engine/base/SolSingleton.h"
#include "engine/digittrie/DoubleTire.h"
#include "engine/facade/LexiconWrapper.h"
#include "engine/pinyin/PinYinManager.h"

namespace {

constexpr long kPinYin26 = 1;
constexpr long kPinYin9 = 2;
constexpr long kWuBi26 = 3;

using Workspace = tavrini::bench::EngineWorkspace;

Workspace& Shared() {
  return tavrini::bench::SharedEngineWorkspace();
}

struct QueryCase {
  const char* name;
  long method;
  const char* fixed;  // nine-key syllables already fixed; null for a plain query
  std::string code;
};

std::string Repeated(const std::string& part, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += part;
  return text;
}

const std::vector<QueryCase>& QueryCases() {
  static const std::vector<QueryCase> cases = {
      {"py26/held_a_48", kPinYin26, nullptr, std::string(48, 'a')},
      {"py26/held_l_40", kPinYin26, nullptr, std::string(40, 'l')},
      {"py26/random_letters_47", kPinYin26, nullptr, "kingxfypjqqhoaqughtxgnpawyfbzspuxedkfztlcygzout"},
      {"py26/sixteen_syllables", kPinYin26, nullptr, Repeated("zhuangchuang", 8)},
      {"py26/apostrophe_runs", kPinYin26, nullptr, Repeated("xi''''an'", 8)},
      {"py26/shi_20", kPinYin26, nullptr, Repeated("shi", 20)},
      {"py9/held_2_41", kPinYin9, "", std::string(41, '2')},
      {"py9/held_7_41", kPinYin9, "", std::string(41, '7')},
      {"py9/held_9_41", kPinYin9, "", std::string(41, '9')},
      {"py9/sentence_41", kPinYin9, "", "94664642696464269466464269466464269466464"},
      {"py9/not_pinyin_fixed", kPinYin9, "kftqahuwhfleqgzbkttaklcbgdiozfemawkpvnsrcr", "37426486949264"},
      {"py9/not_pinyin_fixed_short", kPinYin9, "qbwzkxw", "66498636"},
      {"py9/fixed_one", kPinYin9, "ni", "426"},
      {"py9/fixed_four", kPinYin9, "zhong'guo'ren'min", "5426"},
      {"py9/fixed_eight", kPinYin9, "zhong'guo'ren'min'jie'fang'jun'de", "5426"},
      {"py9/fixed_syllables", kPinYin9, "majiongaisisanhangkuaierguoxingrenxi", "73627265478"},
      // The same kind of run fixed as the pad joins its choices: every reading is composed.
      {"py9/fixed_initials_40", kPinYin9,
       "k'f't'q'a'hu'w'h'f'le'q'g'z'b'k't't'a'k'l'c'b'g'd'i'o'z'f'e'ma'w'k'p'v'n's'r'c'r", "37426486949264"},
      {"wb26/long", kWuBi26, nullptr, std::string(40, 'y')},
  };
  return cases;
}

void BM_Query(benchmark::State& state, const QueryCase& c) {
  Workspace& workspace = Shared();
  if (!workspace.Ready()) {
    state.SkipWithError("the full dictionaries are not built");
    return;
  }
  CLexiconWrapper::setInputMethod(c.method);
  for (auto _ : state) {
    // The query objects keep the last input's work for the next key; an
    // unrelated key first makes each run start cold, as the first time does.
    state.PauseTiming();
    if (c.fixed != nullptr) {
      CLexiconWrapper::querySelect("", "3");
    } else {
      CLexiconWrapper::queryNormal("e");
    }
    state.ResumeTiming();
    std::vector<std::string> words = c.fixed != nullptr ? CLexiconWrapper::querySelect(c.fixed, c.code)
                                                        : CLexiconWrapper::queryNormal(c.code);
    std::string split = CLexiconWrapper::getCandSplit();
    benchmark::DoNotOptimize(words);
    benchmark::DoNotOptimize(split);
  }
}

void BM_AssociationOfLongText(benchmark::State& state) {
  Workspace& workspace = Shared();
  if (!workspace.Ready()) {
    state.SkipWithError("the full dictionaries are not built");
    return;
  }
  CLexiconWrapper::setInputMethod(kPinYin26);
  const std::string text = Repeated("中国人民", 64);
  for (auto _ : state) {
    std::vector<std::string> words = CLexiconWrapper::getThinkVectorCandNode(text);
    benchmark::DoNotOptimize(words);
  }
}
BENCHMARK(BM_AssociationOfLongText)->Unit(benchmark::kMillisecond);

void BM_ContactImport(benchmark::State& state) {
  Workspace& workspace = Shared();
  if (!workspace.Ready()) {
    state.SkipWithError("the full dictionaries are not built");
    return;
  }
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i) names.push_back("张" + std::to_string(i) + "'%_\"");
  for (auto _ : state) {
    CLexiconWrapper::clearPhoneBook();
    CLexiconWrapper::doImportPhoneBook(names);
  }
}
BENCHMARK(BM_ContactImport)->Unit(benchmark::kMillisecond);

void BM_Restart(benchmark::State& state) {
  Workspace& workspace = Shared();
  if (!workspace.Ready()) {
    state.SkipWithError("the full dictionaries are not built");
    return;
  }
  for (auto _ : state) {
    CLexiconWrapper::release();
    workspace.Start();
  }
}
BENCHMARK(BM_Restart)->Unit(benchmark::kMillisecond);

const bool kRegistered = [] {
  for (const QueryCase& c : QueryCases()) {
    benchmark::RegisterBenchmark(c.name, BM_Query, c)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  return tavrini::bench::RunBenchmarksNeeding(argc, argv, tavrini::bench::MissingFullDictionaries);
}
