// Where things live at run time: the Documents folder (extracted dictionaries
// and what the user taught the engine), the read-only bundle folder with its
// resources, and the user-defaults file beside the Documents folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tavrini::platform {

// $TAVRINI_HOME, else $XDG_DATA_HOME/tavrini, else ~/.local/share/tavrini.
std::filesystem::path DocumentsFolder();

// $TAVRINI_BUNDLE, else the build's bundle folder.
std::filesystem::path BundleFolder();

// The user-defaults property list: beside the Documents folder, named after
// it ("tavrini" gives "tavrini.defaults.plist"), so that every Documents folder,
// and so every test's, has its own.
std::filesystem::path UserDefaultsFile();

// The bundle resource `name` of type `type` ("keyboard_bg", "png"; an empty
// type takes `name` as the whole file name), or nothing when the bundle has
// no such file.
std::optional<std::filesystem::path> PathForResource(std::string_view name, std::string_view type);

}  // namespace tavrini::platform
