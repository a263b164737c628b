// "py.s.idx", the single-character dictionary: the fuzz input is the file; an
// optional second part is extra letters to ask for. Every query path of the
// reader runs over it, then a use count is raised inside the mapping as a
// pick would.
#include <cstdint>

#include "engine/pinyin/PinYinSingleManager.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/LexiconContext.h"

using namespace tavrini::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartPinYinLexicon();
  const std::vector<std::string> parts = SplitInput(data, size, 2);
  WriteScratch("py.s.idx", parts[0]);

  CPinYinSingleManager reader;
  if (reader.Init(ScratchFolder().c_str()) != 1) return 0;
  reader.SetQueryMaxSize(200);
  std::vector<SplitPinYinVector> all = QuerySplits(parts[1]);
  for (SplitPinYinVector& split : all) {
    OwnedCandidates same, match, words, splitWords;
    reader.QueryWord(split, &same.list, &match.list);
    reader.QuerySplitWord(split, &splitWords.list, nullptr);
    reader.GetWord(split, &words.list);
    if (!words.list.empty()) reader.SelectData(words.list.front());
    reader.Recycle(&same.list);
  }
  OwnedCandidates joint;
  reader.GetWords(all, &joint.list);
  return 0;
}
