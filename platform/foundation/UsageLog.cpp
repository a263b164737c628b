// The local usage log and the key its starts are recorded with.
#include "platform/foundation/UsageLog.h"

#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <system_error>

#include "platform/foundation/Folders.h"
#include "platform/foundation/PropertyList.h"

namespace tavrini::platform {

namespace {

constexpr const char* kAppKeySetting = "UsageReporterAppKey";

// A missing file, or a missing or empty value, leaves the choice to the
// next place looked at; a file that cannot be read says so first.
std::optional<std::string> stringSetting(const std::filesystem::path& file, const std::string& key) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  std::string error;
  auto plist = ReadPropertyList(file, error);
  if (!plist) {
    std::cerr << "settings not read: " << error << "\n";
    return std::nullopt;
  }
  const PlistValue* value = plist->find(key);
  if (!value || !value->isString() || value->stringValue().empty()) return std::nullopt;
  return value->stringValue();
}

std::string utcNow() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// Keeps one start on one line whatever the key or channel hold.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

}  // namespace

void RecordUsageStart(const std::filesystem::path& log, const std::string& appKey, std::int32_t reportPolicy,
                      const std::string& channelId) {
  std::error_code ec;
  std::filesystem::create_directories(log.parent_path(), ec);
  std::ofstream out(log, std::ios::app);
  if (out) {
    out << utcNow() << "\tstart\tkey=" << oneLine(appKey) << "\tpolicy=" << reportPolicy
        << "\tchannel=" << oneLine(channelId) << '\n';
  }
  if (!out) std::cerr << "usage log not written: " << log.string() << "\n";
}

std::string UsageReporterAppKey(const std::filesystem::path& dataFolder, std::string_view bundleName) {
  const std::filesystem::path own = dataFolder / "Settings.plist";
  if (auto key = stringSetting(own, kAppKeySetting)) return *key;
  if (auto bundled = PathForResource(bundleName, "plist")) {
    if (auto key = stringSetting(*bundled, kAppKeySetting)) return *key;
  }
  std::cerr << "no " << kAppKeySetting << " in " << own.string() << " nor in the bundle's " << bundleName
            << ".plist\n";
  return {};
}

}  // namespace tavrini::platform
