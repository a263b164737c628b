// Cost of one pinyin query per keystroke on the full dictionaries: sentences
// typed letter by letter (letter keyboard) and digit by digit (nine-key pad),
// a query after every key and a choice at the end of each sentence, plus a
// few long and ambiguous inputs. Reports the median, the 95th percentile and
// the maximum of the single keystrokes. The dictionaries come from
// $TAVRINI_DICT_DIR, else from dict/ or ../dict/ (the `dicts` target).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "bench/FullDictFolder.h"
#include "engine/base/SolSingleton.h"
#include "engine/digittrie/DoubleTire.h"
#include "engine/lexicons/YingYuDataManager.h"
#include "engine/pinyin/PinYinCellDictManager.h"
#include "engine/pinyin/PinYinDataManager.h"
#include "engine/pinyin/PinYinFuzzyManager.h"
#include "engine/pinyin/PinYinManager.h"
#include "engine/pinyin/PinYinQuery.h"
#include "engine/pinyin/PinYinQueryManager.h"
#include "engine/pinyin/PinYinSingleManager.h"
#include "engine/pinyin/SingleWordManager.h"

namespace {

const char* const kSentences[] = {
    "woaizhongguo",
    "nihaoma",
    "jintiantianqizhenhao",
    "womenyiqiquchifanba",
    "zhegewentihenzhongyao",
    "tamenzaixuexiaoxuexihanyu",
    "qingwenhuochezhanzenmezou",
    "zhongguorenminjiefangjun",
    "woxiangmaiyibenshu",
    "mingtianjianmian",
    "shijieshangzuigaodeshan",
    "dajiahao",
    "xiexienidebangzhu",
    "wodepengyoushilaoshi",
    "jingjifazhanhenkuai",
    "zhangsanlisiwangwu",
};

// The full dictionaries' folder, with the slash the engine's paths expect.
std::string DictFolder() {
  const std::filesystem::path folder = tavrini::bench::FullDictFolder();
  return folder.empty() ? std::string() : folder.string() + "/";
}

// The lexicon and one query object, brought up once for the whole run.
PinYinQuery* Query() {
  static PinYinQuery* query = []() -> PinYinQuery* {
    const std::string folder = DictFolder();
    if (folder.empty()) return nullptr;
    SolSingleton<CPinYinManager>::Singleton()->Init();
    // The digit trie reports every expansion on standard output, inside the
    // keystrokes timed here.
    SolSingleton<CPinYinManager>::Singleton()->GetDoubleTire()->SetDiagnosticStream(nullptr);
    SolSingleton<CPinYinManager>::Singleton()->SetFuzzyConfig({});
    SolSingleton<CPinYinFuzzyManager>::Singleton()->Init();
    SolSingleton<CPinYinQueryManager>::Singleton()->Init();
    SolSingleton<CSingleWordManager>::Singleton()->Init((folder + "py.s.dat").c_str());
    SolSingleton<CPinYinDataManager>::Singleton()->Init(folder.c_str());
    SolSingleton<CPinYinSingleManager>::Singleton()->Init(folder.c_str());
    SolSingleton<CYingYuDataManager>::Singleton()->Init(folder.c_str());
    SolSingleton<CPinYinCellDictManager>::Singleton()->Init("");
    auto* made = new PinYinQuery();
    made->SetMaxCandSize(180);
    return made;
  }();
  return query;
}

std::string Digits(const std::string& letters) {
  return SolSingleton<CPinYinManager>::Singleton()->Get9GSplitByPinYin(letters);
}

// Times every keystroke of `inputs` and ends each input with a choice.
void TypeAll(benchmark::State& state, const std::vector<std::string>& inputs, bool nineKey) {
  PinYinQuery* query = Query();
  if (query == nullptr) {
    state.SkipWithError("full dictionaries not found: build the `dicts` target or set TAVRINI_DICT_DIR");
    return;
  }
  std::vector<double> micros;
  for (auto _ : state) {
    for (const std::string& input : inputs) {
      for (size_t keys = 1; keys <= input.size(); ++keys) {
        const std::string typed = input.substr(0, keys);
        const auto start = std::chrono::steady_clock::now();
        if (nineKey) {
          query->Query9GData(typed);
        } else {
          query->QueryData(typed);
        }
        const auto stop = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        benchmark::DoNotOptimize(query->GetVectorCandNode()->size());
      }
      const CandList& result = *query->GetVectorCandNode();
      if (!result.empty()) query->DoSelectData(result.front(), std::string());
    }
  }
  std::sort(micros.begin(), micros.end());
  if (micros.empty()) return;
  auto at = [&](double q) {
    return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))];
  };
  state.counters["keys"] = static_cast<double>(micros.size());
  state.counters["median_us"] = at(0.5);
  state.counters["p95_us"] = at(0.95);
  state.counters["max_us"] = micros.back();
}

void BM_LetterKeystroke(benchmark::State& state) {
  TypeAll(state, std::vector<std::string>(std::begin(kSentences), std::end(kSentences)), false);
}
BENCHMARK(BM_LetterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NineKeyKeystroke(benchmark::State& state) {
  if (Query() == nullptr) {
    state.SkipWithError("full dictionaries not found");
    return;
  }
  std::vector<std::string> digits;
  for (const char* sentence : kSentences) digits.push_back(Digits(sentence));
  TypeAll(state, digits, true);
}
BENCHMARK(BM_NineKeyKeystroke)->Unit(benchmark::kMillisecond)->Iterations(3);

// Long and ambiguous inputs: runs of partial syllables, one long sentence,
// and forty nine-key digits.
void BM_OddInput(benchmark::State& state) {
  const std::vector<std::string> letters = {"webepefewebepefe", "zhozhozhozhozhozhozho",
                                            "aaaaaaaaaaaaaaaaaaaa",
                                            "woaizhongguowoaizhongguowoaizhongguowoai"};
  if (state.range(0) == 0) {
    TypeAll(state, letters, false);
  } else {
    TypeAll(state,
            {"9466448694664486946644869466448694664486", "2222222222222222222222222222222222222222",
             "6442664426644266442664426644266442664426"},
            true);
  }
}
BENCHMARK(BM_OddInput)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return tavrini::bench::RunBenchmarksNeeding(argc, argv, tavrini::bench::MissingFullDictionaries);
}
