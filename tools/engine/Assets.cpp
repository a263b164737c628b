// Folder lookup and the safe first-start extraction of "assets.zip".
#include "tools/engine/Assets.h"

#include <unzip.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

namespace tavrini::console {

namespace {

namespace fs = std::filesystem;

// Name prefix of the temporary extraction folders. PrepareAssets deletes every entry of the
// documents folder whose name starts with it, so no real content may begin this way.
constexpr char kTemporaryPrefix[] = ".assets-extract-";

// Refuses absolute names (leading slash or backslash), names with a drive letter such as "C:x",
// and any name containing "..", which includes harmless ones such as "a..b". Empty names are
// refused too, which keeps name.back() in ExtractArchive valid.
bool IsSafeEntryName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  return name.find("..") == std::string::npos;
}

// Deleter that lets unique_ptr close the archive handle on every return path of ExtractArchive.
struct ZipCloser {
  void operator()(void* file) const { unzClose(file); }
};

// Moves `source` to `target`; folders that already exist are merged entry by
// entry, files are replaced.
bool MoveInto(const fs::path& source, const fs::path& target, std::string& error) {
  std::error_code ec;
  // A merge happens only when both sides are folders. In every other case the entry goes to
  // rename, which replaces a file already at the target.
  if (fs::is_directory(source, ec) && fs::is_directory(target, ec)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(source, ec)) {
      // The recursion lets, for example, temp/assets/dict land in an existing documents/assets
      // without touching that folder's other entries.
      if (!MoveInto(entry.path(), target / entry.path().filename(), error)) return false;
    }
    if (ec) {
      error = "cannot read " + source.string() + ": " + ec.message();
      return false;
    }
    return true;
  }
  // The temporary folder is created inside documents, so this rename stays on one file system and
  // moves the entry without copying it.
  fs::rename(source, target, ec);
  if (ec) {
    error = "cannot move " + source.string() + " to " + target.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

fs::path DocumentsFolder() {
  // An empty variable counts as unset, and the first non-empty variable wins.
  if (const char* home = std::getenv("TAVRINI_HOME"); home != nullptr && *home != '\0') return home;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
    return fs::path(data) / "tavrini";
  }
  const char* home = std::getenv("HOME");
  // When HOME is unset, the path falls back to the current directory.
  return fs::path(home != nullptr ? home : ".") / ".local" / "share" / "tavrini";
}

fs::path BundleFolder() {
  if (const char* bundle = std::getenv("TAVRINI_BUNDLE"); bundle != nullptr && *bundle != '\0') return bundle;
  return TAVRINI_DEFAULT_BUNDLE;
}

bool ExtractArchive(const fs::path& archive, const fs::path& target, std::string& error) {
  // unzOpen64 answers null when the file is missing or is not a zip archive.
  std::unique_ptr<void, ZipCloser> zip(unzOpen64(archive.c_str()));
  if (zip == nullptr) {
    error = "cannot open " + archive.string();
    return false;
  }
  // One 64 KiB buffer is reused for the data of every entry.
  std::vector<char> buffer(1 << 16);
  for (int status = unzGoToFirstFile(zip.get()); status != UNZ_END_OF_LIST_OF_FILE;
       status = unzGoToNextFile(zip.get())) {
    if (status != UNZ_OK) {
      error = "damaged archive " + archive.string();
      return false;
    }
    unz_file_info64 info{};
    // This first call only learns the name's length. The second call reads the name into a string
    // of exactly that size.
    if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      error = "damaged archive " + archive.string();
      return false;
    }
    std::string name(info.size_filename, '\0');
    unzGetCurrentFileInfo64(zip.get(), &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                            nullptr, 0);
    if (!IsSafeEntryName(name)) {
      error = "refusing entry \"" + name + "\" of " + archive.string();
      return false;
    }
    const fs::path path = target / name;
    std::error_code ec;
    // Zip marks folder entries with a trailing slash, and they carry no data.
    if (name.back() == '/') {
      fs::create_directories(path, ec);
      if (ec) {
        error = "cannot create " + path.string() + ": " + ec.message();
        return false;
      }
      continue;
    }
    // Parent folders are created here because an archive need not list folder entries before the
    // files inside them.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (ec || !out || unzOpenCurrentFile(zip.get()) != UNZ_OK) {
      error = "cannot extract " + name + " to " + path.string();
      return false;
    }
    int read = 0;
    while ((read = unzReadCurrentFile(zip.get(), buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
      out.write(buffer.data(), read);
    }
    // A CRC mismatch shows only when the entry is closed.
    const bool closed = unzCloseCurrentFile(zip.get()) == UNZ_OK;
    out.close();
    // A negative read is a decompression error; a failed close includes a CRC mismatch.
    if (read < 0 || !closed || !out) {
      error = "cannot extract " + name + " from " + archive.string();
      return false;
    }
  }
  return true;
}

bool PrepareAssets(const fs::path& archive, const fs::path& documents, std::string& error) {
  std::error_code ec;
  // An existing assets/dict is taken as a finished install, so later starts do nothing.
  if (fs::exists(documents / "assets" / "dict", ec)) return true;
  fs::create_directories(documents, ec);
  if (ec) {
    error = "cannot create " + documents.string() + ": " + ec.message();
    return false;
  }
  // What an interrupted start left behind.
  for (const fs::directory_entry& entry : fs::directory_iterator(documents, ec)) {
    if (entry.path().filename().string().starts_with(kTemporaryPrefix)) fs::remove_all(entry.path(), ec);
  }
  // mkdtemp replaces the six X's in place, so pattern afterwards holds the new folder's path.
  std::string pattern = (documents / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot create a temporary folder in " + documents.string();
    return false;
  }
  const fs::path temporary = pattern;
  bool ok = ExtractArchive(archive, temporary, error);
  if (ok) {
    // Each top-level entry of the extraction, for example "assets", is moved or merged into
    // documents.
    for (const fs::directory_entry& entry : fs::directory_iterator(temporary, ec)) {
      if (!MoveInto(entry.path(), documents / entry.path().filename(), error)) {
        ok = false;
        break;
      }
    }
  }
  // The temporary folder is removed after success, when the moves have emptied it, and after
  // failure alike.
  fs::remove_all(temporary, ec);
  // The check comes after the moves, so an archive that extracts cleanly but lacks assets/dict
  // still fails.
  if (ok && !fs::exists(documents / "assets" / "dict", ec)) {
    error = archive.string() + " holds no assets/dict/";
    ok = false;
  }
  return ok;
}

}  // namespace tavrini::console
