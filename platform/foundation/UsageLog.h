// The usage reporter's record: it sends nothing anywhere. Each program that
// starts the reporter (the container app, the keyboard) keeps its own log,
// one line a start (time, application key, report policy, channel), for the
// person who runs it to look at, and its own application key, a setting that
// ships in the bundle and that one user may override.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavrini::platform {

// Appends one start to `log`, making its folder when needed. Never fails
// towards the caller: a log that cannot be written costs a line on standard
// error naming it, nothing more.
void RecordUsageStart(const std::filesystem::path& log, const std::string& appKey, std::int32_t reportPolicy,
                      const std::string& channelId);

// The application key a program starts the reporter with
// ("UsageReporterAppKey"): from "Settings.plist" in the program's `dataFolder`
// when a person put one there, else from the bundle's `bundleName`.plist the
// program ships with; empty, with one line on standard error naming both
// files, when neither gives one.
std::string UsageReporterAppKey(const std::filesystem::path& dataFolder, std::string_view bundleName);

}  // namespace tavrini::platform
