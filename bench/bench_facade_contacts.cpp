// A contact import as the keyboard runs it when the host's names change: the
// phone book is cleared and every name imported, through the engine bridge on
// a copy of the full dictionaries. The import runs on the keyboard's thread,
// so its time is time the keyboard does not answer. Sizes from a small
// address book to 100,000 names, distinct Chinese names with a few repeats.
// The dictionaries come from $TAVRINI_DICT_DIR, else from dict/ or ../dict/
// (the `dicts` target).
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

using Workspace = tavrini::bench::EngineWorkspace;

Workspace& Shared() {
  return tavrini::bench::SharedEngineWorkspace();
}

// `count` names of a surname and one or two given characters; every
// hundredth name repeats an earlier one, as address books do.
std::vector<std::string> Names(size_t count) {
  static const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                          "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
  static const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                                       "勇", "艳", "杰", "娟", "涛", "明", "超", "秀", "霞", "平",
                                       "刚", "桂", "英", "华", "文", "玉", "兰", "红", "春", "国",
                                       "建", "海", "云", "飞", "鹏", "亮", "林", "欣", "晨", "雪"};
  constexpr size_t kSurnameCount = std::size(kSurnames);
  constexpr size_t kGivenCount = std::size(kGiven);
  std::vector<std::string> names;
  names.reserve(count);
  for (size_t i = 0; names.size() < count; ++i) {
    if (i % 100 == 99) {
      names.push_back(names[i / 2]);
      continue;
    }
    size_t n = i;
    std::string name = kSurnames[n % kSurnameCount];
    n /= kSurnameCount;
    name += kGiven[n % kGivenCount];
    n /= kGivenCount;
    while (n > 0) {
      name += kGiven[n % kGivenCount];
      n /= kGivenCount;
    }
    names.push_back(name);
  }
  return names;
}

void BM_ContactImport(benchmark::State& state) {
  Workspace& workspace = Shared();
  if (!workspace.Ready()) {
    state.SkipWithError("the full dictionaries are not built");
    return;
  }
  const std::vector<std::string> names = Names(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    CLexiconWrapper::clearPhoneBook();
    CLexiconWrapper::doImportPhoneBook(names);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ContactImport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return tavrini::bench::RunBenchmarksNeeding(argc, argv, tavrini::bench::MissingFullDictionaries);
}
