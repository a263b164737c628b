#include "tests/support/FailingFiles.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <string>

namespace testfiles {

FailingFiles* g_failing = nullptr;
UnwritableFiles* g_unwritable = nullptr;

}  // namespace testfiles

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// True when a write to `descriptor` is to fail (errno is set then).
bool RefuseWrite(int descriptor) {
  const testfiles::UnwritableFiles* unwritable = testfiles::g_unwritable;
  if (unwritable == nullptr) return false;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  const ssize_t length = readlink(link.c_str(), path, sizeof(path));
  if (length <= 0) return false;
  const std::string written(path, static_cast<size_t>(length));
  if (unwritable->whole ? written != unwritable->prefix : written.rfind(unwritable->prefix, 0) != 0)
    return false;
  errno = unwritable->error;
  return true;
}

}  // namespace

extern "C" {

ssize_t write(int descriptor, const void* data, size_t size) {
  if (RefuseWrite(descriptor)) return -1;
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  return next(descriptor, data, size);
}

ssize_t pwrite(int descriptor, const void* data, size_t size, off_t offset) {
  if (RefuseWrite(descriptor)) return -1;
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return next(descriptor, data, size, offset);
}

ssize_t pwrite64(int descriptor, const void* data, size_t size, off64_t offset) {
  if (RefuseWrite(descriptor)) return -1;
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  return next(descriptor, data, size, offset);
}

// True when a call on `path` is to fail (errno is set then): a removal when
// `removal`, else an open with `flags`.
static bool Refuse(const char* path, bool removal, int flags) {
  testfiles::FailingFiles* failing = testfiles::g_failing;
  if (failing == nullptr || failing->refusals == 0 || failing->refused != path ||
      failing->removals != removal || (failing->writesOnly && (flags & O_ACCMODE) == O_RDONLY))
    return false;
  if (failing->refusals > 0) --failing->refusals;
  ++failing->refusedSoFar;
  errno = failing->error;
  return true;
}

// What a stand-in for open does: the refusal, else the system's own `name`.
static int OpenOrRefuse(const char* name, const char* path, int flags, mode_t mode) {
  if (Refuse(path, false, flags)) return -1;
  return Next<int (*)(const char*, int, ...)>(name)(path, flags, mode);
}

// A file whose opens for writing are refused may not be written, to an
// access check as well; the check uses up no refusal.
int faccessat(int folder, const char* path, int mode, int flags) {
  const testfiles::FailingFiles* failing = testfiles::g_failing;
  if ((mode & W_OK) != 0 && failing != nullptr && failing->refusals != 0 && !failing->removals &&
      failing->refused == path) {
    errno = failing->error;
    return -1;
  }
  static const auto next = Next<int (*)(int, const char*, int, int)>("faccessat");
  return next(folder, path, mode, flags);
}

int unlink(const char* path) {
  if (Refuse(path, true, 0)) return -1;
  static const auto next = Next<int (*)(const char*)>("unlink");
  return next(path);
}

// Programs built for large files (SQLite is) call open64.
#define TAVRINI_OPEN_STAND_IN(name)                                   \
  int name(const char* path, int flags, ...) {                        \
    mode_t mode = 0;                                                  \
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) { \
      va_list arguments;                                              \
      va_start(arguments, flags);                                     \
      mode = va_arg(arguments, mode_t);                               \
      va_end(arguments);                                              \
    }                                                                 \
    return OpenOrRefuse(#name, path, flags, mode);                    \
  }
TAVRINI_OPEN_STAND_IN(open)
TAVRINI_OPEN_STAND_IN(open64)
#undef TAVRINI_OPEN_STAND_IN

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
