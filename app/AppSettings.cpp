// Settings lookup: the app's data folder first, then the bundle's defaults.
#include "app/AppSettings.h"

#include <iostream>
#include <optional>
#include <system_error>

#include "app/UsageReporter.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/PropertyList.h"

namespace tavrini::app {

namespace {

constexpr const char* kAppKeySetting = "UsageReporterAppKey";

std::optional<std::string> stringSetting(const std::filesystem::path& file, const std::string& key) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  std::string error;
  auto plist = platform::ReadPropertyList(file, error);
  if (!plist) {
    std::cerr << "settings not read: " << error << "\n";
    return std::nullopt;
  }
  const platform::PlistValue* value = plist->find(key);
  if (!value || !value->isString() || value->stringValue().empty()) return std::nullopt;
  return value->stringValue();
}

}  // namespace

std::string UsageReporterAppKey() {
  if (auto own = stringSetting(AppDataFolder() / "Settings.plist", kAppKeySetting)) return *own;
  if (auto bundled = platform::PathForResource("TavriniIME", "plist")) {
    if (auto key = stringSetting(*bundled, kAppKeySetting)) return *key;
  }
  std::cerr << "no " << kAppKeySetting << " in the app's settings\n";
  return {};
}

}  // namespace tavrini::app
