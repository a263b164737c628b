// Which system errors say that a failure may pass while the process runs, so
// that what failed is worth trying again later rather than given up. A cause
// lasts only where nothing outside the program can change it; whatever the
// user, another program or the system may set right (a folder set aside and
// put back, a permission, space, descriptors, memory, a lock, a device that
// comes back) passes.
#pragma once

#include <string>

namespace tavrini::os {

// True for a system error that says the process is short of something for
// now: no descriptor or memory left, a resource busy for the moment.
bool ShortOfResources(int error);

// True for a system error that nothing outside the program changes while it
// runs: a path longer than the system takes, a call the program made wrongly
// (a bad argument, address or descriptor), one the system or the file system
// does not offer. A name too long only through a link (ErrorMayPassOn) and
// SQLite's write to a descriptor it opened for reading only (EBADF, see
// engine/store/SqlResults.cpp) are none of these: they may pass.
bool ErrorLasts(int error);

// True for a system error that may pass while the process runs: every error
// that does not last. 0 (no error known) is none.
bool ErrorMayPass(int error);

// True when `path` as given holds a name longer than the system takes: the
// whole, or one of its parts. A path that leads through a link to one too
// long holds none: the link may be pointed elsewhere.
bool NameTooLong(const std::string& path);

// ErrorMayPass for an error met on `path`: a name too long passes where
// only a link on the way makes it so.
bool ErrorMayPassOn(int error, const std::string& path);

}  // namespace tavrini::os
