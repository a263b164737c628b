// What the keyboard's model adds to each keystroke: the sentences of
// sentences.txt typed key by key, once through the engine bridge alone (as
// tavrini-engine-bench does) and once through IMEModel as the controller drives
// it, on both pads. The two runs share one input, one engine and one process,
// so their per-key times compare directly; the Compare benchmarks type each
// sentence both ways in turn and report the model's share of a key's time. The dictionaries come from
// $TAVRINI_DICT_DIR, else from dict/ or ../dict/ (the `dicts` target).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "bench/FullDictFolder.h"
#include "engine/base/SolSingleton.h"
#include "engine/digittrie/DoubleTire.h"
#include "engine/facade/LexiconWrapper.h"
#include "engine/pinyin/PinYinManager.h"
#include "keyboard/model/IMEModel.h"

namespace {

namespace fs = std::filesystem;
using tavrini::keyboard::IMEModel;
using Method = tavrini::keyboard::InputMethod;

using tavrini::bench::FullDictFolder;

char NineKeyDigit(char letter) {
  static const char* const kKeys[] = {"abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"};
  for (int key = 0; key < 8; ++key) {
    if (std::string(kKeys[key]).find(letter) != std::string::npos) return static_cast<char>('2' + key);
  }
  return '\0';
}

// The pinyin of every sentence, letters only.
std::vector<std::string> Sentences() {
  std::vector<std::string> sentences;
  std::ifstream file(TAVRINI_BENCH_DIR "/sentences.txt");
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line.front() == '#') continue;
    std::string pinyin = line.substr(0, line.find('\t'));
    std::erase_if(pinyin, [](char c) { return c < 'a' || c > 'z'; });
    if (!pinyin.empty()) sentences.push_back(pinyin);
  }
  return sentences;
}

// One model on the full dictionaries for the whole run, and its user folder.
class Workspace {
 public:
  Workspace() {
    const fs::path dict = FullDictFolder();
    if (dict.empty()) return;
    std::string pattern = (fs::temp_directory_path() / "tavrini-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    m_root = pattern;
    fs::create_directories(m_root / "user" / "MB");
    IMEModel::Startup startup;
    startup.dictFolder = fs::absolute(dict).string() + "/";
    startup.userFolder = (m_root / "user").string() + "/";
    startup.storedCharacterSet = false;
    m_model = std::make_unique<IMEModel>(startup);
    if (DoubleTire* trie = SolSingleton<CPinYinManager>::Singleton()->GetDoubleTire()) {
      trie->SetDiagnosticStream(nullptr);
    }
    m_sentences = Sentences();
  }
  ~Workspace() {
    m_model.reset();
    std::error_code ignored;
    if (!m_root.empty()) fs::remove_all(m_root, ignored);
  }
  bool Ready() const { return m_model != nullptr && !m_sentences.empty(); }
  IMEModel& Model() { return *m_model; }
  const std::vector<std::string>& SentencesTyped() const { return m_sentences; }

 private:
  fs::path m_root;
  std::unique_ptr<IMEModel> m_model;
  std::vector<std::string> m_sentences;
};

Workspace& Shared() {
  static Workspace workspace;
  return workspace;
}

// Each iteration types every sentence once; the rate is keystrokes per second.
template <typename TypeSentence>
void TypeAll(benchmark::State& state, Method method, TypeSentence type) {
  Workspace& workspace = Shared();
  if (!workspace.Ready()) {
    state.SkipWithError("the full dictionaries are not built (cmake --build BUILD --target dicts)");
    return;
  }
  workspace.Model().setInputMethod(method);
  const bool nineKey = method == Method::PY_9G;
  std::vector<std::string> codes;
  size_t keys = 0;
  for (const std::string& pinyin : workspace.SentencesTyped()) {
    std::string code;
    for (char letter : pinyin) code += nineKey ? NineKeyDigit(letter) : letter;
    keys += code.size();
    codes.push_back(code);
  }
  for (auto _ : state) {
    for (const std::string& code : codes) type(workspace.Model(), code);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys));
}

void BridgeNineKey(IMEModel&, const std::string& code) {
  for (size_t keys = 1; keys <= code.size(); ++keys) {
    benchmark::DoNotOptimize(CLexiconWrapper::querySelect("", code.substr(0, keys)));
    benchmark::DoNotOptimize(CLexiconWrapper::getCandSplit());
    benchmark::DoNotOptimize(CLexiconWrapper::getFirst9GPyParse());
  }
}

// The controller's digit key: the digit joins the codes, then the candidates
// and the list beside the pad are refreshed.
void ModelNineKey(IMEModel& model, const std::string& code) {
  model.resetT9Abc();
  for (char digit : code) {
    model.t9TypeDigit(std::string(1, digit));
    benchmark::DoNotOptimize(model.getT9Words());
    model.t9tblCands = model.getFirst9GPyParse();
  }
}

void BridgeLetters(IMEModel&, const std::string& code) {
  for (size_t keys = 1; keys <= code.size(); ++keys) {
    benchmark::DoNotOptimize(CLexiconWrapper::queryNormal(code.substr(0, keys)));
    benchmark::DoNotOptimize(CLexiconWrapper::getCandSplit());
  }
}

void ModelLetters(IMEModel& model, const std::string& code) {
  model.reset26();
  for (char letter : code) {
    model.abcCode += letter;
    benchmark::DoNotOptimize(model.getABCWords());
  }
}

using Typist = void (*)(IMEModel&, const std::string&);

void BM_BridgeNineKey(benchmark::State& state) {
  TypeAll(state, Method::PY_9G, BridgeNineKey);
}
void BM_ModelNineKey(benchmark::State& state) {
  TypeAll(state, Method::PY_9G, ModelNineKey);
}
void BM_BridgeLetters(benchmark::State& state) {
  TypeAll(state, Method::PY_26, BridgeLetters);
}
void BM_ModelLetters(benchmark::State& state) {
  TypeAll(state, Method::PY_26, ModelLetters);
}

// Both ways sentence by sentence in turn, so that the load of a shared machine
// falls on both alike; reports each way's time per key and the model's share.
void Compare(benchmark::State& state, Method method, Typist bridge, Typist model) {
  using Clock = std::chrono::steady_clock;
  Clock::duration bridgeTime{};
  Clock::duration modelTime{};
  size_t keys = 0;
  bool modelFirst = false;
  TypeAll(state, method, [&](IMEModel& imeModel, const std::string& code) {
    // Whichever goes second finds the engine's caches warm: take turns.
    modelFirst = !modelFirst;
    const auto start = Clock::now();
    (modelFirst ? model : bridge)(imeModel, code);
    const auto middle = Clock::now();
    (modelFirst ? bridge : model)(imeModel, code);
    const auto end = Clock::now();
    modelTime += modelFirst ? middle - start : end - middle;
    bridgeTime += modelFirst ? end - middle : middle - start;
    keys += code.size();
  });
  if (keys == 0) return;
  const double bridgeUs =
      std::chrono::duration<double, std::micro>(bridgeTime).count() / static_cast<double>(keys);
  const double modelUs =
      std::chrono::duration<double, std::micro>(modelTime).count() / static_cast<double>(keys);
  state.counters["bridge_us_per_key"] = bridgeUs;
  state.counters["model_us_per_key"] = modelUs;
  state.counters["model_extra_pct"] = 100.0 * (modelUs - bridgeUs) / bridgeUs;
}

void BM_CompareNineKey(benchmark::State& state) {
  Compare(state, Method::PY_9G, BridgeNineKey, ModelNineKey);
}
void BM_CompareLetters(benchmark::State& state) {
  Compare(state, Method::PY_26, BridgeLetters, ModelLetters);
}

BENCHMARK(BM_BridgeNineKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelNineKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BridgeLetters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelLetters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareNineKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareLetters)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return tavrini::bench::RunBenchmarksNeeding(argc, argv, tavrini::bench::MissingFullDictionaries);
}
