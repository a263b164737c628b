// Zip archives: checked extraction with minizip, and the installation of an
// archive's contents into a folder that holds the user's files and that other
// processes may be using at the same time.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "os/FileLock.h"

namespace tavrini::platform {

// Every archive carries a list of its files under this name: one line per
// file, its size in bytes, one space and its name ("1234 assets/dict/py.s.dat").
// Folders and the list itself are not listed. An archive that does not match
// its list is refused whole.
inline constexpr char kArchiveListName[] = "assets/files.lst";
// No entry is extracted beyond this size, whatever the archive says.
inline constexpr uint64_t kMaxArchiveEntrySize = 64ull << 20;
// An archive with more entries, or whose listed sizes add up to more, is
// refused whole before anything is extracted: ours has a dozen entries and
// about 20 MB.
inline constexpr uint64_t kMaxArchiveEntries = 4096;
inline constexpr uint64_t kMaxArchiveTotalSize = 256ull << 20;

// Extracts every entry of `archive` into the existing folder `target`.
// Refuses the whole archive (false, with `error` naming the archive and the
// reason) when it is not a regular file, has no list or does not match it (a
// file missing, unlisted, twice, of another size, larger than
// kMaxArchiveEntrySize), has more than kMaxArchiveEntries entries or more
// than kMaxArchiveTotalSize bytes, when an entry's name is absolute or
// contains "..", when an entry is a symbolic link or fails its checksum, or
// when a file cannot be written (with the system's reason); memory that runs
// out while the archive is read is said as such, never as a fault of the
// archive. Files are created, never opened over existing ones, and written
// through to the disk (fsync) once all are written, but for empty ones,
// which reach the disk with their folder; what was written before a refusal
// stays in `target` for the caller to remove.
bool ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& target,
                    std::string& error);

// The installation lock of a folder that archives are installed into. It
// locks the folder itself, which nobody replaces, never a file in it: so no
// two processes hold it at once, whatever stands at any path inside. An
// installation (the carry of the learned counts into a newer set and the
// swap of the sets) holds it exclusively; a raise of a use count in the
// installed files holds it shared, so that raises exclude an installation
// but not each other.
class InstallLock {
 public:
  // Holds nothing.
  InstallLock() = default;

  // Locks `destination`, waiting for other holders until `deadline`, or the
  // thread's WaitBudget when that comes sooner.
  static InstallLock Take(const std::filesystem::path& destination, os::LockMode mode,
                          os::Clock::time_point deadline);

  // Held, Busy (another process held it until the deadline) or Failed (the
  // folder cannot be locked at all, for the reason Problem gives).
  os::FileLock::Result GetResult() const { return m_lock.GetResult(); }
  bool Held() const { return m_lock.Held(); }
  // Why it is not held, in words that name the folder.
  std::string Problem() const;

 private:
  os::FileLock m_lock;
  std::filesystem::path m_destination;
};

struct ArchiveInstall {
  std::filesystem::path archive;
  std::filesystem::path destination;  // the folder the archive's names are relative to
  // The folder of `destination` that the archive owns ("assets/dict"): it is
  // checked at every call and replaced whole, by rename, when the archive
  // changed. Everything else the archive holds is added only where missing,
  // so the user's files are never overwritten.
  std::filesystem::path folder;
  // Files the archive must list, relative to `destination`.
  std::vector<std::string> required;
  // Called, when a different archive is about to replace `folder`, with the
  // installed folder and the new one (not yet in place, used by no one), to
  // carry what was learned in the installed files into the new ones, written
  // through to the disk. False, with `said` the one line why and what
  // follows, keeps the installed folder. True lets the new one take its
  // place; each line of `said` (lines joined by '\n': what could not be
  // carried) is then reported.
  std::function<bool(const std::filesystem::path& installed, const std::filesystem::path& fresh,
                     std::string& said)>
      carry;
  // One line for each fault that the installation mended (a damaged file
  // installed again, leftovers of a killed installation); the caller shows it.
  std::function<void(const std::string& line)> report;
  // How long InstallArchive waits for another process that holds the
  // InstallLock of `destination` (cut short by the thread's WaitBudget); a
  // caller that runs on a thread the user waits on sets its own bound.
  std::chrono::milliseconds lockWait = os::kInteractiveWait;
};

// Whether an installation into `installedFolder` (`destination`/`folder`)
// finished at some time, from whatever archive: its record is there.
bool WasInstalled(const std::filesystem::path& installedFolder);

// Why an installation did not finish.
struct InstallFailure {
  std::string line;  // one line naming the archive or the folder, and the reason
  // A write into the home failed (a full or read-only disk, a folder that
  // may not be written): whatever writes there next meets the same fault.
  bool home = false;
  // The line ends with what becomes of the installation (the carry's line
  // says that the newer dictionaries wait); other lines leave that to the
  // caller, who knows what the engine then runs on.
  bool saysWhatFollows = false;
};

// Makes `folder` hold exactly the files `archive` lists for it, whole:
// - nothing installed yet, or an interrupted installation: the archive is
//   extracted into a temporary folder and, once every listed file is there
//   with its size and checksum, moved into place;
// - installed from the same archive: each listed file that is missing, not a
//   regular file or not of its listed size is reported and extracted again;
// - installed from another archive: the new folder is extracted, `carry` is
//   called, and the new folder replaces the old one by rename, so a process
//   that still maps the old files keeps reading them.
// Nothing takes a place by rename before it is on the disk: every extracted
// file but an empty one is synced (fsync) once all are written, the carried
// counts by `carry`, and every folder of the extraction before anything of
// it moves out of the temporary folder; a sync that fails there installs
// nothing.
// Nothing is moved over what another process made at a place meanwhile
// (where the file system can refuse to replace). Every folder that gained an
// entry is synced before the swap; should that sync, a move or the swap
// fail, what was added is taken out again: only that, so what another
// process replaced meanwhile, or put into a folder that was moved in whole,
// stays, and the line names it. Lines name a file of the extraction by its
// name in the archive ("the extracted assets/dict/py.s.idx"), since the
// temporary folder is gone when they are read. The folder holding what was
// swapped or replaced is synced after it (that failing is reported: what is
// in place may not outlast a power cut).
// Where `folder` is a link to a folder, the folder it leads to is the
// installed one: it is carried from and replaced, and the link stays. The
// temporary folder lies in `destination`, or beside the installed folder
// when that is on another file system, so that the new folder takes the
// place of the installed one by rename.
// One process installs at a time: InstallArchive takes the InstallLock of
// `destination`, waiting up to `lockWait`. False, with `error` set (one line
// naming the archive or the folder and the reason), when nothing could be
// installed; what is installed stays as it was.
bool InstallArchive(const ArchiveInstall& request, std::string& error);
// The same, for a caller that holds the InstallLock of `destination`
// exclusively already.
bool InstallArchiveLocked(const ArchiveInstall& request, InstallFailure& failure);

// Extracts the files `names` (relative to `destination`, inside `folder`)
// again from `archive`, each replacing the installed file by rename, when the
// installed folder came from this archive: a file found damaged after the
// installation's own checks. The caller holds the InstallLock. False, with
// `error` set, when the archive cannot supply them.
bool ReinstallFiles(const ArchiveInstall& request, const std::vector<std::string>& names, std::string& error);

}  // namespace tavrini::platform
