// Whole-file reads and atomic writes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tavrini::platform {

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, so that a crash leaves either the old file or the
// new one. Creates the parent folder when needed.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string& error);

}  // namespace tavrini::platform
