// Zip extraction checked against the archive's own list, and installation
// under a lock: one installer at a time, a folder moved into place only when
// every file of it is there and whole, files replaced only by rename.
#include "platform/foundation/Zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "os/FileIdentity.h"
#include "platform/foundation/Files.h"

namespace tavrini::platform {

namespace fs = std::filesystem;

namespace {

constexpr char kTemporaryPrefix[] = ".extract-";
constexpr char kRetiredPrefix[] = ".retired-";
// Inside the installed folder: the identity of the archive it came from.
constexpr char kRecordName[] = ".installed";
// The list names a few dozen files.
constexpr uint64_t kMaxListSize = 1 << 20;
// Zip's "version made by" names the host system in its high byte; 3 is Unix,
// whose file mode then sits in the high 16 bits of the external attributes.
constexpr unsigned kUnixHost = 3;

std::string Reason(int error) {
  return std::strerror(error);
}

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
using ZipHandle = std::unique_ptr<void, ZipCloser>;

// minizip opens its archive by name; handed the address of this in place of
// the name, it reads a copy of the descriptor instead, so that what it reads
// is the file that was checked.
struct ZipSource {
  int descriptor = -1;
  // Why the copy could not be made (no descriptor or memory left): the
  // archive itself is then not at fault.
  int error = 0;
};

voidpf ZCALLBACK OpenDescriptor(voidpf, const void* name, int) {
  auto* source = static_cast<ZipSource*>(const_cast<void*>(name));
  const int copy = ::fcntl(source->descriptor, F_DUPFD_CLOEXEC, 0);
  FILE* file = copy < 0 ? nullptr : ::fdopen(copy, "rb");
  if (file == nullptr) {
    source->error = errno;
    if (copy >= 0) ::close(copy);
  }
  return file;
}

unzFile OpenZip(ZipSource& source) {
  zlib_filefunc64_def functions{};
  fill_fopen64_filefunc(&functions);
  functions.zopen64_file = OpenDescriptor;
  return unzOpen2_64(&source, &functions);
}

struct ArchiveEntry {
  std::string name;
  uint64_t size = 0;
  unsigned long crc = 0;
  bool folder = false;
  // Where the entry sits in the directory: extraction goes straight there
  // instead of searching the directory by name, which made an archive of
  // many entries cost the square of their number.
  unz64_file_pos position{};
};

// What an archive holds, checked against its list.
struct ArchiveIndex {
  std::vector<ArchiveEntry> entries;  // every entry but the list, in archive order
  std::string identity;               // tells two archives apart: names, sizes and checksums
};

// Whether a result of minizip says that memory ran out (its own buffers, or
// zlib's while it inflates), which says nothing of the archive.
bool OutOfMemory(int result) {
  return result == Z_MEM_ERROR || result == UNZ_INTERNALERROR;
}

// The line of an entry that could not be read for want of memory: the
// archive is not at fault, and the next start reads it again.
std::string ShortOfMemory(const fs::path& archive, const std::string& name) {
  return "cannot read " + name + " in " + archive.string() + ": " + std::strerror(ENOMEM);
}

// Reads the current entry whole (it is small), checking its checksum:
// UNZ_OK, or why not.
int ReadCurrentEntry(unzFile zip, uint64_t size, std::string& bytes) {
  bytes.assign(static_cast<size_t>(size), '\0');
  const int opened = unzOpenCurrentFile(zip);
  if (opened != UNZ_OK) return opened;
  const int read = size == 0 ? 0 : unzReadCurrentFile(zip, bytes.data(), static_cast<unsigned>(size));
  const int closed = unzCloseCurrentFile(zip);
  if (read < 0) return read;
  if (closed != UNZ_OK) return closed;
  return read == static_cast<int>(size) ? UNZ_OK : UNZ_BADZIPFILE;
}

// Parses "SIZE NAME" lines; false on anything else.
bool ParseList(const std::string& text, std::map<std::string, uint64_t>& listed, std::string& problem) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t space = line.find(' ');
    const std::string digits = line.substr(0, space);
    if (space == std::string::npos || digits.empty() || digits.size() > 12 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      problem = "its list has a malformed line \"" + line + "\"";
      return false;
    }
    const std::string name = line.substr(space + 1);
    if (!listed.emplace(name, std::stoull(digits)).second) {
      problem = "its list names " + name + " twice";
      return false;
    }
  }
  return true;
}

// Opens `archive` for reading: without blocking, and only a regular file, since
// a pipe in its place would wait for a writer for ever, and a device would
// never end.
bool OpenArchive(const fs::path& archive, ZipHandle& zip, std::string& error) {
  const int descriptor = ::open(archive.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    error = "cannot open " + archive.string() + ": " + Reason(errno);
    return false;
  }
  struct stat status {};
  const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  ZipSource source{descriptor};
  // minizip tells no reason; memory that ran out leaves its own.
  errno = 0;
  if (regular) zip.reset(OpenZip(source));
  if (zip == nullptr && source.error == 0 && errno == ENOMEM) source.error = ENOMEM;
  ::close(descriptor);
  if (!regular) {
    error = "refusing " + archive.string() + ": not a regular file";
    return false;
  }
  if (zip == nullptr && source.error != 0) {
    error = "cannot open " + archive.string() + ": " + Reason(source.error);
    return false;
  }
  if (zip == nullptr) {
    error = "refusing " + archive.string() + ": not a readable zip archive";
    return false;
  }
  return true;
}

// What the directory of an archive holds.
struct ArchiveDirectory {
  std::vector<ArchiveEntry> entries;  // every entry but the list, in archive order
  std::set<std::string> names;        // of every entry
  std::string listText;
  bool hasList = false;
};

// Reads the directory: each entry's name (never outside the folder), kind (no
// links), size, checksum and place, none twice, and the list's text. False,
// with the problem after `refusing`, on the first entry that fails.
bool ReadDirectory(unzFile zip, const fs::path& archive, const std::string& refusing,
                   ArchiveDirectory& directory, std::string& error) {
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
    error = refusing + "its directory is damaged";
    return false;
  }
  if (global.number_entry > kMaxArchiveEntries) {
    error = refusing + "it has " + std::to_string(global.number_entry) + " entries, more than " +
            std::to_string(kMaxArchiveEntries);
    return false;
  }
  for (int status = unzGoToFirstFile(zip); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    if (status != UNZ_OK ||
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      error = refusing + "its directory is damaged";
      return false;
    }
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK) {
      error = refusing + "its directory is damaged";
      return false;
    }
    if (!IsSafeEntryName(name)) {
      error = refusing + "entry \"" + name + "\" would be written outside the folder";
      return false;
    }
    if (IsLink(info)) {
      error = refusing + "entry \"" + name + "\" is a link";
      return false;
    }
    if (!directory.names.insert(name).second) {
      error = refusing + "it holds " + name + " twice";
      return false;
    }
    if (name == kArchiveListName) {
      const int read = info.uncompressed_size > kMaxListSize
                           ? UNZ_BADZIPFILE
                           : ReadCurrentEntry(zip, info.uncompressed_size, directory.listText);
      if (OutOfMemory(read)) {
        error = ShortOfMemory(archive, name);
        return false;
      }
      if (read != UNZ_OK) {
        error = refusing + "its list of files cannot be read";
        return false;
      }
      directory.hasList = true;
      continue;
    }
    ArchiveEntry entry{name, info.uncompressed_size, info.crc, name.back() == '/'};
    if (unzGetFilePos64(zip, &entry.position) != UNZ_OK) {
      error = refusing + "its directory is damaged";
      return false;
    }
    directory.entries.push_back(std::move(entry));
  }
  return true;
}

// Checks the directory against the list it carries and the files the caller
// requires, and makes the index of what passes.
bool CheckAgainstList(ArchiveDirectory& directory, const std::vector<std::string>& required,
                      const std::string& refusing, ArchiveIndex& index, std::string& error) {
  if (!directory.hasList) {
    error = refusing + "it carries no list of its files (" + kArchiveListName + ")";
    return false;
  }
  std::map<std::string, uint64_t> listed;
  std::string problem;
  if (!ParseList(directory.listText, listed, problem)) {
    error = refusing + problem;
    return false;
  }
  uint64_t total = 0;
  for (const auto& [name, size] : listed) total += size;  // at most 12 digits each: no overflow
  if (total > kMaxArchiveTotalSize) {
    error = refusing + "its files add up to " + std::to_string(total) + " bytes, more than " +
            std::to_string(kMaxArchiveTotalSize >> 20) + " MB";
    return false;
  }
  std::ostringstream identity;
  size_t files = 0;
  for (const ArchiveEntry& entry : directory.entries) {
    if (entry.folder) {
      // A folder that a listed file would need as a file is caught below.
      continue;
    }
    const auto it = listed.find(entry.name);
    if (it == listed.end()) {
      error = refusing + entry.name + " is not in its list";
      return false;
    }
    if (entry.size != it->second) {
      error = refusing + entry.name + " has " + std::to_string(entry.size) + " bytes, its list says " +
              std::to_string(it->second);
      return false;
    }
    if (entry.size > kMaxArchiveEntrySize) {
      error = refusing + entry.name + " is larger than " + std::to_string(kMaxArchiveEntrySize >> 20) + " MB";
      return false;
    }
    identity << entry.size << ' ' << std::hex << entry.crc << std::dec << ' ' << entry.name << '\n';
    ++files;
  }
  for (const auto& [name, size] : listed) {
    if (files != listed.size() && !directory.names.contains(name)) {
      error = refusing + "it lacks " + name + ", which its list names";
      return false;
    }
    // A listed file may not stand where another listed file needs a folder.
    const auto next = listed.upper_bound(name);
    if (next != listed.end() && next->first.starts_with(name + "/")) {
      error = refusing + name + " is both a file and a folder";
      return false;
    }
  }
  for (const std::string& name : required) {
    if (!listed.contains(name)) {
      error = refusing + "it lacks " + name;
      return false;
    }
  }
  index.entries = std::move(directory.entries);
  index.identity = identity.str();
  return true;
}

// Opens `archive` and checks every entry against the list it carries and the
// files the caller requires.
bool ReadIndex(const fs::path& archive, const std::vector<std::string>& required, ZipHandle& zip,
               ArchiveIndex& index, std::string& error) {
  const std::string refusing = "refusing " + archive.string() + ": ";
  ArchiveDirectory directory;
  return OpenArchive(archive, zip, error) && ReadDirectory(zip.get(), archive, refusing, directory, error) &&
         CheckAgainstList(directory, required, refusing, index, error);
}

bool WriteAll(int descriptor, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The message of a failure to write into `folder`, with the system's reason.
std::string CannotExtract(const fs::path& archive, const fs::path& folder, const std::string& reason) {
  return "cannot extract " + archive.string() + " into " + folder.string() + ": " + reason;
}

// The line of an installation that could not run for `reason`.
std::string CannotInstall(const ArchiveInstall& request, const std::string& reason) {
  return "cannot install " + request.archive.string() + " into " + request.destination.string() + ": " +
         reason;
}

// A write into the home that failed.
InstallFailure HomeFault(std::string line) {
  return {std::move(line), true};
}

// The line of a file or folder whose writes could not be made to reach the
// disk: what stands on the disk after a power cut is then not known.
std::string CannotSync(const fs::path& path, int error) {
  return "cannot write " + path.string() + " through to the disk: " + Reason(error);
}

// Closes `descriptor` of `path` once what was written to it is on the disk:
// a rename that puts a file or folder in place only orders the names, so a
// power cut after it could leave an empty or short file in the place of a
// whole one. False, with `error` set, when either fails.
bool SyncAndClose(int descriptor, const fs::path& path, InstallFailure& error) {
  const bool synced = ::fsync(descriptor) == 0;
  const int reason = errno;
  if (::close(descriptor) != 0 && synced) {
    error = HomeFault(CannotSync(path, errno));
    return false;
  }
  if (!synced) error = HomeFault(CannotSync(path, reason));
  return synced;
}

// Writes the entries of the folder (or the file) at `path` through to the disk.
bool SyncPath(const fs::path& path, InstallFailure& error) {
  // A folder reached through a link is the one whose entries changed.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    error = HomeFault(CannotSync(path, errno));
    return false;
  }
  return SyncAndClose(descriptor, path, error);
}

// Writes the folder `root` and every folder under it through to the disk,
// so that the files in them, synced when they were written, are found by
// their names after a power cut.
bool SyncFolderTree(const fs::path& root, InstallFailure& error) {
  if (!SyncPath(root, error)) return false;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec) && !SyncPath(it->path(), error)) return false;
  }
  if (ec) {
    error = HomeFault("cannot read " + root.string() + ": " + ec.message());
    return false;
  }
  return true;
}

// Writes the folders in `changed`, whose entries an installation changed by
// rename, through to the disk.
bool SyncFolders(const std::set<fs::path>& changed, InstallFailure& error) {
  for (const fs::path& folder : changed) {
    if (!SyncPath(folder, error)) return false;
  }
  return true;
}

// Writes the current entry to the new file `path`, never past its listed size.
bool ExtractEntry(unzFile zip, const ArchiveEntry& entry, const fs::path& archive, const fs::path& shown,
                  const fs::path& path, std::vector<char>& buffer, InstallFailure& error) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    error = HomeFault(CannotExtract(archive, shown, Reason(errno)));
    return false;
  }
  const int opened = unzOpenCurrentFile(zip);
  if (opened != UNZ_OK) {
    ::close(descriptor);
    error = {OutOfMemory(opened) ? ShortOfMemory(archive, entry.name)
                                 : "refusing " + archive.string() + ": " + entry.name + " cannot be read"};
    return false;
  }
  uint64_t total = 0;
  int read = 0;
  bool ok = true;
  while ((read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
    total += static_cast<uint64_t>(read);
    if (total > entry.size) {
      error = {"refusing " + archive.string() + ": " + entry.name + " is larger than its listed " +
               std::to_string(entry.size) + " bytes"};
      ok = false;
      break;
    }
    if (!WriteAll(descriptor, buffer.data(), static_cast<size_t>(read))) {
      error = HomeFault(CannotExtract(archive, shown, Reason(errno)));
      ok = false;
      break;
    }
  }
  // A checksum mismatch shows only when the entry is closed.
  const int closed = unzCloseCurrentFile(zip);
  // The disk starts writing the file now; its sync, once every file is
  // written, then mostly waits for writes already done, and one journal
  // commit covers many files.
  if (ok && total > 0) ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
  if (::close(descriptor) != 0 && ok) {
    error = HomeFault(CannotExtract(archive, shown, Reason(errno)));
    return false;
  }
  if (!ok) return false;
  if (OutOfMemory(read)) {
    error = {ShortOfMemory(archive, entry.name)};
    return false;
  }
  if (read < 0 || closed == UNZ_CRCERROR) {
    error = {"refusing " + archive.string() + ": " + entry.name + " fails its checksum"};
    return false;
  }
  if (closed != UNZ_OK || total != entry.size) {
    error = {"refusing " + archive.string() + ": " + entry.name + " is shorter than its listed size"};
    return false;
  }
  return true;
}

// Extracts the entries of `index` that `wanted` accepts into `target`, and
// writes the files through to the disk once all are written (a sync right
// after each write cost a journal commit per file); failures to write name
// `shown`, the folder the caller installs into.
template <typename Wanted>
bool ExtractEntries(unzFile zip, const ArchiveIndex& index, const fs::path& archive, const fs::path& target,
                    const fs::path& shown, Wanted&& wanted, InstallFailure& error) {
  std::vector<char> buffer(1 << 16);
  std::vector<fs::path> written;
  for (const ArchiveEntry& entry : index.entries) {
    if (!wanted(entry)) continue;
    const fs::path path = target / entry.name;
    std::error_code ec;
    fs::create_directories(entry.folder ? path : path.parent_path(), ec);
    if (ec) {
      error = HomeFault(CannotExtract(archive, shown, ec.message()));
      return false;
    }
    if (entry.folder) continue;
    if (unzGoToFilePos64(zip, &entry.position) != UNZ_OK) {
      error = {"refusing " + archive.string() + ": " + entry.name + " cannot be found again"};
      return false;
    }
    if (!ExtractEntry(zip, entry, archive, shown, path, buffer, error)) return false;
    // An empty file has no data to write: it reaches the disk with the
    // folder that names it, and a sync of its own would cost a flush of the
    // disk's cache for nothing.
    if (entry.size > 0) written.push_back(path);
  }
  return std::all_of(written.begin(), written.end(),
                     [&](const fs::path& path) { return SyncPath(path, error); });
}

// What stands at a path, as far as a change to it shows: another file, or
// the same one written or given or relieved of an entry since.
struct Standing {
  bool present = false;
  struct stat status {};

  static Standing At(const fs::path& path) {
    Standing standing;
    standing.present = ::lstat(path.c_str(), &standing.status) == 0;
    return standing;
  }
  bool Folder() const { return present && S_ISDIR(status.st_mode); }
  // The same file or folder, whatever was done to it.
  bool SameObject(const Standing& other) const {
    return present == other.present &&
           (!present || (status.st_dev == other.status.st_dev && status.st_ino == other.status.st_ino));
  }
  bool operator==(const Standing& other) const {
    const auto same = [](const timespec& a, const timespec& b) {
      return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return SameObject(other) && (!present || (status.st_size == other.status.st_size &&
                                              same(status.st_mtim, other.status.st_mtim) &&
                                              same(status.st_ctim, other.status.st_ctim)));
  }
};

// What a folder holds, each entry by its path inside it, a folder before
// what it holds.
using Tree = std::vector<std::pair<fs::path, Standing>>;

bool ReadTree(const fs::path& folder, Tree& tree, std::error_code& ec) {
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    tree.emplace_back(it->path().lexically_relative(folder), Standing::At(it->path()));
  return !ec;
}

// Whether `folder` holds what `tree` says it held, and nothing more: the same
// files unchanged and the same folders, whatever their times say.
bool Holds(const fs::path& folder, const Tree& tree) {
  Tree now;
  std::error_code ec;
  if (!ReadTree(folder, now, ec) || now.size() != tree.size()) return false;
  return std::is_permutation(now.begin(), now.end(), tree.begin(), [](const auto& a, const auto& b) {
    return a.first == b.first && (a.second.Folder() ? a.second.SameObject(b.second) : a.second == b.second);
  });
}

// Removes from the folder `folder` what `tree` says it held, where it is
// unchanged, the deepest first, and `folder` itself once it is empty: what
// another process put in it or changed stays, and so do the folders holding
// it. Whether `folder` is gone.
bool RemoveWhatItHeld(const fs::path& folder, const Tree& tree) {
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    const fs::path path = folder / it->first;
    const Standing now = Standing::At(path);
    if (it->second.Folder() ? now.Folder() && now.SameObject(it->second) : now == it->second)
      ::remove(path.c_str());
  }
  return ::rmdir(folder.c_str()) == 0;
}

// What an installation added to the user's folders before its swap, in
// order: the folders that gained entries, to be synced, and each entry
// added, so that a failure before the swap can take them out again.
class Placing {
 public:
  const std::set<fs::path>& Changed() const { return m_changed; }

  // `target`, in a folder that `changed` names, is now what stood at
  // `source` (moved) or a copy of it; a folder moved holds `inside`.
  void Added(const fs::path& source, const fs::path& target, bool moved, Tree inside = {}) {
    try {
      m_changed.insert(target.parent_path());
      m_added.push_back({source, target, moved, Standing::At(target), std::move(inside)});
    } catch (const std::bad_alloc&) {
      // Unrecorded, it could not be taken out: it goes at once.
      if (moved) {
        ::rename(target.c_str(), source.c_str());
      } else {
        ::remove(target.c_str());
      }
      throw;
    }
  }

  // Takes what was added out again, last first: a moved entry goes back, a
  // copy is removed (a folder made for copies only once empty). An entry
  // that changed since, which another process may have written, or that
  // cannot be taken out, stays, and the failure's line names it. A folder
  // moved whole goes back whole while it holds what it held; otherwise what
  // the installation put in it is removed and what another process put in
  // it stays, in it.
  void TakeOut(InstallFailure& error) const {
    std::string staying;
    for (auto it = m_added.rbegin(); it != m_added.rend(); ++it) {
      const Standing now = Standing::At(it->target);
      bool out = false;
      if (!it->moved) {
        const bool madeFolder = S_ISDIR(it->standing.status.st_mode);
        out = (madeFolder || now == it->standing) && ::remove(it->target.c_str()) == 0;
      } else if (!it->standing.Folder()) {
        out = now == it->standing && ::rename(it->target.c_str(), it->source.c_str()) == 0;
      } else if (now.Folder() && now.SameObject(it->standing)) {
        out = (Holds(it->target, it->inside) && ::rename(it->target.c_str(), it->source.c_str()) == 0) ||
              RemoveWhatItHeld(it->target, it->inside);
      }
      if (!out) staying += (staying.empty() ? "" : ", ") + it->target.string();
    }
    if (!staying.empty()) error.line += "; added nonetheless: " + staying;
  }

 private:
  struct Entry {
    fs::path source;
    fs::path target;
    bool moved;
    Standing standing;
    Tree inside;
  };
  std::set<fs::path> m_changed;
  std::vector<Entry> m_added;
};

bool MoveMissing(const fs::path& source, const fs::path& target, Placing& placing, InstallFailure& error);

// Moves what the folder `source` holds into the folder `target`, entry by
// entry.
bool MoveEntries(const fs::path& source, const fs::path& target, Placing& placing, InstallFailure& error) {
  std::error_code ec;
  const std::vector<fs::directory_entry> entries = FolderEntries(source, ec);
  if (ec) {
    error = HomeFault("cannot read " + source.string() + ": " + ec.message());
    return false;
  }
  for (const fs::directory_entry& entry : entries) {
    const fs::path name = entry.path().filename();
    if (!MoveMissing(source / name, target / name, placing, error)) return false;
  }
  return true;
}

// Renames `source` to `target` unless something stands at `target` (-1,
// errno EEXIST): never over what another process made there meanwhile,
// where the file system can refuse that; elsewhere only what it makes
// between the look and the rename is replaced.
int RenameUnlessThere(const fs::path& source, const fs::path& target) {
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(target, ec))) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(source.c_str(), target.c_str());
}

// Moves `source`, written through to the disk with the folders in it, to
// `target` unless `target` exists; folders that exist on both sides are
// merged, a link to a folder serving as the folder. Where `target` lies on
// another file system (a link leads there), a folder is made there and
// filled, and a file is copied and written through to the disk.
bool MoveMissing(const fs::path& source, const fs::path& target, Placing& placing, InstallFailure& error) {
  std::error_code ec;
  const bool folder = fs::is_directory(fs::symlink_status(source, ec));
  // What is there stays, the user's; folders on both sides are merged.
  const auto keep = [&] {
    return !folder || !fs::is_directory(fs::status(target, ec)) ||
           MoveEntries(source, target, placing, error);
  };
  if (fs::exists(fs::symlink_status(target, ec))) return keep();
  // What a folder holds as it moves, so that taking it out again leaves
  // what others put in it meanwhile.
  Tree inside;
  if (folder && !ReadTree(source, inside, ec)) {
    error = HomeFault("cannot read " + source.string() + ": " + ec.message());
    return false;
  }
  if (RenameUnlessThere(source, target) == 0) {
    placing.Added(source, target, true, std::move(inside));
    return true;
  }
  if (errno == EEXIST) return keep();
  if (errno != EXDEV) {
    error = HomeFault("cannot move " + source.string() + " to " + target.string() + ": " + Reason(errno));
    return false;
  }
  const bool made = folder ? fs::create_directory(target, ec) : fs::copy_file(source, target, ec);
  // A copy that failed half way is taken out with the rest; a file that
  // another process put there meanwhile is not.
  std::error_code ignored;
  if (made || (!folder && ec != std::errc::file_exists && fs::exists(fs::symlink_status(target, ignored))))
    placing.Added(source, target, false);
  if (ec) {
    error = HomeFault("cannot copy " + source.string() + " to " + target.string() + ": " + ec.message());
    return false;
  }
  return folder ? MoveEntries(source, target, placing, error) : SyncPath(target, error);
}

// Leftovers in `folder` of installations that a killed process could not
// finish; only the lock holder calls this, so none belongs to a living
// installer. The temporary folders go; the retired folders (the old folder of
// a swap that was killed half way, where the file system cannot exchange two
// folders) are added to `retired`, since they may still hold learned counts
// to carry. False, with `error` set, when `folder` cannot be read: a retired
// folder missed would lose its counts.
bool ClearLeftovers(const fs::path& folder, std::vector<fs::path>& retired, InstallFailure& error) {
  std::error_code ec;
  const std::vector<fs::directory_entry> entries = FolderEntries(folder, ec);
  if (ec) {
    error = HomeFault("cannot read " + folder.string() + ": " + ec.message());
    return false;
  }
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(kTemporaryPrefix)) {
      std::error_code ignored;
      RemoveTree(entry.path(), ignored);
    } else if (name.starts_with(kRetiredPrefix)) {
      retired.push_back(entry.path());
    }
  }
  return true;
}

void RemoveAll(const std::vector<fs::path>& folders) {
  for (const fs::path& folder : folders) {
    std::error_code ignored;
    RemoveTree(folder, ignored);
  }
}

// Creates `path` with `bytes`, written through to the disk; false, with
// `error` set (naming `folder`, where the file is installed), when it cannot.
bool WriteNewFile(const fs::path& path, const std::string& bytes, const fs::path& archive,
                  const fs::path& folder, InstallFailure& error) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (descriptor < 0 || !WriteAll(descriptor, bytes.data(), bytes.size())) {
    error = HomeFault(CannotExtract(archive, folder, Reason(errno)));
    if (descriptor >= 0) ::close(descriptor);
    return false;
  }
  return SyncAndClose(descriptor, path, error);
}

// Why an installed file is not what the archive lists, or "" when it is.
std::string FileProblem(const fs::path& path, uint64_t size) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return "is missing";
  if (!S_ISREG(status.st_mode)) return "is not a regular file";
  if (static_cast<uint64_t>(status.st_size) != size) {
    return "has " + std::to_string(status.st_size) + " bytes instead of " + std::to_string(size);
  }
  return {};
}

// Where an installation works: the installed folder, and the folder that
// holds its temporary and retired folders, on the installed folder's file
// system, so that every step of the installation is a rename.
struct Site {
  // `destination`/`folder`, or the folder that a link there leads to: a user
  // who keeps the dictionaries elsewhere keeps the link, and the counts
  // learned in the folder it leads to are carried.
  fs::path installed;
  // `destination`, unless the installed folder lies on another file system
  // (a link on the way leads there): then the folder beside it.
  fs::path work;
};

Site SiteOf(const ArchiveInstall& request) {
  Site site{request.destination / request.folder, request.destination};
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(site.installed, ec)) &&
      fs::is_directory(fs::status(site.installed, ec))) {
    const fs::path target = fs::canonical(site.installed, ec);
    if (!ec) site.installed = target;
  }
  // The nearest folder that is there already, on the way to the installed one.
  fs::path beside = site.installed.parent_path();
  while (beside != request.destination && beside.has_relative_path() &&
         !os::FileIdentity::AtPath(beside).present) {
    beside = beside.parent_path();
  }
  const os::FileIdentity there = os::FileIdentity::AtPath(beside);
  const os::FileIdentity here = os::FileIdentity::AtPath(request.destination);
  if (there.present && here.present && there.device != here.device) {
    const fs::path resolved = fs::canonical(beside, ec);
    if (!ec) site.work = resolved;
  }
  return site;
}

// Puts the new folder `fresh` in the place of `installed`, which may exist,
// in one step where the file system can swap two folders. The old folder
// ends up at `fresh` (or in a retired folder in `work`), for the caller to
// remove.
bool SwapInto(const fs::path& fresh, const fs::path& installed, const fs::path& work, fs::path& retiredNow,
              InstallFailure& error) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(installed, ec);
  if (fs::exists(status) && !fs::is_directory(status)) fs::remove(installed, ec);
  if (fs::is_directory(status)) {
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, installed.c_str(), RENAME_EXCHANGE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) {
      error = HomeFault("cannot move " + fresh.string() + " to " + installed.string() + ": " + Reason(errno));
      return false;
    }
    // No swap on this file system: the old folder steps aside first, under a
    // name that the next start finds should this process die in between.
    std::string retired = (work / (std::string(kRetiredPrefix) + "XXXXXX")).string();
    if (::mkdtemp(retired.data()) == nullptr || ::rename(installed.c_str(), (retired + "/d").c_str()) != 0) {
      error = HomeFault("cannot move " + installed.string() + " aside: " + Reason(errno));
      return false;
    }
    retiredNow = retired;
  } else {
    fs::create_directories(installed.parent_path(), ec);
  }
  if (::rename(fresh.c_str(), installed.c_str()) != 0) {
    error = HomeFault("cannot move " + fresh.string() + " to " + installed.string() + ": " + Reason(errno));
    // The old folder returns; should it not, the next start finds it aside.
    if (!retiredNow.empty() && ::rename((retiredNow / "d").c_str(), installed.c_str()) == 0) {
      ::rmdir(retiredNow.c_str());
      retiredNow.clear();
    }
    return false;
  }
  return true;
}

// The installed folder from which learned data should be carried: the
// folder itself, or one that an interrupted replacement left aside.
fs::path CarrySource(const fs::path& installed, const std::vector<fs::path>& retired) {
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(installed, ec))) return installed;
  for (const fs::path& folder : retired) {
    if (fs::is_directory(folder / "d", ec)) return folder / "d";
  }
  return {};
}

// After renames have put files or folders in place: writes the folders
// `changed` that hold them through to the disk. That they cannot be is told,
// not failed, since what was installed is in place already: it may only not
// outlast a power cut.
void SyncPlaced(const ArchiveInstall& request, const std::set<fs::path>& changed) {
  InstallFailure failure;
  if (!SyncFolders(changed, failure) && request.report)
    request.report(failure.line + "; what was installed there may not outlast a power cut");
}

// The folders whose entries change when `placed` is put in place, asked
// before: the folder that holds it, and those that must be made for it with
// the first that is there.
std::set<fs::path> HoldingFolders(const fs::path& placed) {
  std::set<fs::path> folders;
  std::error_code ec;
  for (fs::path folder = placed.parent_path(); folder.has_relative_path(); folder = folder.parent_path()) {
    folders.insert(folder);
    if (fs::exists(folder, ec)) break;
  }
  return folders;
}

// Every file of the extraction is written through to the disk once all are
// written, and the carried counts by the carry; the folders that name them
// are, before anything moves out of the temporary folder; the folders that
// gained entries before the new folder takes the place of the installed
// one, and the folders holding the swapped places after it. A power cut at
// any moment then leaves the installed folder or the new one, whole; a
// failure before the swap takes out again what was added.
bool InstallWhole(const ArchiveInstall& request, const Site& site, unzFile zip, const ArchiveIndex& index,
                  const fs::path& temporary, const std::vector<fs::path>& retired, InstallFailure& error) {
  if (!ExtractEntries(
          zip, index, request.archive, temporary, request.destination,
          [](const ArchiveEntry&) { return true; }, error)) {
    return false;
  }
  const fs::path fresh = temporary / request.folder;
  std::error_code ec;
  fs::create_directories(fresh, ec);
  if (!WriteNewFile(fresh / kRecordName, index.identity, request.archive, request.destination, error))
    return false;
  const fs::path source = CarrySource(site.installed, retired);
  // Lines of installed files whose counts the carry could not read for good.
  std::string uncarried;
  if (!source.empty() && request.carry && !request.carry(source, fresh, uncarried)) {
    error = {uncarried, false, true};
    return false;
  }
  // The owned folder waits aside while the rest is added where missing.
  const fs::path held = temporary / ".held";
  fs::rename(fresh, held, ec);
  if (ec) {
    error = HomeFault("cannot move " + fresh.string() + ": " + ec.message());
    return false;
  }
  // Every folder of the extraction, before anything of it moves out.
  if (!SyncFolderTree(temporary, error)) return false;
  const std::vector<fs::directory_entry> entries = FolderEntries(temporary, ec);
  // Unread, the rest would never be added: the next start finds the folder
  // installed from this archive.
  if (ec) {
    error = HomeFault("cannot read " + temporary.string() + ": " + ec.message());
    return false;
  }
  Placing placing;
  fs::path retiredNow;
  std::set<fs::path> holding;
  try {
    bool placed = true;
    for (const fs::directory_entry& entry : entries) {
      if (entry.path() == held) continue;
      const fs::path name = entry.path().filename();
      placed = placed && MoveMissing(temporary / name, request.destination / name, placing, error);
    }
    holding = HoldingFolders(site.installed);
    if (!placed || !SyncFolders(placing.Changed(), error) ||
        !SwapInto(held, site.installed, site.work, retiredNow, error)) {
      placing.TakeOut(error);
      return false;
    }
  } catch (const std::bad_alloc&) {
    // SwapInto allocates nothing once it has swapped.
    error = {CannotInstall(request, std::strerror(ENOMEM))};
    placing.TakeOut(error);
    return false;
  }
  SyncPlaced(request, holding);
  if (request.report && !uncarried.empty()) {
    std::istringstream lines(uncarried);
    for (std::string line; std::getline(lines, line);) request.report(line);
  }
  RemoveAll(retired);
  if (!retiredNow.empty()) RemoveTree(retiredNow, ec);
  return true;
}

// Extracts again the listed files of the installed folder that are not what
// the archive lists, each replacing the damaged one by rename.
bool Repair(const ArchiveInstall& request, unzFile zip, const ArchiveIndex& index, const fs::path& temporary,
            const std::vector<const ArchiveEntry*>& damaged, InstallFailure& error) {
  const std::set<const ArchiveEntry*> wanted(damaged.begin(), damaged.end());
  if (!ExtractEntries(
          zip, index, request.archive, temporary, request.destination,
          [&](const ArchiveEntry& entry) { return wanted.contains(&entry); }, error)) {
    return false;
  }
  std::set<fs::path> changed;
  for (const ArchiveEntry* entry : damaged) {
    const fs::path path = request.destination / entry->name;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(path, ec))) RemoveTree(path, ec);
    changed.merge(HoldingFolders(path));
    fs::create_directories(path.parent_path(), ec);
    if (::rename((temporary / entry->name).c_str(), path.c_str()) != 0) {
      error = HomeFault("cannot replace " + path.string() + ": " + Reason(errno));
      SyncPlaced(request, changed);
      return false;
    }
  }
  SyncPlaced(request, changed);
  return true;
}

// A temporary folder in a site's work folder for one extraction, removed with
// whatever is left in it.
class TemporaryFolder {
 public:
  bool Create(const ArchiveInstall& request, const Site& site, InstallFailure& error) {
    std::string pattern = (site.work / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      error = HomeFault(CannotExtract(request.archive, site.work, Reason(errno)));
      return false;
    }
    m_path = pattern;
    return true;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!m_path.empty()) RemoveTree(m_path, ignored);
  }
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

// Lines name no path in the temporary folder `temporary`, which is gone when
// they are read: a file or folder of the extraction is named by its name in
// the archive, and the folder itself as the extraction of the archive.
void NameOutsideTemporary(const ArchiveInstall& request, const fs::path& temporary, std::string& line) {
  const auto replace = [&](const std::string& from, const std::string& to) {
    for (size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size()))
      line.replace(at, from.size(), to);
  };
  replace((temporary / ".held").string(), (temporary / request.folder).string());
  replace(temporary.string() + "/", "the extracted ");
  replace(temporary.string(), "the extraction of " + request.archive.string());
}

// The archive's index, and whether the installed folder came from it.
struct Opened {
  ZipHandle zip;
  ArchiveIndex index;
  bool current = false;
};

bool OpenForInstall(const ArchiveInstall& request, Opened& opened, InstallFailure& error) {
  if (!ReadIndex(request.archive, request.required, opened.zip, opened.index, error.line)) return false;
  const fs::path installed = request.destination / request.folder;
  opened.current = ReadSmallFile(installed / kRecordName, kMaxListSize) == opened.index.identity;
  return true;
}

bool RepairInTemporary(const ArchiveInstall& request, const Opened& opened,
                       const std::vector<const ArchiveEntry*>& damaged, InstallFailure& error) {
  TemporaryFolder temporary;
  if (!temporary.Create(request, SiteOf(request), error)) return false;
  if (Repair(request, opened.zip.get(), opened.index, temporary.path(), damaged, error)) return true;
  NameOutsideTemporary(request, temporary.path(), error.line);
  return false;
}

}  // namespace

bool ExtractArchive(const fs::path& archive, const fs::path& target, std::string& error) {
  ZipHandle zip;
  ArchiveIndex index;
  if (!ReadIndex(archive, {}, zip, index, error)) return false;
  InstallFailure failure;
  const bool extracted = ExtractEntries(
      zip.get(), index, archive, target, target, [](const ArchiveEntry&) { return true; }, failure);
  if (!extracted) error = failure.line;
  return extracted;
}

InstallLock InstallLock::Take(const fs::path& destination, os::LockMode mode,
                              os::Clock::time_point deadline) {
  InstallLock lock;
  lock.m_destination = destination;
  lock.m_lock = os::FileLock::OnFolder(destination.string(), mode, deadline);
  return lock;
}

std::string InstallLock::Problem() const {
  switch (GetResult()) {
    case os::FileLock::Result::Held:
      break;
    case os::FileLock::Result::Busy:
      return "another process holds the installation lock of " + m_destination.string();
    case os::FileLock::Result::Failed:
      return "cannot lock " + m_destination.string() + " for installing: " + m_lock.Problem();
  }
  return {};
}

bool WasInstalled(const fs::path& installedFolder) {
  struct stat status {};
  return ::lstat((installedFolder / kRecordName).c_str(), &status) == 0;
}

bool InstallArchive(const ArchiveInstall& request, std::string& error) {
  std::error_code ec;
  fs::create_directories(request.destination, ec);
  if (ec) {
    error = CannotExtract(request.archive, request.destination, ec.message());
    return false;
  }
  const InstallLock lock =
      InstallLock::Take(request.destination, os::LockMode::Exclusive, os::Clock::now() + request.lockWait);
  if (!lock.Held()) {
    error = lock.Problem() + "; nothing is installed";
    return false;
  }
  InstallFailure failure;
  if (InstallArchiveLocked(request, failure)) return true;
  error = failure.line;
  return false;
}

namespace {

bool InstallLocked(const ArchiveInstall& request, InstallFailure& error) {
  const fs::path& destination = request.destination;
  std::error_code ec;
  fs::create_directories(destination, ec);
  if (ec) {
    error = HomeFault(CannotExtract(request.archive, destination, ec.message()));
    return false;
  }
  Opened opened;
  if (!OpenForInstall(request, opened, error)) return false;
  const Site site = SiteOf(request);
  // Cleared at every start, not only before an installation: a process killed
  // after moving its folder into place leaves its emptied temporary folder
  // beside a current installation.
  std::vector<fs::path> retired;
  if (!ClearLeftovers(destination, retired, error) ||
      (site.work != destination && !ClearLeftovers(site.work, retired, error)))
    return false;
  if (!opened.current) {
    TemporaryFolder temporary;
    if (!temporary.Create(request, site, error)) return false;
    if (InstallWhole(request, site, opened.zip.get(), opened.index, temporary.path(), retired, error))
      return true;
    NameOutsideTemporary(request, temporary.path(), error.line);
    return false;
  }
  // The installed folder came from this archive, so what a killed swap left
  // aside was carried already.
  RemoveAll(retired);
  const std::string folderPrefix = request.folder.generic_string() + "/";
  std::vector<const ArchiveEntry*> damaged;
  for (const ArchiveEntry& entry : opened.index.entries) {
    if (entry.folder || !entry.name.starts_with(folderPrefix)) continue;
    const std::string problem = FileProblem(destination / entry.name, entry.size);
    if (problem.empty()) continue;
    damaged.push_back(&entry);
    if (request.report) {
      request.report((destination / entry.name).string() + " " + problem + "; installing it again from " +
                     request.archive.string());
    }
  }
  return damaged.empty() || RepairInTemporary(request, opened, damaged, error);
}

}  // namespace

// Memory that runs out installs nothing (the temporary folder goes with
// what it holds) and says so, rather than ending the start.
bool InstallArchiveLocked(const ArchiveInstall& request, InstallFailure& error) {
  try {
    return InstallLocked(request, error);
  } catch (const std::bad_alloc&) {
    error = {CannotInstall(request, std::strerror(ENOMEM))};
    return false;
  }
}

bool ReinstallFiles(const ArchiveInstall& request, const std::vector<std::string>& names,
                    std::string& error) {
  Opened opened;
  InstallFailure failure;
  if (!OpenForInstall(request, opened, failure)) {
    error = failure.line;
    return false;
  }
  if (!opened.current) {
    error = (request.destination / request.folder).string() + " was not installed from " +
            request.archive.string();
    return false;
  }
  const std::string folderPrefix = request.folder.generic_string() + "/";
  std::vector<const ArchiveEntry*> wanted;
  for (const std::string& name : names) {
    const auto it = std::find_if(opened.index.entries.begin(), opened.index.entries.end(),
                                 [&](const ArchiveEntry& entry) { return entry.name == name; });
    if (it == opened.index.entries.end() || it->folder || !name.starts_with(folderPrefix)) {
      error = request.archive.string() + " holds no " + name;
      return false;
    }
    wanted.push_back(&*it);
  }
  if (RepairInTemporary(request, opened, wanted, failure)) return true;
  error = failure.line;
  return false;
}

}  // namespace tavrini::platform
