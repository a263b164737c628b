// Mapping of dictionary files, the checks shared by every reader, and the
// hooks through which a count raise and a damaged file meet the installer.
#include "engine/base/BaseTable.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "os/HeldElsewhere.h"
#include "os/NeverDestroyed.h"

namespace {

// Pre-increments a process-wide atomic, so the first mapping gets 1 and 0 stays free to mean that
// nothing is mapped.
uint32_t NextMappingSerial() {
  static std::atomic<uint32_t> last{0};
  return ++last;
}

}  // namespace

// Leaves `other` as an empty handle (null address, descriptor -1, serial 0), so its destructor
// unmaps and closes nothing.
CMappedFile::CMappedFile(CMappedFile&& other) noexcept
    : m_pAddress(std::exchange(other.m_pAddress, nullptr)),
      m_nLength(std::exchange(other.m_nLength, 0)),
      m_nLockDescriptor(std::exchange(other.m_nLockDescriptor, -1)),
      m_bWritable(std::exchange(other.m_bWritable, true)),
      m_nSerial(std::exchange(other.m_nSerial, 0)),
      m_path(std::exchange(other.m_path, {})),
      m_identity(std::exchange(other.m_identity, {})) {}

// The self-check matters because Reset() unmaps and closes what this handle holds, which would
// otherwise be the very mapping about to be taken over.
CMappedFile& CMappedFile::operator=(CMappedFile&& other) noexcept {
  if (this != &other) {
    Reset();
    m_pAddress = std::exchange(other.m_pAddress, nullptr);
    m_nLength = std::exchange(other.m_nLength, 0);
    m_nLockDescriptor = std::exchange(other.m_nLockDescriptor, -1);
    m_bWritable = std::exchange(other.m_bWritable, true);
    m_nSerial = std::exchange(other.m_nSerial, 0);
    m_path = std::exchange(other.m_path, {});
    m_identity = std::exchange(other.m_identity, {});
  }
  return *this;
}

// Only a change of address unmaps the old mapping, closes its descriptor and draws a new serial.
// Resetting to the same address keeps both, and Reset() on an empty handle touches nothing and
// keeps serial 0. Writability always returns to true; Adopt overrides it.
void CMappedFile::Reset(unsigned char* address, int32_t length) {
  if (m_pAddress != address) {
    if (m_pAddress != nullptr) munmap(m_pAddress, static_cast<size_t>(m_nLength));
    SetLockDescriptor(-1);
    m_nSerial = address != nullptr ? NextMappingSerial() : 0;
  }
  m_pAddress = address;
  m_nLength = address ? length : 0;
  m_bWritable = true;
}

// SetLockDescriptor must follow Reset: Reset's own SetLockDescriptor(-1) runs first, so the new
// descriptor is stored afterwards and not closed.
void CMappedFile::Adopt(unsigned char* address, int32_t length, int descriptor, bool writable) {
  Reset(address, length);
  SetLockDescriptor(descriptor);
  m_bWritable = writable;
}

void CMappedFile::SetLockDescriptor(int descriptor) {
  // Closes the held descriptor unless the same one is set again, so storing a descriptor twice
  // does not close it under the handle.
  if (m_nLockDescriptor >= 0 && m_nLockDescriptor != descriptor) close(m_nLockDescriptor);
  m_nLockDescriptor = descriptor;
}

// One shared wait state serves every call. The first function tries an exclusive lock on the
// mapped file's own descriptor until the deadline. The second writes the line told when the lock
// is not had, naming "a dictionary" when the handle has no path.
tavrini::os::FileLock LockDictionaryCounts(const CMappedFile& file) {
  namespace os = tavrini::os;
  // One for every dictionary file of the process (see the declaration).
  static os::NeverDestroyed<os::HeldElsewhere> waits;
  return waits->TakeForWrite<os::FileLock>(
      os::kInteractiveWait,
      [&file](os::Clock::time_point deadline) {
        return os::FileLock::OnDescriptor(file.Descriptor(), os::LockMode::Exclusive, deadline);
      },
      [&file](const os::FileLock& lock) {
        os::WriteOutcomes::Tell("cannot lock " +
                                (file.Path().empty() ? std::string("a dictionary") : file.Path()) +
                                " to raise a use count: " + lock.Problem());
      });
}

std::string MissingDictionaries(const std::string& folder) {
  // Checks in the array's order and stops at the first failure. The error_code overload turns a
  // missing file into a message instead of an exception. For folder "/d" lacking wb.idx, the
  // result is "no dictionaries in /d (wb.idx: <reason>)".
  for (const char* name : kDictionaryFiles) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::path(folder) / name, ec);
    if (ec) return "no dictionaries in " + folder + " (" + name + ": " + ec.message() + ")";
    if (size == 0) return "no dictionaries in " + folder + " (" + name + " is empty)";
  }
  return {};
}

int OpenDictionaryFile(const char* path, bool writable, int64_t& size, bool* refused) {
  // Non-blocking, so that opening a pipe cannot wait for a writer.
  const int descriptor = open(path, (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  // A failed open is refused only for EISDIR, which falls through to the report below. Any other
  // open failure, or a failed fstat, returns -1 with `refused` left untouched.
  if (descriptor < 0 ? errno != EISDIR : fstat(descriptor, &status) != 0) {
    if (descriptor >= 0) close(descriptor);
    return -1;
  }
  // Here a negative descriptor can only be the EISDIR case.
  if (descriptor < 0 || !S_ISREG(status.st_mode)) {
    std::fprintf(stderr, "tavrini: %s is not a regular file; not read\n", path);
    if (refused) *refused = true;
    if (descriptor >= 0) close(descriptor);
    return -1;
  }
  // The limit is 64 << 20 = 67108864 bytes, so a file of 67108865 bytes is refused and reported.
  if (status.st_size > kMaxDictFileSize) {
    std::fprintf(stderr, "tavrini: %s has %lld bytes, more than a dictionary may have; not read\n", path,
                 static_cast<long long>(status.st_size));
    if (refused) *refused = true;
    close(descriptor);
    return -1;
  }
  // A size of 0 is accepted here; MapWhole is what turns it into a failure.
  size = status.st_size;
  return descriptor;
}

namespace {

// The first read-only mapping since the last TakeReadOnlyNotice, kept for the engine to tell.
struct ReadOnlyNotice {
  std::string path;
  std::string reason;
};

ReadOnlyNotice& PendingReadOnlyNotice() {
  static tavrini::os::NeverDestroyed<ReadOnlyNotice> notice;
  return *notice;
}

// Maps the whole of `path`; `descriptor` is kept open for the caller, or -1.
unsigned char* MapWhole(const char* path, bool writable, int64_t& size, int& descriptor, bool& refused) {
  descriptor = OpenDictionaryFile(path, writable, size, &refused);
  if (descriptor < 0) return nullptr;
  // An empty file skips mmap and takes the failure path, which closes the descriptor and leaves
  // `refused` false.
  void* address = size > 0 ? mmap(nullptr, static_cast<size_t>(size), PROT_READ | (writable ? PROT_WRITE : 0),
                                  MAP_SHARED, descriptor, 0)
                           : MAP_FAILED;
  if (address == MAP_FAILED) {
    close(descriptor);
    descriptor = -1;
    return nullptr;
  }
  return static_cast<unsigned char*>(address);
}

bool IsWriteRefusal(int error) {
  // Errors that forbid only writing, so a read-only retry may still succeed.
  return error == EACCES || error == EROFS || error == EPERM;
}

}  // namespace

unsigned char* CBaseTable::CreateFileMap(const char* path, int32_t* error, int32_t* length) {
  // access() needs both read and write, so a read-only file reports kErrorMissing even though
  // MapFile would map it read-only.
  if (path == nullptr || access(path, R_OK | W_OK) != 0) {
    if (error) *error = kErrorMissing;
    return nullptr;
  }
  int64_t size = 0;
  int descriptor = -1;
  bool refused = false;
  unsigned char* address = MapWhole(path, true, size, descriptor, refused);
  if (address == nullptr) {
    if (error) *error = kErrorMapping;
    return nullptr;
  }
  close(descriptor);  // the mapping stays valid without the descriptor
  // The cast cannot overflow: OpenDictionaryFile caps the size at 64 MiB.
  if (length) *length = static_cast<int32_t>(size);
  return address;
}

bool CBaseTable::CloseFile(unsigned char*& address, int32_t length) {
  if (address != nullptr && length > 0) munmap(address, static_cast<size_t>(length));
  return true;
}

void CBaseTable::CheckMatchMB(bool, const char*, const char*) {}

bool CBaseTable::IsHeaderMatching(const CMappedView& file, uint32_t version) {
  uint32_t stored = 0;
  // ReadU32 at byte 12 succeeds only on at least 16 bytes, which also keeps the 7-byte marker
  // compare below inside the view.
  if (!file.ReadU32(12, stored) || stored != version) return false;
  // Compared as a NUL-terminated string: byte 6 must end the marker.
  return std::memcmp(file.data(), kDictMarker, sizeof kDictMarker) == 0;
}

bool CBaseTable::MapFile(const std::string& path, CMappedFile& file) {
  // Any earlier mapping is released first, so a failure leaves the handle empty with only its
  // origin set.
  file.Reset();
  int64_t size = 0;
  int descriptor = -1;
  bool refused = false;
  bool writable = true;
  unsigned char* address = MapWhole(path.c_str(), true, size, descriptor, refused);
  // The read-only retry happens only when nothing was opened, nothing was refused, and errno says
  // writing was denied. A folder, an oversized file or an empty file gets no retry.
  if (address == nullptr && descriptor < 0 && !refused && IsWriteRefusal(errno)) {
    // A home that may not be written still types: the file is read as it is.
    const int reason = errno;
    writable = false;
    address = MapWhole(path.c_str(), false, size, descriptor, refused);
    ReadOnlyNotice& notice = PendingReadOnlyNotice();
    // Only the first read-only mapping is remembered until TakeReadOnlyNotice clears it.
    if (address != nullptr && notice.path.empty()) notice = {path, std::strerror(reason)};
  }
  if (address == nullptr) {
    // errno is captured before FileIdentity::AtPath and restored after, so callers see the
    // mapping's reason. A refused file reports 0.
    const int reason = refused ? 0 : errno;
    file.SetOrigin(path, tavrini::os::FileIdentity::AtPath(path));
    errno = reason;
    return false;
  }
  // The lock is taken on the mapped file itself: a file opened again by
  // path may be another one by then.
  file.Adopt(address, static_cast<int32_t>(size), descriptor, writable);
  file.SetOrigin(path, tavrini::os::FileIdentity::OfDescriptor(descriptor));
  return true;
}

bool CBaseTable::MapDictionary(const std::string& path, CMappedFile& file) {
  if (MapFile(path, file)) return true;
  // NoteUnloadedDictionary drops 0 and ENOENT, so refusals and absent files are not listed again.
  NoteUnloadedDictionary(path, errno);
  return false;
}

std::string CBaseTable::Problem(const CMappedFile& file, uint32_t version, DictionaryBodyCheck body) {
  // Length comes first, so IsHeaderMatching and the body check are reached only with a full
  // header.
  if (file.View().size() < kDictHeaderSize) return "too short for a dictionary";
  if (!IsHeaderMatching(file.View(), version)) return "no dictionary header of its kind";
  return body != nullptr ? body(file.Body()) : std::string();
}

bool CBaseTable::CheckOrRepairAndRemap(const std::string& folder, const char* fileName, uint32_t version,
                                       CMappedFile& file, DictionaryBodyCheck body, bool strict) {
  const std::string problem = Problem(file, version, body);
  if (problem.empty()) return true;
  // A damaged file is not rejected: it is mapped again, after the installer
  // had the chance to put a whole copy in its place, and read as it is then.
  file.Reset();
  CheckMatchMB(false, folder.c_str(), fileName);
  // Of our dictionaries, the indexes hold the learned use counts.
  RepairDictionary(folder + fileName, problem, std::string_view(fileName).ends_with(".idx"));
  // The path is mapped again whatever RepairDictionary returned.
  if (!MapDictionary(folder + fileName, file)) return false;
  if (strict && !Problem(file, version, body).empty()) {
    file.Reset();
    return false;
  }
  // Without `strict`, a remapped file that still fails the checks is kept as long as it holds a
  // header.
  return file.View().size() >= kDictHeaderSize;
}

DictionaryInstallHooks& InstallHooks() {
  static tavrini::os::NeverDestroyed<DictionaryInstallHooks> hooks;
  return *hooks;
}

namespace {

struct UnloadedDictionary {
  std::string path;
  int error = 0;
};

std::vector<UnloadedDictionary>& PendingUnloaded() {
  static tavrini::os::NeverDestroyed<std::vector<UnloadedDictionary>> pending;
  return *pending;
}

}  // namespace

void NoteUnloadedDictionary(const std::string& path, int error) {
  // Errors 0, ENOENT and ENOTDIR are not recorded.
  if (error == 0 || error == ENOENT || error == ENOTDIR) return;
  std::vector<UnloadedDictionary>& pending = PendingUnloaded();
  // Bounded by the files a start loads: a reader loaded outside every
  // engine (a tool) leaves nothing that grows.
  if (pending.size() < std::size(kDictionaryFiles)) pending.push_back({path, error});
}

void ReportUnloadedDictionaries(bool quiet) {
  // The list is taken and cleared even when `quiet`.
  const std::vector<UnloadedDictionary> unloaded = std::exchange(PendingUnloaded(), {});
  if (quiet || unloaded.empty()) return;
  // The files, each run of one reason followed by it; those in the first
  // one's folder by their names.
  const std::string& first = unloaded.front().path;
  // The folder keeps its trailing slash. A first path without a slash gives rfind npos + 1 = 0, an
  // empty folder, so every path is printed whole.
  const std::string folder = first.substr(0, first.rfind('/') + 1);
  std::string files;
  for (size_t i = 0; i < unloaded.size(); ++i) {
    const std::string& path = unloaded[i].path;
    if (i > 0) files += ", ";
    // The first entry and files in subfolders stay whole. For "/d/wb.idx" and "/d/wb.dat" (both
    // EMFILE), then "/e/yy.dat" (ENOMEM), the text is "/d/wb.idx, wb.dat (EMFILE's text),
    // /e/yy.dat (ENOMEM's text)".
    const bool inFolder = i > 0 && !folder.empty() && path.starts_with(folder) &&
                          path.find('/', folder.size()) == std::string::npos;
    files += inFolder ? path.substr(folder.size()) : path;
    if (i + 1 == unloaded.size() || unloaded[i + 1].error != unloaded[i].error)
      files += std::string(" (") + std::strerror(unloaded[i].error) + ")";
  }
  std::fprintf(stderr, "tavrini: cannot load %s; the engine runs without %s\n", files.c_str(),
               unloaded.size() == 1 ? "it" : "them");
}

bool RepairDictionary(const std::string& path, const std::string& problem, bool counts) {
  const DictionaryInstallHooks& hooks = InstallHooks();
  // The hook's answer is returned as it is; without a hook the file is only named and the result
  // is false.
  if (hooks.repair) return hooks.repair(path, problem, counts);
  std::fprintf(stderr, "tavrini: %s is damaged (%s)\n", path.c_str(), problem.c_str());
  return false;
}

std::string TakeReadOnlyNotice(std::string& reason) {
  // Taking the notice clears it, so the next read-only mapping can be noted again.
  ReadOnlyNotice notice = std::exchange(PendingReadOnlyNotice(), {});
  reason = std::move(notice.reason);
  return std::move(notice.path);
}

// Without a lock hook the raise stays allowed and refresh still runs. With one, a null lock
// forbids the raise and skips refresh, and a lock that is had is held in m_pLock for the object's
// whole life.
CCountRaise::CCountRaise() {
  const DictionaryInstallHooks& hooks = InstallHooks();
  if (hooks.lock) {
    m_pLock = hooks.lock();
    m_bAllowed = m_pLock != nullptr;
  }
  if (m_bAllowed && hooks.refresh) hooks.refresh();
}
