// The local usage log.
#include "platform/foundation/UsageLog.h"

#include <ctime>
#include <fstream>
#include <iostream>
#include <system_error>

namespace tavrini::platform {

namespace {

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

}  // namespace tavrini::platform
