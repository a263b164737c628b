// Memory-mapped dictionary files: the root class of every dictionary reader,
// the header check they all make, an owning handle that unmaps a file when it
// goes away, and a bounds-checked view through which every read of a mapping
// goes, so that a damaged or truncated file can never lead a reader outside
// its mapping.
//
// Dictionary files are mapped shared and read-write: use counts that a reader
// raises inside the mapping reach the file on disk without an explicit write.
// Where the files may not be written (a read-only home), they are mapped
// read-only and serve every query; picks then raise no count.
//
// Whoever installs the dictionaries (the keyboard's model) may replace them
// while a process maps them: the hooks below let a count raise take the
// installer's lock and map the installed files first, and let a reader that
// finds a file damaged have it installed again.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "os/FileIdentity.h"
#include "os/FileLock.h"
#include "os/WriteOutcomes.h"

// Every dictionary file begins with this 16-byte header.
constexpr size_t kDictHeaderSize = 16;
// Marker at byte 0, NUL-terminated at byte 6.
constexpr char kDictMarker[] = "__TR__";
// Version at byte 12 of the code-table and association dictionaries.
constexpr uint32_t kDictVersion = 20000;

// The dictionary files the engine reads from its dictionary folder: an
// installation that lacks one of them is no installation of this engine.
// The dictionary compiler packs exactly these.
inline constexpr const char* kDictionaryFiles[] = {"py.s.dat", "py.s.idx", "py.u.v1.idx", "wb.idx",
                                                   "wb.dat",   "yy.idx",   "yy.dat",      "lx.dat"};

// Why the engine would find no dictionaries in `folder`: the first of them
// that is missing there or empty, in one line naming the folder; empty when
// every one is there. An engine started without them answers with empty
// lists, quickly and in little memory: what measures it refuses to run.
std::string MissingDictionaries(const std::string& folder);

// No dictionary file is read or mapped beyond this size: the largest is a
// few megabytes, and a larger file is damage, not data.
constexpr int64_t kMaxDictFileSize = 64ll << 20;

// Opens the dictionary file `path` (read-only or read-write): only a regular
// file of at most kMaxDictFileSize bytes, so that a folder, a pipe, a device
// or a huge sparse file in its place can neither hang nor exhaust the reader.
// Returns the descriptor and stores the size, or returns -1; a file that is
// there but refused is reported in one line on standard error and sets
// `refused`, which a file that cannot be opened leaves alone.
int OpenDictionaryFile(const char* path, bool writable, int64_t& size, bool* refused = nullptr);

// A read-only window on mapped bytes. Every accessor checks the range against
// the window's length; a read that does not fit fails and leaves its output alone.
class CMappedView {
 public:
  CMappedView() = default;
  CMappedView(const unsigned char* data, size_t size) : m_pData(data), m_nSize(size) {}

  const unsigned char* data() const { return m_pData; }
  size_t size() const { return m_nSize; }
  bool empty() const { return m_nSize == 0; }

  // True when `count` bytes from `offset` lie inside the window.
  bool Has(size_t offset, size_t count) const { return offset <= m_nSize && count <= m_nSize - offset; }

  bool ReadU8(size_t offset, uint8_t& out) const {
    if (!Has(offset, 1)) return false;
    out = m_pData[offset];
    return true;
  }
  bool ReadU16(size_t offset, uint16_t& out) const {
    if (!Has(offset, 2)) return false;
    out = static_cast<uint16_t>(m_pData[offset] | (m_pData[offset + 1] << 8));
    return true;
  }
  bool ReadU32(size_t offset, uint32_t& out) const {
    if (!Has(offset, 4)) return false;
    out = static_cast<uint32_t>(m_pData[offset]) | (static_cast<uint32_t>(m_pData[offset + 1]) << 8) |
          (static_cast<uint32_t>(m_pData[offset + 2]) << 16) |
          (static_cast<uint32_t>(m_pData[offset + 3]) << 24);
    return true;
  }
  bool ReadI32(size_t offset, int32_t& out) const {
    uint32_t value = 0;
    if (!ReadU32(offset, value)) return false;
    out = static_cast<int32_t>(value);
    return true;
  }

  // The part of the window from `offset` on, `count` bytes long; an empty
  // view when the range does not fit.
  CMappedView Sub(size_t offset, size_t count) const {
    return Has(offset, count) ? CMappedView(m_pData + offset, count) : CMappedView();
  }
  // True when `pointer` .. `pointer + count` lies inside the window.
  bool Contains(const void* pointer, size_t count) const {
    const auto address = reinterpret_cast<uintptr_t>(pointer);
    const auto begin = reinterpret_cast<uintptr_t>(m_pData);
    return m_pData != nullptr && address >= begin && Has(address - begin, count);
  }

 private:
  const unsigned char* m_pData = nullptr;
  size_t m_nSize = 0;
};

class CMappedFile;

// The exclusive lock on a mapped dictionary file for one count raise. The
// pick that raises it runs on the keyboard's thread, so it waits for another
// process no longer than the thread's budget, and not at all while a whole
// wait for a dictionary file ran out and no count was raised since: the
// files are installed and replaced together, so whoever holds one likely
// holds them all, and one pick waits once, whatever number of files its
// counts are in. A lock not had is told in one line naming the file and the
// reason (see tavrini::os::WriteOutcomes::Tell), and not again for the same
// kind of reason (held elsewhere, or not to be taken) until a count is raised.
// Outside every budget (a tool's pick) it waits tavrini::os::kInteractiveWait.
tavrini::os::FileLock LockDictionaryCounts(const CMappedFile& file);

// Owns one mapping and unmaps it when destroyed or reset. Move-only.
class CMappedFile {
 public:
  CMappedFile() = default;
  ~CMappedFile() { Reset(); }
  CMappedFile(CMappedFile&& other) noexcept;
  CMappedFile& operator=(CMappedFile&& other) noexcept;
  CMappedFile(const CMappedFile&) = delete;
  CMappedFile& operator=(const CMappedFile&) = delete;

  // Takes over `address` (from CBaseTable::CreateFileMap) of `length` bytes,
  // writable, unmapping whatever was held before. The origin stays. Without
  // the file's descriptor there is nothing to lock, so no count is raised in it.
  void Reset(unsigned char* address = nullptr, int32_t length = 0);
  // Takes over a mapping of the file open at `descriptor`, which is kept,
  // closed with the mapping, for the lock of a count raise.
  void Adopt(unsigned char* address, int32_t length, int descriptor, bool writable);

  // The path the file was mapped from, and what stood there when it was
  // mapped (or refused): a file replaced at the path since is another one.
  void SetOrigin(const std::string& path, const tavrini::os::FileIdentity& identity) {
    m_path = path;
    m_identity = identity;
  }
  bool IsFileAt(const std::string& path) const {
    return tavrini::os::FileIdentity::AtPath(path) == m_identity;
  }

  // A number that no other mapping of this process had (0 while nothing is
  // mapped). A candidate read from a mapping keeps it beside its record
  // pointer: when the reader has mapped its file again since (another
  // process installed a newer set), the same address may lie in the new
  // mapping and mean another entry, so a pick writes through the pointer
  // only while the serials agree.
  uint32_t Serial() const { return m_nSerial; }

  // The descriptor of the mapped file (-1 when there is none), and the path
  // it was mapped from.
  int Descriptor() const { return m_nLockDescriptor; }
  const std::string& Path() const { return m_path; }

  bool IsMapped() const { return m_pAddress != nullptr; }
  bool IsWritable() const { return m_pAddress != nullptr && m_bWritable; }
  unsigned char* Address() const { return m_pAddress; }
  int32_t Length() const { return m_nLength; }
  // The whole file, and the part after the header (empty when there is none).
  CMappedView View() const {
    return CMappedView(m_pAddress, m_pAddress ? static_cast<size_t>(m_nLength) : 0);
  }
  CMappedView Body() const {
    const CMappedView whole = View();
    return whole.size() > kDictHeaderSize ? whole.Sub(kDictHeaderSize, whole.size() - kDictHeaderSize)
                                          : CMappedView();
  }

 private:
  void SetLockDescriptor(int descriptor);

  unsigned char* m_pAddress = nullptr;
  int32_t m_nLength = 0;
  int m_nLockDescriptor = -1;
  bool m_bWritable = true;
  uint32_t m_nSerial = 0;
  std::string m_path;
  tavrini::os::FileIdentity m_identity;
};

// Replaces the little-endian count of `width` bytes (2 or 4) at `field`,
// which lies in the mapping `file`, with next(count); true when it did.
// Another process (the window and the console on one home) may raise the same
// count at the same moment: reading and writing under an exclusive lock on
// the file keeps a count from being written from a half-written one. A
// read-only mapping raises nothing, and neither does one whose lock is not
// had in time (see LockDictionaryCounts).
template <typename Next>
bool RaiseDictionaryCount(const CMappedFile& file, unsigned char* field, size_t width, Next next) {
  if (field == nullptr || (width != 2 && width != 4) || !file.IsWritable()) return false;
  const tavrini::os::FileLock lock = LockDictionaryCounts(file);
  if (!lock.Held()) return false;
  uint32_t count = 0;
  for (size_t k = 0; k < width; ++k) count |= static_cast<uint32_t>(field[k]) << (8 * k);
  const uint32_t raised = next(count);
  for (size_t k = 0; k < width; ++k) field[k] = static_cast<unsigned char>(raised >> (8 * k));
  tavrini::os::WriteOutcomes::NoteWritten();
  return true;
}

// How the engine meets whoever installs its dictionaries, process-wide; set
// by the engine's start and cleared when it is released.
struct DictionaryInstallHooks {
  // Takes the lock under which the installer carries the learned counts into
  // a newer set and swaps the sets; the lock is held while the returned
  // object lives. Null when it cannot be had (the hook says why): the count
  // is then not raised now, since it could land in files about to be
  // replaced; another process holding it, or a lock that cannot be taken
  // now (no descriptor left), is noted in the thread's
  // tavrini::os::WriteOutcomes, so that the pick keeps the raise for later.
  std::function<std::shared_ptr<void>()> lock;
  // Puts a whole copy of the damaged dictionary file `path` in its place and
  // says so in one line; `counts` tells whether the file held learned use
  // counts, which are lost. False when it could not.
  std::function<bool(const std::string& path, const std::string& problem, bool counts)> repair;
  // Maps the installed dictionary files again where they are not the mapped
  // ones (set by the engine object, called with the lock held).
  std::function<void()> refresh;
};
DictionaryInstallHooks& InstallHooks();

// Notes that the dictionary file `path` cannot be loaded for the system's
// reason `error` (no descriptor or no memory left, say); nothing for a file
// that is not there (ENOENT), which is the installer's to tell, or that was
// refused and reported already (0). The engine tells every file noted during
// its start in one line, and runs without them.
void NoteUnloadedDictionary(const std::string& path, int error);
// Tells the files noted since the last call in one line on standard error
// (nothing when there are none), and forgets them; with `quiet`, only forgets
// them (a start that fails whole says so instead).
void ReportUnloadedDictionaries(bool quiet = false);

// Tells of a dictionary file that fails its reader's checks: through the
// repair hook, or in one line of its own when there is none. True when a
// whole copy now stands at `path`.
bool RepairDictionary(const std::string& path, const std::string& problem, bool counts);

// The first dictionary mapped read-only since the last call, and why
// (strerror of the refusal to write); empty when there was none.
std::string TakeReadOnlyNotice(std::string& reason);

// What a use count raise holds: the installer's lock (when the hooks have
// one), taken first, and then the check that the mapped files are the
// installed ones, mapping the installed ones when they are not. A reader
// raising a count must find the entry in its current mapping afterwards.
class CCountRaise {
 public:
  CCountRaise();
  CCountRaise(const CCountRaise&) = delete;
  CCountRaise& operator=(const CCountRaise&) = delete;
  // False when the lock could not be had: raise nothing.
  bool Allowed() const { return m_bAllowed; }

 private:
  std::shared_ptr<void> m_pLock;
  bool m_bAllowed = true;
};

// The problem a reader finds in a mapped body ("" for none).
using DictionaryBodyCheck = std::string (*)(const CMappedView& body);

class CBaseTable {
 public:
  // Error codes of CreateFileMap.
  static constexpr int32_t kErrorMissing = 1;  // absent, or not readable and writable
  static constexpr int32_t kErrorMapping = 2;  // cannot be opened or mapped (empty, too large)

  CBaseTable() = default;
  virtual ~CBaseTable() = default;
  CBaseTable(const CBaseTable&) = delete;
  CBaseTable& operator=(const CBaseTable&) = delete;

  // Maps the whole file shared and read-write. Returns its address and stores
  // its length, or returns null and stores kErrorMissing / kErrorMapping in
  // `error` (left untouched on success).
  unsigned char* CreateFileMap(const char* path, int32_t* error, int32_t* length);
  // Unmaps `length` bytes at `address` when it is not null; always true.
  // The caller's pointer is not cleared.
  bool CloseFile(unsigned char*& address, int32_t length);
  // Called when a file's header does not match; a replacement of the file made
  // here would be seen by the mapping that follows. Does nothing.
  void CheckMatchMB(bool matched, const char* folder, const char* fileName);

  // True when the mapped bytes begin with the marker and carry `version`.
  static bool IsHeaderMatching(const CMappedView& file, uint32_t version);

 protected:
  // Maps `path` into `file`: read-write, or read-only where writing is not
  // allowed. False when it cannot be mapped, with the system's reason in
  // errno (0 for a file refused and reported already).
  bool MapFile(const std::string& path, CMappedFile& file);
  // MapFile for a reader's load: a file that is there but cannot be mapped
  // (no descriptor or no memory left, not readable) is noted with its reason
  // (NoteUnloadedDictionary) for the engine to tell.
  bool MapDictionary(const std::string& path, CMappedFile& file);
  // The checks every reader makes on a mapped file: the header, and what
  // `body` finds. A file that fails them is unmapped, CheckMatchMB and the
  // repair hook are called, and the same path is mapped again, which is then
  // used as it is, or, when `strict`, only if it passes the checks. False
  // when that second mapping fails (or fails the checks), or when the file is
  // too short to hold a header and so has no body to read.
  bool CheckOrRepairAndRemap(const std::string& folder, const char* fileName, uint32_t version,
                             CMappedFile& file, DictionaryBodyCheck body = nullptr, bool strict = false);
  // What the checks find wrong with a mapped file ("" for nothing).
  static std::string Problem(const CMappedFile& file, uint32_t version, DictionaryBodyCheck body);
};
