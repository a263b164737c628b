// "wb.idx" with "wb.dat", the Wubi code table: index, data and extra codes,
// cut at the part separator.
#include "engine/lexicons/WuBiDataManager.h"
#include "tests/fuzz/CodeTableTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavrini::fuzz::RunCodeTable<CWuBiDataManager>(
      data, size, "wb.idx", "wb.dat", {"", "a", "wq", "wqvb", "aaaa", "w?", "?", "zzzzz", "khlg"},
      [](CWuBiDataManager& reader, const CCandNode* node) { reader.SelectData(node); });
  return 0;
}
