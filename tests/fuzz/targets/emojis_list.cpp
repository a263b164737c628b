// The symbol panel's "EmojisList" property list: the fuzz input is the file in
// the bundle. The panel reads every category from it, shows the first one with
// its cells laid out (their labels measure whatever text the list holds) and
// switches through the rest as the category bar would.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "keyboard/panels/SymbolsLayout.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace tavrini;
using namespace tavrini::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    setenv("TAVRINI_BUNDLE", ScratchDir().c_str(), 1);
    setenv("TAVRINI_HOME", (ScratchDir() / "home").c_str(), 1);
    ui::Image::setBundleFolder(ScratchDir());
    platform::UserDefaults::resetStandard();
    return true;
  }();
  (void)started;
  WriteScratch("EmojisList.plist", std::string_view(reinterpret_cast<const char*>(data), size));
  platform::RunLoop::main().reset();
  {
    auto panel = std::make_shared<keyboard::SymbolsLayout>(ui::Rect(0, 0, 320, 251));
    panel->initLayout(keyboard::SymbolsLayout::bottomArray().front());
    panel->layoutIfNeeded();
    for (const std::string& category : keyboard::SymbolsLayout::bottomArray()) {
      panel->setupData(category);
    }
    panel->collectionView->reloadData();
    panel->collectionView->layoutIfNeeded();
  }
  platform::RunLoop::main().reset();
  platform::GlobalQueue::lowPriority().clear();
  return 0;
}
