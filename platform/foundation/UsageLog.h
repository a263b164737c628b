// The usage reporter's record: it sends nothing anywhere. Each program that
// starts the reporter (the container app, the keyboard) keeps its own log,
// one line a start (time, application key, report policy, channel), for the
// person who runs it to look at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tavrini::platform {

// Appends one start to `log`, making its folder when needed. Never fails
// towards the caller: a log that cannot be written costs a line on standard
// error naming it, nothing more.
void RecordUsageStart(const std::filesystem::path& log, const std::string& appKey, std::int32_t reportPolicy,
                      const std::string& channelId);

}  // namespace tavrini::platform
