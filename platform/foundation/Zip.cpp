// Zip extraction and installation.
#include "platform/foundation/Zip.h"

#include <sys/stat.h>
#include <unzip.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

namespace tavrini::platform {

namespace fs = std::filesystem;

namespace {

constexpr char kTemporaryPrefix[] = ".extract-";
// Zip's "version made by" names the host system in its high byte; 3 is Unix,
// whose file mode then sits in the high 16 bits of the external attributes.
constexpr unsigned kUnixHost = 3;

bool IsSafeEntryName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  if (name.find('\0') != std::string::npos) return false;
  return name.find("..") == std::string::npos;
}

bool IsLink(const unz_file_info64& info) {
  if ((info.version >> 8) != kUnixHost) return false;
  const auto mode = static_cast<mode_t>(info.external_fa >> 16);
  return S_ISLNK(mode);
}

struct ZipCloser {
  void operator()(void* file) const { unzClose(file); }
};

// Moves `source` to `target` unless `target` exists; folders that exist on
// both sides are merged entry by entry.
bool MoveMissing(const fs::path& source, const fs::path& target, std::string& error) {
  std::error_code ec;
  const fs::file_status existing = fs::symlink_status(target, ec);
  if (fs::exists(existing)) {
    if (!fs::is_directory(existing) || !fs::is_directory(source, ec)) return true;  // the user's file wins
    std::vector<fs::path> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(source, ec)) {
      names.push_back(entry.path().filename());
    }
    if (ec) {
      error = "cannot read " + source.string() + ": " + ec.message();
      return false;
    }
    for (const fs::path& name : names) {
      if (!MoveMissing(source / name, target / name, error)) return false;
    }
    return true;
  }
  fs::rename(source, target, ec);
  if (ec) {
    error = "cannot move " + source.string() + " to " + target.string() + ": " + ec.message();
    return false;
  }
  return true;
}

void RemoveLeftovers(const fs::path& destination) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(destination, ec)) {
    if (entry.path().filename().string().starts_with(kTemporaryPrefix)) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
  }
}

bool Install(const fs::path& archive, const fs::path& destination, const fs::path& temporary,
             const fs::path& marker, std::string& error) {
  if (!ExtractArchive(archive, temporary, error)) return false;
  std::error_code ec;
  if (!fs::exists(temporary / marker, ec)) {
    error = archive.string() + " holds no " + marker.string();
    return false;
  }
  // The marker waits beside the rest until everything else is in place.
  const fs::path heldMarker = temporary / ".held-marker";
  fs::rename(temporary / marker, heldMarker, ec);
  if (ec) {
    error = "cannot move " + (temporary / marker).string() + ": " + ec.message();
    return false;
  }
  std::vector<fs::path> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(temporary, ec)) {
    if (entry.path().filename() != ".held-marker") names.push_back(entry.path().filename());
  }
  if (ec) {
    error = "cannot read " + temporary.string() + ": " + ec.message();
    return false;
  }
  for (const fs::path& name : names) {
    if (!MoveMissing(temporary / name, destination / name, error)) return false;
  }
  fs::create_directories((destination / marker).parent_path(), ec);
  if (ec) {
    error = "cannot create " + (destination / marker).parent_path().string() + ": " + ec.message();
    return false;
  }
  return MoveMissing(heldMarker, destination / marker, error);
}

}  // namespace

bool ExtractArchive(const fs::path& archive, const fs::path& target, std::string& error) {
  std::unique_ptr<void, ZipCloser> zip(unzOpen64(archive.c_str()));
  if (zip == nullptr) {
    error = "cannot open " + archive.string();
    return false;
  }
  std::vector<char> buffer(1 << 16);
  for (int status = unzGoToFirstFile(zip.get()); status != UNZ_END_OF_LIST_OF_FILE;
       status = unzGoToNextFile(zip.get())) {
    if (status != UNZ_OK) {
      error = "damaged archive " + archive.string();
      return false;
    }
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      error = "damaged archive " + archive.string();
      return false;
    }
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(zip.get(), &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK) {
      error = "damaged archive " + archive.string();
      return false;
    }
    if (!IsSafeEntryName(name)) {
      error = "refusing entry \"" + name + "\" of " + archive.string();
      return false;
    }
    if (IsLink(info)) {
      error = "refusing link \"" + name + "\" of " + archive.string();
      return false;
    }
    const fs::path path = target / name;
    std::error_code ec;
    if (name.back() == '/') {
      fs::create_directories(path, ec);
      if (ec) {
        error = "cannot create " + path.string() + ": " + ec.message();
        return false;
      }
      continue;
    }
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
    if (read < 0 || !closed || !out) {
      error = "cannot extract " + name + " from " + archive.string();
      return false;
    }
  }
  return true;
}

bool InstallArchive(const fs::path& archive, const fs::path& destination, const fs::path& marker,
                    std::string& error) {
  std::error_code ec;
  if (fs::exists(destination / marker, ec)) return true;
  fs::create_directories(destination, ec);
  if (ec) {
    error = "cannot create " + destination.string() + ": " + ec.message();
    return false;
  }
  RemoveLeftovers(destination);
  std::string pattern = (destination / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot create a temporary folder in " + destination.string();
    return false;
  }
  const fs::path temporary = pattern;
  const bool ok = Install(archive, destination, temporary, marker, error);
  fs::remove_all(temporary, ec);
  return ok;
}

}  // namespace tavrini::platform
