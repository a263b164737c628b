// "py.u.v1.idx", the phrase dictionary: the fuzz input is the file; an
// optional second part is extra letters to ask for. Exact and partial
// matches, the joint walk over several splits, and a pick's use count.
#include <cstdint>

#include "engine/pinyin/PinYinDataManager.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/LexiconContext.h"

using namespace tavrini::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartPinYinLexicon();
  const std::vector<std::string> parts = SplitInput(data, size, 2);
  WriteScratch("py.u.v1.idx", parts[0]);

  CPinYinDataManager reader;
  if (reader.Init(ScratchFolder().c_str()) != 1) return 0;
  reader.SetQueryMaxSize(200);
  const std::vector<SplitPinYinVector> all = QuerySplits(parts[1]);
  for (const SplitPinYinVector& split : all) {
    OwnedCandidates exact, partial;
    reader.GetWord(split, &exact.list, &partial.list);
    if (!exact.list.empty()) reader.SelectData(exact.list.front());
  }
  OwnedCandidates exact, partial;
  reader.GetWords(all, &exact.list, &partial.list);
  return 0;
}
