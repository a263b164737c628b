/*
 * Starts the pinyin singletons once per process and turns typed letters into splits for the
 * dictionary targets. StartPinYinLexicon runs its setup inside a function-local static, so only
 * the first call does the work. SplitsOf and QuerySplits both ask that same shared CPinYinManager.
 * QuerySplits keeps the splits of its fixed letters from the first call and adds those of the
 * extra letters on every call.
 */
#include "tests/fuzz/LexiconContext.h"

#include "engine/base/SolSingleton.h"
#include "engine/digittrie/DoubleTire.h"
#include "engine/pinyin/PinYinFuzzyManager.h"
#include "engine/pinyin/PinYinLexiconServices.h"
#include "engine/pinyin/SingleWordManager.h"

namespace tavrini::fuzz {

void StartPinYinLexicon() {
  static const bool started = [] {
    CPinYinManager* manager = SolSingleton<CPinYinManager>::Singleton();
    manager->Init();
    manager->SetFuzzyConfig({});
    manager->GetDoubleTire()->SetDiagnosticStream(nullptr);
    SolSingleton<CPinYinFuzzyManager>::Singleton()->Init();
    SolSingleton<CSingleWordManager>::Singleton()->Init(TAVRINI_FUZZ_CHAR_TABLE);
    InstallPinYinLexiconServices();
    return true;
  }();
  (void)started;
}

std::vector<SplitPinYinVector> SplitsOf(const std::string& letters) {
  std::vector<SplitPinYinVector> splits;
  SolSingleton<CPinYinManager>::Singleton()->DoQueryForNewVersion(letters, &splits);
  return splits;
}

std::vector<SplitPinYinVector> QuerySplits(const std::string& extra) {
  static const std::vector<SplitPinYinVector> fixed = [] {
    std::vector<SplitPinYinVector> splits;
    for (const char* letters : {"a", "zhong", "zhongguo", "nihao", "zg", "xingren", "zhongguoren",
                                "nihaozhongguorenxing", "z", "xyz"}) {
      for (SplitPinYinVector& split : SplitsOf(letters)) splits.push_back(std::move(split));
    }
    return splits;
  }();
  // The cached vector is copied so that the extra splits go only into this copy and every input
  // starts from the same fixed list.
  std::vector<SplitPinYinVector> splits = fixed;
  for (SplitPinYinVector& split : SplitsOf(extra)) splits.push_back(std::move(split));
  return splits;
}

}  // namespace tavrini::fuzz
