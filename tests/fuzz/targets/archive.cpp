// "assets.zip": the fuzz input is the archive. It is extracted into an empty
// folder and installed, as the keyboard installs it on first start, into a
// Documents folder that already holds a user's file, which must survive
// whatever the archive holds.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/Zip.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/TestSupport.h"

using namespace tavrini::fuzz;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ClearScratch();
  const fs::path archive =
      WriteScratch("assets.zip", std::string_view(reinterpret_cast<const char*>(data), size));
  const fs::path extracted = ScratchDir() / "extracted";
  const fs::path documents = ScratchDir() / "documents";
  fs::create_directories(extracted);
  fs::create_directories(documents / "assets" / "user" / "MB");
  const fs::path userFile = documents / "assets" / "user" / "MB" / "UserData.db";
  const std::string userBytes = "learned words";
  tavrini::test::WriteFile(userFile, userBytes);

  std::string error;
  tavrini::platform::ExtractArchive(archive, extracted, error);
  tavrini::platform::ArchiveInstall request;
  request.archive = archive;
  request.destination = documents;
  request.folder = "assets/dict";
  tavrini::platform::InstallArchive(request, error);
  // Nothing outside the two folders may have been written, and the user's
  // file keeps its bytes.
  for (const auto& entry : fs::directory_iterator(ScratchDir())) {
    const std::string name = entry.path().filename().string();
    if (name != "assets.zip" && name != "extracted" && name != "documents") std::abort();
  }
  if (tavrini::test::ReadFile(userFile) != userBytes) std::abort();
  return 0;
}
