// Whole-file reads, atomic writes, and folders kept folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace tavrini::platform {

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);
// The same, with the system's reason in `error` when it cannot be read
// (ENOENT where there is no such file).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, int& error);

// The bytes of a regular file of at most `largest` bytes, read at one go
// and never waiting on what is not a regular file (a pipe put in its
// place); empty where it cannot be read, is larger or is no regular file.
std::string ReadSmallFile(const std::filesystem::path& path, uint64_t largest);

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, so that a crash leaves either the old file or the
// new one. Creates the parent folder when needed.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string& error);

// The entries of `folder`, read to the end. An entry that cannot be read (an
// input/output error part way through) fails the listing as the folder that
// cannot be opened does: empty, with `ec` set, never a shorter list or an
// exception.
std::vector<std::filesystem::directory_entry> FolderEntries(const std::filesystem::path& folder,
                                                            std::error_code& ec);

// Removes `path` and, where it is a folder, all it holds (a link is removed,
// never followed), as std::filesystem::remove_all does, but with one folder
// open at a time however deep the tree: a process short of descriptors
// still removes it. What cannot be removed stays and the rest goes; false,
// with `ec` set to the first failure, when anything stays. True when `path`
// does not exist.
bool RemoveTree(const std::filesystem::path& path, std::error_code& ec);

// Makes `base` / `relative` a folder (with its parents) where something
// else stands in the place of a level of `relative`: that is moved aside to
// "LEVEL.damaged-YYYYMMDD-HHMMSS" (a name not taken yet), never deleted, and
// `line` says so (empty when nothing had to move). False, with `line` saying
// why, when it cannot be moved aside. A folder that cannot be created (a
// read-only or full home) is left to whoever needs it to say so.
bool MakeFolderSettingAside(const std::filesystem::path& base, const std::filesystem::path& relative,
                            std::string& line);

}  // namespace tavrini::platform
