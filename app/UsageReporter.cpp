// The app's usage reporter, whose log lies in the app's data folder.
#include "app/UsageReporter.h"

#include "platform/foundation/Folders.h"
#include "platform/foundation/UsageLog.h"

namespace tavrini::app {

namespace fs = std::filesystem;

fs::path AppDataFolder() {
  return platform::DocumentsFolder() / "TavriniIME";
}

fs::path UsageReporter::logFile() {
  return AppDataFolder() / "usage.log";
}

void UsageReporter::startWithAppkey(const std::string& appKey, std::int32_t reportPolicy,
                                    const std::string& channelId) {
  platform::RecordUsageStart(logFile(), appKey, reportPolicy, channelId);
}

}  // namespace tavrini::app
