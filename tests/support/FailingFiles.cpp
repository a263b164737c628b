#include "tests/support/FailingFiles.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdarg>

namespace testfiles {

FailingFiles* g_failing = nullptr;

}  // namespace testfiles

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  testfiles::FailingFiles* failing = testfiles::g_failing;
  if (failing != nullptr && failing->refusals != 0 && failing->refused == path) {
    if (failing->refusals > 0) --failing->refusals;
    errno = failing->error;
    return -1;
  }
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  return next(path, flags, mode);
}

int msync(void* address, size_t length, int flags) {
  if (testfiles::g_failing != nullptr) {
    ++testfiles::g_failing->msyncs;
    if (testfiles::g_failing->failMsync) {
      errno = EIO;
      return -1;
    }
  }
  static const auto next = Next<int (*)(void*, size_t, int)>("msync");
  return next(address, length, flags);
}

}  // extern "C"
