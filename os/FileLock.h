// Advisory locks (flock) shared between processes on one home, with a
// deadline, and a result that says whether the lock is held: a caller that
// does not hold it knows so, whatever stood in the way.
#pragma once

#include <string>

#include "os/WaitBudget.h"

namespace tavrini::os {

enum class LockMode {
  Shared,     // many holders at once, none while an exclusive one holds it
  Exclusive,  // one holder, none besides
};

class FileLock {
 public:
  enum class Result {
    Held,    // this object holds the lock
    Busy,    // another process held it until the deadline
    Failed,  // it cannot be locked at all; Problem() gives the system's reason
  };

  // Holds nothing (Failed, "not locked").
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Locks the folder `folder` itself (a link to a folder leads to it), never
  // a file in it: a folder is not replaced by whoever stores files there,
  // so two processes can never each hold the lock of one folder. Waits for
  // other holders until `deadline`, or the thread's WaitBudget when sooner.
  static FileLock OnFolder(const std::string& folder, LockMode mode, Clock::time_point deadline);
  // Locks the file open at `descriptor`, which stays the caller's; the lock
  // is let go with this object.
  static FileLock OnDescriptor(int descriptor, LockMode mode, Clock::time_point deadline);

  Result GetResult() const { return m_result; }
  bool Held() const { return m_result == Result::Held; }
  // Why the lock is not held: "another process holds it", or the reason the
  // system gave.
  const std::string& Problem() const { return m_problem; }
  // The system's error when it cannot be locked at all (Failed), else 0.
  int Error() const { return m_error; }
  // Lets the lock go before the object does.
  void Release();

 private:
  // Takes the lock on m_descriptor, waiting until `deadline`.
  void Lock(LockMode mode, Clock::time_point deadline);

  int m_descriptor = -1;
  bool m_ownsDescriptor = false;
  Result m_result = Result::Failed;
  std::string m_problem = "not locked";
  int m_error = 0;
};

}  // namespace tavrini::os
