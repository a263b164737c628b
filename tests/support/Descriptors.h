// The descriptors a test process has open, for the tests of what runs short
// of them and of what must not keep one: limits that leave a chosen number
// free, whatever descriptors the test was started with.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>

#include <cerrno>

namespace tavrini::test {

// The limit of open files under which `spare` descriptors can still be
// opened. A descriptor takes the lowest free number, and the limit bounds the
// number, not the count: descriptors open above it (as a parent may leave
// them) leave the numbers below it free. With no spare, the lowest free
// number: a descriptor left open moves it up.
inline rlim_t LimitLeavingFree(int spare) {
  for (int number = 0;; ++number) {
    if (fcntl(number, F_GETFD) == -1 && errno == EBADF && spare-- == 0) return static_cast<rlim_t>(number);
  }
}

// No descriptor can be opened while it lives (EMFILE).
class NoDescriptorLeft {
 public:
  NoDescriptorLeft() {
    getrlimit(RLIMIT_NOFILE, &m_before);
    rlimit none = m_before;
    none.rlim_cur = LimitLeavingFree(0);
    setrlimit(RLIMIT_NOFILE, &none);
  }
  ~NoDescriptorLeft() { setrlimit(RLIMIT_NOFILE, &m_before); }
  NoDescriptorLeft(const NoDescriptorLeft&) = delete;
  NoDescriptorLeft& operator=(const NoDescriptorLeft&) = delete;

 private:
  rlimit m_before{};
};

}  // namespace tavrini::test
