// The usage-analytics reporter. It sends nothing anywhere: each start is
// recorded as one line in a small log file in the app's data folder
// (time, application key, report policy, channel), for the person who runs
// the app to look at. Report policy 0 means "record the start only".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tavrini::app {

class UsageReporter {
 public:
  // Appends the start to the log. Never fails towards the caller: a log
  // that cannot be written costs a line on standard error, nothing more.
  static void startWithAppkey(const std::string& appKey, std::int32_t reportPolicy,
                              const std::string& channelId);

  // The log: "usage.log" in the app's data folder.
  static std::filesystem::path logFile();
};

// The app's own data folder, "TavriniIME" inside the Documents folder.
std::filesystem::path AppDataFolder();

}  // namespace tavrini::app
