// Folder lookup from the environment, with the XDG defaults.
#include "platform/foundation/Folders.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace tavrini::platform {

namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset, so the callers fall through to their next
// default.
const char* Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

fs::path DocumentsFolder() {
  // $TAVRINI_HOME is taken as the folder itself, with no "tavrini" added.
  if (const char* home = Environment("TAVRINI_HOME")) return home;
  if (const char* data = Environment("XDG_DATA_HOME")) return fs::path(data) / "tavrini";
  const char* home = Environment("HOME");
  return fs::path(home != nullptr ? home : ".") / ".local" / "share" / "tavrini";
}

fs::path BundleFolder() {
  if (const char* bundle = Environment("TAVRINI_BUNDLE")) return bundle;
  return TAVRINI_DEFAULT_BUNDLE;
}

fs::path UserDefaultsFile() {
  fs::path documents = DocumentsFolder().lexically_normal();
  // "/a/home/" names the same folder as "/a/home".
  if (!documents.has_filename() && documents.has_parent_path()) documents = documents.parent_path();
  std::string name = documents.filename().string();
  // A root, ".", or ".." documents folder has no usable name: "/" leaves an empty name and gives
  // "/tavrini.defaults.plist".
  if (name.empty() || name == "." || name == "..") name = "tavrini";
  return documents.parent_path() / (name + ".defaults.plist");
}

std::optional<fs::path> PathForResource(std::string_view name, std::string_view type) {
  std::string file(name);
  if (!type.empty()) {
    file += '.';
    file += type;
  }
  // An empty name and type would otherwise name the bundle folder itself.
  if (file.empty()) return std::nullopt;
  const fs::path path = BundleFolder() / file;
  std::error_code ec;
  // A folder, a missing file, or an error from the check all give nothing.
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  return path;
}

}  // namespace tavrini::platform
