// "py.s.dat", the character table (text): the fuzz input is the table. It
// replaces the engine's table, and the single-character and phrase
// dictionaries of the seed corpus, which spell their words through it, are
// asked as a query would ask them; every line's characters are looked up
// back to their syllables.
#include <cstdint>
#include <filesystem>

#include "engine/base/SolSingleton.h"
#include "engine/pinyin/PinYinDataManager.h"
#include "engine/pinyin/PinYinSingleManager.h"
#include "engine/pinyin/SingleWordManager.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/LexiconContext.h"

using namespace tavrini::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartPinYinLexicon();
  static const bool copied = [] {
    std::filesystem::copy_file(TAVRINI_FUZZ_SEEDS "/dict_single/small.idx", ScratchDir() / "py.s.idx");
    std::filesystem::copy_file(TAVRINI_FUZZ_SEEDS "/dict_phrase/small.idx", ScratchDir() / "py.u.v1.idx");
    return true;
  }();
  (void)copied;
  const std::string_view table(reinterpret_cast<const char*>(data), size);
  const std::string path = WriteScratch("py.s.dat", table).string();
  SolSingleton<CSingleWordManager>::Release();
  CSingleWordManager* words = SolSingleton<CSingleWordManager>::Singleton();
  words->Init(path.c_str());

  for (const std::string& line : Lines(table)) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) words->GetIndexByWord(line.substr(tab + 1));
  }
  CPinYinSingleManager singles;
  CPinYinDataManager phrases;
  singles.Init(ScratchFolder().c_str());
  phrases.Init(ScratchFolder().c_str());
  singles.SetQueryMaxSize(200);
  phrases.SetQueryMaxSize(200);
  for (SplitPinYinVector& split : QuerySplits("")) {
    OwnedCandidates same, match, exact, partial;
    singles.QueryWord(split, &same.list, &match.list);
    phrases.GetWord(split, &exact.list, &partial.list);
    for (const CCandNode* node : exact.list) words->GetIndexByWord(node->m_sWord);
  }
  return 0;
}
