// The carry of learned use counts into a newer set of dictionaries, shared
// by every reader whose files hold counts (the code tables and the pinyin
// dictionaries): how a file of either set is opened for it, how the counts
// written into the newer files reach the disk, and the lines it says.
//
// A carry ends in one of two ways, told by its result and its `said` lines:
// - false: the newer set must not take the place of the installed one, or
//   learned counts would be lost that a later start can carry; `said` is
//   the one line telling why.
// - true: the newer set may be installed; `said` holds one line (lines are
//   joined by '\n') for each installed file whose counts could not be
//   carried and never will be, or nothing when every count was carried.
//
// An installed file that is not there, or is damaged, has no counts left to
// carry. One that is there whole but cannot be read now, for a reason that
// passes (a keyboard under a tight limit of descriptors or memory, a signal
// that broke into every try to open it), keeps the newer set out, and a
// later start tries again. One that cannot be read for a lasting reason (no
// permission, a failing disk) would keep the newer set out at every start:
// the set is installed without its counts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/BaseTable.h"

// Which set a file of a carry belongs to.
enum class CarrySet {
  kInstalled,  // the counts are read from it
  kNewer,      // the counts are written into it; nobody maps it yet
};

// How a file was met by OpenForCarry.
enum class CarryOpen {
  kMapped,   // mapped and whole; a file of the newer set is writable
  kNothing,  // an installed file with no counts left to read
  kWithout,  // an installed file that cannot be read for a lasting reason:
             // its line is added to `said`, and the carry goes on without it
  kBlocked,  // the carry stops and nothing is installed: `said` is the line
};

// True for a reason that a later start may not meet again (no descriptor or
// memory left for now, a signal that broke into every try).
bool IsPassingCarryError(int error);

// Whether the counts of an installed file met as `open` are to be read; when
// not, `goesOn` tells whether the carry goes on without them or stops, so
// that nothing is installed.
bool CountsToRead(CarryOpen open, bool& goesOn);

// Maps the dictionary file `path` of `set` into `file` for a carry, as it is
// (a damaged file is not installed again here), and checks its header
// against `version` (0: a file without one, the text table) and its body
// with `body`. A file that holds the counts of others (the text table that
// spells the pinyin entries) names them in `learnedIn` for its line.
CarryOpen OpenForCarry(const std::string& path, CarrySet set, uint32_t version, DictionaryBodyCheck body,
                       CMappedFile& file, std::string& said, const std::string& learnedIn = {});

// Writes the counts carried into the newer file `path`, mapped as `file`, to
// the disk before the set takes the place of the installed one; false, with
// `said` set, when the system could not.
bool FlushCarriedCounts(const CMappedFile& file, const std::string& path, std::string& said);

// Runs `carry`, whose memory may run out under a tight limit: that passes,
// so then false, with `said` naming `installedFolder`.
bool CarryWithinMemory(const std::string& installedFolder, std::string& said,
                       const std::function<bool()>& carry);
