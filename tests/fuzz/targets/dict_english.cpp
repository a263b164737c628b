// "yy.idx" with "yy.dat", the English word list: index, data and extra codes,
// cut at the part separator. Codes in letters and in keypad digits.
#include "engine/lexicons/YingYuDataManager.h"
#include "tests/fuzz/CodeTableTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavrini::fuzz::StartPinYinLexicon();  // the keypad digits are matched through the pinyin services
  tavrini::fuzz::RunCodeTable<CYingYuDataManager>(
      data, size, "yy.idx", "yy.dat", {"", "h", "he", "hello", "HELLO", "43556", "4", "hel1", "zzzzzzzz"},
      [](CYingYuDataManager& reader, const CCandNode* node) { reader.SelectCand(node); });
  return 0;
}
