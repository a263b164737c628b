// Where the engine console finds its dictionaries: the Documents folder, the
// bundle folder with "assets.zip", and the first-start extraction of that
// archive into Documents, done the way the keyboard does it.
#pragma once

#include <filesystem>
#include <string>

namespace tavrini::console {

// $TAVRINI_HOME, else $XDG_DATA_HOME/tavrini, else ~/.local/share/tavrini.
std::filesystem::path DocumentsFolder();
// $TAVRINI_BUNDLE, else the build's bundle folder.
std::filesystem::path BundleFolder();

// Extracts every entry of `archive` into `target`, which must exist. Refuses
// the whole archive (false, with a message) when an entry's name is absolute
// or contains "..", or when an entry cannot be read or written.
bool ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& target,
                    std::string& error);

// First start: when `documents` holds no "assets/dict/", extracts `archive`
// into a temporary folder beside it and moves the result into place, so that a
// start that is interrupted leaves no half dictionary folder and is simply
// tried again. True when the dictionary folder is there afterwards.
bool PrepareAssets(const std::filesystem::path& archive, const std::filesystem::path& documents,
                   std::string& error);

}  // namespace tavrini::console
