// Opening the files of a carry, writing the carried counts through to the
// disk, and the lines a carry says.
#include "engine/base/CarryCounts.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "os/ErrorsThatPass.h"

namespace {

// How every line that keeps a newer set out ends: a later start tries again.
constexpr char kNotInstalled[] = "; the newer dictionaries are not installed at this start";

// The mapping and checks of the dictionary readers, without the repair of
// the engine's start: a damaged file is simply not used by a carry.
class CarryMapper : public CBaseTable {
 public:
  using CBaseTable::MapFile;
  using CBaseTable::Problem;
};

std::string Reason(int error) {
  return error != 0 ? std::strerror(error) : "it cannot be mapped";
}

// Times a file is opened and mapped at once again when a signal broke into
// it: the call is simply to be made again, but a file that is broken into
// every time is left to a later start, as one short of resources is.
constexpr int kInterruptedTries = 8;

// The one line for a carry that cannot go on for `reason`: `what` is
// "into" the newer file, or "from" the installed folder.
std::string CannotCarry(const std::string& what, const std::string& reason) {
  return "cannot carry the learned use counts " + what + " (" + reason + ")" + kNotInstalled;
}

void AddLine(std::string& said, const std::string& line) {
  if (!said.empty()) said += '\n';
  said += line;
}

// Whether the installed file `path`, which could not be mapped, is there
// whole, and so holds counts that are not read; `error` becomes the reason.
// A file not there, too short, or refused as no dictionary (which was told
// then) has no counts left to read.
bool WholeButUnread(const std::string& path, int& error) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    error = errno;
    return true;
  }
  return S_ISREG(status.st_mode) && status.st_size >= static_cast<off_t>(kDictHeaderSize) &&
         status.st_size <= kMaxDictFileSize;
}

}  // namespace

bool IsPassingCarryError(int error) {
  // Not every error that lets a write pass later: a file that may not be
  // read now is taken as one that never will be.
  return tavrini::os::ShortOfResources(error) || error == EINTR;
}

bool CountsToRead(CarryOpen open, bool& goesOn) {
  goesOn = open != CarryOpen::kBlocked;
  return open == CarryOpen::kMapped;
}

CarryOpen OpenForCarry(const std::string& path, CarrySet set, uint32_t version, DictionaryBodyCheck body,
                       CMappedFile& file, std::string& said, const std::string& learnedIn) {
  CarryMapper mapper;
  bool mapped = false;
  int error = 0;
  for (int tries = 1;; ++tries) {
    // A failed mapping leaves the system's reason in errno.
    errno = 0;
    mapped = mapper.MapFile(path, file);
    error = errno;
    if (mapped || error != EINTR || tries == kInterruptedTries) break;
  }
  const bool whole = mapped && (version == 0 || CarryMapper::Problem(file, version, body).empty());
  if (set == CarrySet::kNewer) {
    if (mapped && whole && file.IsWritable()) return CarryOpen::kMapped;
    const std::string reason = !mapped  ? Reason(error)
                               : !whole ? "it is no dictionary of its kind"
                                        : "it cannot be written";
    file.Reset();
    said = CannotCarry("into " + path, reason);
    return CarryOpen::kBlocked;
  }
  if (mapped) {
    if (whole) return CarryOpen::kMapped;
    file.Reset();
    return CarryOpen::kNothing;
  }
  if (!WholeButUnread(path, error)) return CarryOpen::kNothing;
  if (IsPassingCarryError(error)) {
    said = "cannot read " + path + " to carry the learned use counts into the newer dictionaries (" +
           Reason(error) + ")" + kNotInstalled;
    return CarryOpen::kBlocked;
  }
  AddLine(said, "cannot read " + path + " to carry the use counts learned in " +
                    (learnedIn.empty() ? std::string("it") : learnedIn) + " (" + Reason(error) +
                    "); the newer dictionaries are installed without them");
  return CarryOpen::kWithout;
}

bool FlushCarriedCounts(const CMappedFile& file, const std::string& path, std::string& said) {
  if (!file.IsMapped() || ::msync(file.Address(), static_cast<size_t>(file.Length()), MS_SYNC) == 0)
    return true;
  said = CannotCarry("into " + path, std::strerror(errno));
  return false;
}

bool CarryWithinMemory(const std::string& installedFolder, std::string& said,
                       const std::function<bool()>& carry) {
  try {
    return carry();
  } catch (const std::bad_alloc&) {
    said = CannotCarry("from " + installedFolder, std::strerror(ENOMEM));
    return false;
  }
}
