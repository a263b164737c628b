// A private copy of the full dictionaries and a user folder for the engine
// benchmarks, removed at exit: picks and imports write into both.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "bench/FullDictFolder.h"
#include "engine/base/SolSingleton.h"
#include "engine/digittrie/DoubleTire.h"
#include "engine/facade/LexiconWrapper.h"
#include "engine/pinyin/PinYinManager.h"

namespace tavrini::bench {

class EngineWorkspace {
 public:
  EngineWorkspace() {
    const std::filesystem::path full = FullDictFolder();
    if (full.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrini-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    m_root = pattern;
    std::filesystem::copy(full, m_root / "dict");
    std::filesystem::create_directories(m_root / "user" / "MB");
  }
  ~EngineWorkspace() {
    if (m_root.empty()) return;
    CLexiconWrapper::release();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  EngineWorkspace(const EngineWorkspace&) = delete;
  EngineWorkspace& operator=(const EngineWorkspace&) = delete;

  bool Ready() const { return !m_root.empty(); }
  std::string Dict() const { return (m_root / "dict").string() + "/"; }
  std::string User() const { return (m_root / "user").string() + "/"; }

  // Starts the engine on the copy, as the keyboard does.
  void Start() {
    CLexiconWrapper::initDBSystem(Dict(), User());
    SolSingleton<CPinYinManager>::Singleton()->GetDoubleTire()->SetDiagnosticStream(nullptr);
    CLexiconWrapper::setCharacterSet(1);
    CLexiconWrapper::setMaxCandSize(180);
  }

 private:
  std::filesystem::path m_root;
};

// The program's one workspace, its engine started on first use.
inline EngineWorkspace& SharedEngineWorkspace() {
  static EngineWorkspace workspace;
  static bool started = false;
  if (workspace.Ready() && !started) {
    workspace.Start();
    started = true;
  }
  return workspace;
}

}  // namespace tavrini::bench
