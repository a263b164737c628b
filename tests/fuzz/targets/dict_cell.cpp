// A ".gcel" cell dictionary: the fuzz input is the file; an optional second
// part is extra letters to ask for. The folder scan loads it beside nothing
// else, and every query asks with and without the longer matches.
#include <cstdint>

#include "engine/pinyin/PinYinCellDictManager.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/LexiconContext.h"

using namespace tavrini::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartPinYinLexicon();
  const std::vector<std::string> parts = SplitInput(data, size, 2);
  WriteScratch("fuzz.gcel", parts[0]);

  CPinYinCellDictManager cells;
  cells.Init(ScratchFolder().c_str());
  for (const SplitPinYinVector& split : QuerySplits(parts[1])) {
    CandList output;  // gathers the reader's nodes; ClearResult frees them
    OwnedCandidates longer;
    cells.DoQueryPYCellDictionary(split, &output, &longer.list);
    cells.DoQueryPYCellDictionary(split, &output, nullptr);
    cells.ClearResult();
  }
  return 0;
}
