// The command parser of tavrini-engine: the fuzz input is what a user types,
// one command a line, run by a fresh console on the small dictionaries of the
// seed corpus and an empty user folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/base/SolSingleton.h"
#include "engine/facade/DBTableQuery.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/engine/Console.h"

using namespace tavrini::fuzz;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ClearScratch();
  // The keyboard's settings live beside the Documents folder: keep them in the scratch folder.
  setenv("TAVRINI_HOME", (ScratchDir() / "home").c_str(), 1);
  tavrini::platform::UserDefaults::resetStandard();
  const fs::path dict = ScratchDir() / "dict";
  fs::create_directories(dict);
  fs::create_directories(ScratchDir() / "user" / "MB");
  CopySeedDictionaries(dict);

  tavrini::console::Options options;
  options.dictFolder = dict.string() + "/";
  options.userFolder = (ScratchDir() / "user").string() + "/";
  {
    tavrini::console::Console console(options);
    std::ostringstream out;
    for (const std::string& line : Lines(std::string_view(reinterpret_cast<const char*>(data), size))) {
      console.Execute(line, out);
    }
  }
  SolSingleton<CDBTableQuery>::Release();
  return 0;
}
