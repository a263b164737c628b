// The local usage log.
#include "app/UsageReporter.h"

#include <ctime>
#include <fstream>
#include <iostream>
#include <system_error>

#include "platform/foundation/Folders.h"

namespace tavrini::app {

namespace fs = std::filesystem;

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

fs::path AppDataFolder() {
  return platform::DocumentsFolder() / "TavriniIME";
}

fs::path UsageReporter::logFile() {
  return AppDataFolder() / "usage.log";
}

void UsageReporter::startWithAppkey(const std::string& appKey, std::int32_t reportPolicy,
                                    const std::string& channelId) {
  const fs::path file = logFile();
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::app);
  if (out) {
    out << utcNow() << "\tstart\tkey=" << oneLine(appKey) << "\tpolicy=" << reportPolicy
        << "\tchannel=" << oneLine(channelId) << '\n';
  }
  if (!out) std::cerr << "usage log not written: " << file.string() << "\n";
}

}  // namespace tavrini::app
