// The whole engine through its bridge, on the small dictionaries of the seed
// corpus. The input is a script, one operation a line:
//   CODE          queryNormal (or querySelect with no fixed syllables on the nine-key pad)
//   ?FIXED|DIGITS querySelect
//   !N            pick the N-th shown word (partial picks kept as the keyboard keeps them)
//   !!WORD        pick a word that was not shown
//   >TEXT         association words of TEXT
//   #M            input method M (a number), %S character set S, *N maximum list size
//   @NAME,NAME    import contacts
// Every input starts a fresh engine on fresh copies of the dictionaries and an
// empty user folder, so what one input learns cannot change the next.
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/SolSingleton.h"
#include "engine/digittrie/DoubleTire.h"
#include "engine/facade/DBTableQuery.h"
#include "engine/facade/LexiconWrapper.h"
#include "engine/pinyin/PinYinManager.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace tavrini::fuzz;
namespace fs = std::filesystem;

namespace {

long Number(std::string_view text) {
  long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t end = text.find(separator); end != std::string::npos; end = text.find(separator, start)) {
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

void StartEngine() {
  ClearScratch();
  const fs::path dict = ScratchDir() / "dict";
  fs::create_directories(dict);
  fs::create_directories(ScratchDir() / "user" / "MB");
  CopySeedDictionaries(dict);
  CLexiconWrapper::initDBSystem((dict.string() + "/"), (ScratchDir() / "user").string() + "/");
  SolSingleton<CPinYinManager>::Singleton()->GetDoubleTire()->SetDiagnosticStream(nullptr);
  CLexiconWrapper::setCharacterSet(1);
  CLexiconWrapper::setMaxCandSize(180);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartEngine();
  std::vector<std::string> shown;
  std::vector<std::string> picked;
  std::string pickedPinYin;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : Lines(script)) {
    const std::string argument = line.empty() ? line : line.substr(1);
    const char op = line.empty() ? '\0' : line[0];
    if (op == '?') {
      const size_t bar = argument.find('|');
      shown = CLexiconWrapper::querySelect(argument.substr(0, bar),
                                           bar == std::string::npos ? "" : argument.substr(bar + 1));
      CLexiconWrapper::getFirst9GPyParse();
    } else if (op == '!') {
      const bool foreign = !argument.empty() && argument[0] == '!';
      const size_t index = static_cast<size_t>(Number(argument));
      if (!foreign && index >= shown.size()) continue;
      const std::string word = foreign ? argument.substr(1) : shown[index];
      if (CLexiconWrapper::selectCand(word, picked, pickedPinYin)) {
        picked.clear();
        pickedPinYin.clear();
        CLexiconWrapper::getThinkVectorCandNode(word);
      } else {
        pickedPinYin += CLexiconWrapper::getSelectCandPinYin("");
        picked.push_back(word);
      }
    } else if (op == '>') {
      CLexiconWrapper::getThinkVectorCandNode(argument);
    } else if (op == '#') {
      CLexiconWrapper::setInputMethod(Number(argument));
      picked.clear();
      pickedPinYin.clear();
    } else if (op == '%') {
      CLexiconWrapper::setCharacterSet(Number(argument));
    } else if (op == '*') {
      CLexiconWrapper::setMaxCandSize(Number(argument));
    } else if (op == '@') {
      CLexiconWrapper::doImportPhoneBook(SplitAt(argument, ','));
    } else {
      shown = CLexiconWrapper::getInputMethod() == 2 ? CLexiconWrapper::querySelect("", line)
                                                     : CLexiconWrapper::queryNormal(line);
      CLexiconWrapper::getFirst9GPyParse();
    }
    CLexiconWrapper::getCandSplit();
  }
  CLexiconWrapper::release();
  SolSingleton<CDBTableQuery>::Release();
  return 0;
}
