// flock with a deadline. flock itself either waits for ever or not at all;
// here the wait is a series of non-blocking tries whose pauses start at
// 50 µs and grow to 1 ms, so that a waiter goes on within a millisecond of
// the lock coming free, and gives up at its deadline.
#include "os/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace tavrini::os {

namespace {

constexpr auto kFirstPause = std::chrono::microseconds(50);
constexpr auto kLongestPause = std::chrono::microseconds(1000);

}  // namespace

FileLock::~FileLock() {
  Release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)),
      m_ownsDescriptor(std::exchange(other.m_ownsDescriptor, false)),
      m_result(std::exchange(other.m_result, Result::Failed)),
      m_problem(std::exchange(other.m_problem, "not locked")),
      m_error(std::exchange(other.m_error, 0)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    m_descriptor = std::exchange(other.m_descriptor, -1);
    m_ownsDescriptor = std::exchange(other.m_ownsDescriptor, false);
    m_result = std::exchange(other.m_result, Result::Failed);
    m_problem = std::exchange(other.m_problem, "not locked");
    m_error = std::exchange(other.m_error, 0);
  }
  return *this;
}

FileLock FileLock::OnFolder(const std::string& folder, LockMode mode, Clock::time_point deadline) {
  FileLock lock;
  lock.m_descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock.m_descriptor < 0) {
    lock.m_error = errno;
    lock.m_problem = std::strerror(lock.m_error);
    return lock;
  }
  lock.m_ownsDescriptor = true;
  lock.Lock(mode, deadline);
  return lock;
}

FileLock FileLock::OnDescriptor(int descriptor, LockMode mode, Clock::time_point deadline) {
  FileLock lock;
  if (descriptor < 0) {
    lock.m_error = EBADF;
    lock.m_problem = std::strerror(EBADF);
    return lock;
  }
  lock.m_descriptor = descriptor;
  lock.Lock(mode, deadline);
  return lock;
}

void FileLock::Lock(LockMode mode, Clock::time_point deadline) {
  deadline = WaitBudget::Cap(deadline);
  const int operation = (mode == LockMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  auto pause = std::chrono::duration_cast<Clock::duration>(kFirstPause);
  while (flock(m_descriptor, operation) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      m_result = Result::Failed;
      m_error = errno;
      m_problem = std::strerror(m_error);
      return;
    }
    const auto now = Clock::now();
    if (now >= deadline) {
      m_result = Result::Busy;
      m_problem = "another process holds it";
      return;
    }
    std::this_thread::sleep_for(std::min(pause, deadline - now));
    pause = std::min<Clock::duration>(pause * 2, kLongestPause);
  }
  m_result = Result::Held;
  m_problem.clear();
  m_error = 0;
}

void FileLock::Release() {
  if (m_descriptor >= 0) {
    if (m_ownsDescriptor) {
      close(m_descriptor);  // lets the lock go with it
    } else if (m_result == Result::Held) {
      flock(m_descriptor, LOCK_UN);
    }
  }
  m_descriptor = -1;
  m_ownsDescriptor = false;
  if (m_result == Result::Held) {
    m_result = Result::Failed;
    m_problem = "not locked";
  }
}

}  // namespace tavrini::os
