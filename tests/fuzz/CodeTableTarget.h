// The body shared by the two code-table targets ("wb.idx"/"wb.dat" and
// "yy.idx"/"yy.dat"): the input is the index file, the data file and extra
// codes to ask for, cut at kPartSeparator. Both reader forms of the query run
// on every code, and the first exact answer is picked, which raises its use
// count inside the mapped index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/LexiconContext.h"

namespace tavrini::fuzz {

template <typename Reader, typename Pick>
void RunCodeTable(const uint8_t* data, size_t size, const char* idxName, const char* datName,
                  std::vector<std::string> codes, Pick pick) {
  const std::vector<std::string> parts = SplitInput(data, size, 3);
  WriteScratch(idxName, parts[0]);
  WriteScratch(datName, parts[1]);
  Reader reader;
  if (reader.Init(ScratchFolder().c_str()) != 1) return;
  for (const std::string& line : Lines(parts[2])) codes.push_back(line);
  for (const std::string& code : codes) {
    OwnedCandidates exact, partial;
    reader.QueryData(code.c_str(), &exact.list, &partial.list);
    if (!exact.list.empty()) pick(reader, exact.list.front());
    OwnedCandidates exactSingle, exactLonger, partialSingle, partialLonger;
    reader.QueryData(code.c_str(), &exactSingle.list, &exactLonger.list, &partialSingle.list,
                     &partialLonger.list);
  }
}

}  // namespace tavrini::fuzz
