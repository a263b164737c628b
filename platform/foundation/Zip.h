// Zip archives: extraction with minizip, and the installation of an archive's
// contents into a folder that may already hold the user's files.
#pragma once

#include <filesystem>
#include <string>

namespace tavrini::platform {

// Extracts every entry of `archive` into the existing folder `target`.
// Refuses the whole archive (false, with `error` set) when an entry's name is
// absolute or contains "..", when an entry is a symbolic link, or when an entry
// cannot be read or written; what was written before the refusal stays in
// `target` for the caller to remove.
bool ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& target,
                    std::string& error);

// Installs `archive` into `destination` unless `destination / marker` exists
// already (then nothing is done and the result is true). The archive is
// extracted into a fresh temporary folder inside `destination` and moved into
// place from there: whatever is missing in `destination` is renamed into it,
// and whatever exists is kept as it is (folders are merged, existing files
// win), so the user's files are never overwritten. `marker` moves last, so its
// presence means that an installation finished; an interrupted one leaves no
// marker and is done again at the next call, and its temporary folder is
// removed then. False, with `error` set, when the archive is missing, damaged
// or unsafe, holds no `marker`, or cannot be moved into place.
bool InstallArchive(const std::filesystem::path& archive, const std::filesystem::path& destination,
                    const std::filesystem::path& marker, std::string& error);

}  // namespace tavrini::platform
