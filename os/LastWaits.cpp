// The calling thread's mark that its waits are the last ones.
#include "os/LastWaits.h"

namespace tavrini::os {

namespace {
thread_local bool t_lastWaits = false;
}  // namespace

LastWaits::LastWaits() : m_outermost(!t_lastWaits) {
  t_lastWaits = true;
}

LastWaits::~LastWaits() {
  if (m_outermost) t_lastWaits = false;
}

bool LastWaits::Active() {
  return t_lastWaits;
}

}  // namespace tavrini::os
