// Which system errors say that a failure may pass while the process runs, so
// that what failed is worth trying again later rather than given up. A cause
// lasts only where nothing outside the program can change it; whatever the
// user, another program or the system may set right (a folder set aside and
// put back, a permission, space, descriptors, memory, a lock, a device that
// comes back) passes.
#pragma once

namespace tavrini::os {

// True for a system error that says the process is short of something for
// now: no descriptor or memory left, a resource busy for the moment.
bool ShortOfResources(int error);

// True for a system error that nothing outside the program changes while it
// runs: a path longer than the system takes, a call the program made wrongly
// (a bad argument, address or descriptor), one the system or the file system
// does not offer.
bool ErrorLasts(int error);

// True for a system error that may pass while the process runs: every error
// that does not last. 0 (no error known) is none.
bool ErrorMayPass(int error);

}  // namespace tavrini::os
