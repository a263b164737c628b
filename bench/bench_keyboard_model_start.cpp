// What a start of the keyboard's model costs on the full dictionaries, in a
// process that has started it before: the first start of a home, which
// installs the bundle's archive and starts the engine, and a later start,
// which finds the archive installed. A pick on the nine-key pad, which takes
// the installation's lock to raise a count, is timed too. The archive is the
// build's bundle (the `dicts` target); bench/archive-entries.py times starts
// in fresh processes and archives of many entries.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "bench/BenchmarkMain.h"
#include "bench/FullDictFolder.h"
#include "engine/base/SolSingleton.h"
#include "engine/digittrie/DoubleTire.h"
#include "engine/pinyin/PinYinManager.h"
#include "keyboard/model/IMEModel.h"
#include "platform/foundation/Folders.h"

namespace {

namespace fs = std::filesystem;
using tavrini::keyboard::IMEModel;

// A folder of the run's own, removed at the end.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "tavrini-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) m_root = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!m_root.empty()) fs::remove_all(m_root, ignored);
  }
  const fs::path& root() const { return m_root; }

 private:
  fs::path m_root;
};

fs::path BundleArchive() {
  return tavrini::platform::BundleFolder() / "assets.zip";
}

IMEModel::Startup StartupIn(const fs::path& home, const fs::path& archive) {
  IMEModel::Startup startup;
  startup.documents = home;
  startup.archive = archive;
  startup.dictFolder = home.string() + "/assets/dict/";
  startup.userFolder = home.string() + "/assets/user/";
  startup.storedCharacterSet = false;
  return startup;
}

bool Ready(benchmark::State& state) {
  if (fs::exists(BundleArchive())) return true;
  state.SkipWithError("the bundle's archive is not built (cmake --build BUILD --target dicts)");
  return false;
}

// Starts a model on `home` at each iteration, with the home removed first
// when `empty`; the release of the model is not timed.
void TimeStarts(benchmark::State& state, bool empty) {
  if (!Ready(state)) return;
  Scratch scratch;
  const fs::path home = scratch.root() / "home";
  IMEModel(StartupIn(home, BundleArchive()));
  for (auto _ : state) {
    if (empty) {
      state.PauseTiming();
      fs::remove_all(home);
      state.ResumeTiming();
    }
    auto model = std::make_unique<IMEModel>(StartupIn(home, BundleArchive()));
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
}

void BM_FirstStart(benchmark::State& state) {
  TimeStarts(state, true);
}

void BM_LaterStart(benchmark::State& state) {
  TimeStarts(state, false);
}

void BM_PickNineKey(benchmark::State& state) {
  if (!Ready(state)) return;
  Scratch scratch;
  IMEModel model(StartupIn(scratch.root() / "home", BundleArchive()));
  if (DoubleTire* trie = SolSingleton<CPinYinManager>::Singleton()->GetDoubleTire()) {
    trie->SetDiagnosticStream(nullptr);
  }
  model.setInputMethod(tavrini::keyboard::InputMethod::PY_9G);
  for (auto _ : state) {
    model.resetT9Abc();
    for (char digit : std::string("64426")) model.t9TypeDigit(std::string(1, digit));
    benchmark::DoNotOptimize(model.getT9Words());
    benchmark::DoNotOptimize(model.getT9SpWord("你好"));
  }
}

}  // namespace

BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LaterStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PickNineKey)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
  return tavrini::bench::RunBenchmarksNeeding(argc, argv,
                                              [] { return tavrini::bench::MissingArchive(BundleArchive()); });
}
