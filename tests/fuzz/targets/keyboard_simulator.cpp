// The command parser of tavrini-keyboard: the fuzz input is what a user types,
// lines of commands separated by ";", run by a fresh simulator whose bundle
// holds the build's images and the seed corpus's small assets.zip and symbol
// lists, on an empty home. "render" is left out: it writes wherever it is told.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/keyboard/Simulator.h"

using namespace tavrini;
using namespace tavrini::fuzz;
namespace fs = std::filesystem;

namespace {

const fs::path& Bundle() {
  static const fs::path bundle = [] {
    const fs::path folder = ScratchDir().parent_path() / (ScratchDir().filename().string() + "-bundle");
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(TAVRINI_FUZZ_BUILD_BUNDLE)) {
      if (entry.path().extension() == ".png") fs::copy_file(entry.path(), folder / entry.path().filename());
    }
    fs::copy_file(fs::path(TAVRINI_FUZZ_SEEDS) / "archive" / "assets.zip", folder / "assets.zip");
    fs::copy_file(fs::path(TAVRINI_FUZZ_SEEDS) / "emojis_list" / "small.xml", folder / "EmojisList.plist");
    return folder;
  }();
  return bundle;
}

bool Renders(const std::string& command) {
  const size_t start = command.find_first_not_of(" \t");
  return start != std::string::npos && command.compare(start, 6, "render") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ClearScratch();
  platform::RunLoop::main().reset();
  platform::UserDefaults::resetStandard();
  tools::Simulator::Options options;
  options.home = ScratchDir() / "home";
  options.bundle = Bundle();
  {
    tools::Simulator simulator(options);
    for (const std::string& line : Lines(std::string_view(reinterpret_cast<const char*>(data), size))) {
      for (const std::string& command : tools::Simulator::splitCommands(line)) {
        if (!Renders(command)) simulator.run(command);
      }
    }
  }
  platform::RunLoop::main().reset();
  platform::GlobalQueue::lowPriority().clear();
  platform::UserDefaults::resetStandard();
  return 0;
}
