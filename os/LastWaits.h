// The last waits of a process that ends: what it kept for a lock held
// elsewhere gets one whole wait more, whatever gave up on that lock before.
#pragma once

namespace tavrini::os {

// While it lives, every wait of the calling thread that HeldElsewhere starts
// lasts until the thread's WaitBudget ends (when there is one), even where a
// whole wait ran out before: what a process that ends kept for a lock gets
// that last wait.
class LastWaits {
 public:
  LastWaits();
  ~LastWaits();
  LastWaits(const LastWaits&) = delete;
  LastWaits& operator=(const LastWaits&) = delete;

  // True while an object lives on the calling thread.
  static bool Active();

 private:
  bool m_outermost = false;
};

}  // namespace tavrini::os
