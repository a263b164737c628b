// Which system errors say that a failure may pass while the process runs, so
// that what failed is worth trying again later rather than given up.
#pragma once

namespace tavrini::os {

// True for a system error that says the process is short of something for
// now: no descriptor or memory left, a resource busy for the moment.
bool ShortOfResources(int error);

// True for a system error that may pass while the process runs: one of
// ShortOfResources, a full disk, a file or folder that may not be written
// (yet), a lock the system has no room for, an interrupted call.
bool ErrorMayPass(int error);

}  // namespace tavrini::os
