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
  std::vector<std::string> queries = PinYinQueries();
  queries.push_back(parts[1]);
  std::vector<SplitPinYinVector> all;
  for (const std::string& letters : queries) {
    for (SplitPinYinVector& split : SplitsOf(letters)) {
      OwnedCandidates same, match, words, split_words;
      reader.QueryWord(split, &same.list, &match.list);
      reader.QuerySplitWord(split, &split_words.list, nullptr);
      reader.GetWord(split, &words.list);
      if (!words.list.empty()) reader.SelectData(words.list.front());
      reader.Recycle(&same.list);
      all.push_back(std::move(split));
    }
  }
  OwnedCandidates joint;
  reader.GetWords(all, &joint.list);
  return 0;
}
