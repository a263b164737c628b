// The give-up of a wait for a lock that other processes share with this
// one, where another process may keep it for long (a shell holding a
// transaction, an installer stopped in a terminal).
#pragma once

#include "os/FileLock.h"
#include "os/LastWaits.h"
#include "os/WaitBudget.h"
#include "os/ErrorsThatPass.h"
#include "os/WriteOutcomes.h"

namespace tavrini::os {

// What became of the waits for one lock (one kind of lock: the user
// database, the install lock, the dictionary files). A lock that another
// process kept past a whole wait is likely to be kept on: the waits after it
// try the lock once instead of spending their budget again, so that only the
// first keystroke or pick is held back, until a write has the lock again. A
// read may be had beside a writer, so only a write's lock ends the give-up.
// A wait cut short by the operation's budget when most of that was spent
// already (on another lock) or a lock that cannot be taken at all says
// nothing of how long it is kept.
// It also tells its caller when to say so: at the first wait that ran out or
// failed since a write last had the lock, and once more for the other of the
// two (a lock that cannot be taken, out of descriptors, after one that
// another process held).
class HeldElsewhere {
 public:
  enum class Outcome {
    Had,     // a write had the lock
    RanOut,  // another process held it until the deadline
    Failed,  // it cannot be locked at all
  };

  // Starts a wait that may last until `deadline`: the deadline it waits
  // until, cut to the thread's WaitBudget, and now while the last whole wait
  // ran out.
  Clock::time_point Begin(Clock::time_point deadline);
  // Ends the wait begun last. True when the caller says why the lock is not
  // had: the first wait since the lock was last had that ran out, and the
  // first that failed.
  bool End(Outcome outcome);

  // A lock taken by `take(deadline)` (a FileLock or a type with its
  // GetResult) for a write, waiting at most `wait`: Begin and End around it,
  // `say(lock)` when End tells to, and a lock not had noted in the thread's
  // WriteOutcomes: held back when another process held it, failed when it
  // could not be taken for a reason that may pass (no descriptor left), lost
  // when the reason lasts.
  template <typename Lock, typename Take, typename Say>
  Lock TakeForWrite(Clock::duration wait, Take take, Say say);

 private:
  bool m_gaveUp = false;
  bool m_whole = false;
  // Told since the lock was had: a wait that ran out, one that failed.
  bool m_toldRanOut = false;
  bool m_toldFailed = false;
};

// A lock that cannot be taken at all: worth trying again later unless the
// system's reason lasts (a lock that gives no reason is taken to pass).
template <typename Lock>
bool FailureMayPass(const Lock& lock) {
  if constexpr (requires { lock.Error(); }) {
    return ErrorMayPass(lock.Error());
  } else {
    return true;
  }
}

template <typename Lock, typename Take, typename Say>
Lock HeldElsewhere::TakeForWrite(Clock::duration wait, Take take, Say say) {
  Lock lock = take(Begin(Clock::now() + wait));
  const FileLock::Result result = lock.GetResult();
  const Outcome outcome = result == FileLock::Result::Held   ? Outcome::Had
                          : result == FileLock::Result::Busy ? Outcome::RanOut
                                                             : Outcome::Failed;
  if (End(outcome)) say(static_cast<const Lock&>(lock));
  if (outcome == Outcome::RanOut) WriteOutcomes::NoteHeldBack();
  if (outcome == Outcome::Failed) {
    if (FailureMayPass(lock)) {
      WriteOutcomes::NoteFailed();
    } else {
      WriteOutcomes::NoteLost();
    }
  }
  return lock;
}

}  // namespace tavrini::os
