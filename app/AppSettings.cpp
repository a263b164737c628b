// Settings lookup: the app's data folder first, then the bundle's defaults.
#include "app/AppSettings.h"

#include "app/UsageReporter.h"
#include "platform/foundation/UsageLog.h"

namespace tavrini::app {

std::string UsageReporterAppKey() {
  return platform::UsageReporterAppKey(AppDataFolder(), "TavriniIME");
}

}  // namespace tavrini::app
