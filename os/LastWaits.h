// The last waits of a process that ends: what it kept for a lock held
// elsewhere gets one whole wait more, whatever gave up on that lock before.
#pragma once

#include "os/ThreadScope.h"

namespace tavrini::os {

// While it lives, every wait of the calling thread that HeldElsewhere starts
// lasts until the thread's WaitBudget ends (when there is one), even where a
// whole wait ran out before: what a process that ends kept for a lock gets
// that last wait.
class LastWaits : public ThreadScope<LastWaits> {
 public:
  // True while an object lives on the calling thread.
  static bool Active() { return Innermost() != nullptr; }
};

}  // namespace tavrini::os
