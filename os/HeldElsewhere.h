// Waits for a lock that other processes share with this one, where another
// process may keep it for long (a shell holding a transaction, an installer
// stopped in a terminal), and the writes that such a lock held back.
#pragma once

#include "os/FileLock.h"
#include "os/WaitBudget.h"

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
// It also tells its caller when to say so: once, at the first wait that ran
// out or failed since a write last had the lock.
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
  // had: the first wait since the lock was last had that ran out or failed.
  bool End(Outcome outcome);

  // A lock taken by `take(deadline)` (a FileLock or a type with its
  // GetResult) for a write, waiting at most `wait`: Begin and End around it,
  // `say(lock)` when End tells to, and a lock that another process held
  // noted in the thread's WriteOutcomes.
  template <typename Lock, typename Take, typename Say>
  Lock TakeForWrite(Clock::duration wait, Take take, Say say);

 private:
  bool m_gaveUp = false;
  bool m_whole = false;
  bool m_told = false;
};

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

 private:
  bool m_outermost = false;
};

// What the writes of one operation met, counted on the calling thread while
// the object lives: one that another process's lock held back (it may be
// written later), and one that was written. Outside every object nothing is
// counted. Objects nest; each counts what happened while it was the
// innermost.
class WriteOutcomes {
 public:
  WriteOutcomes();
  ~WriteOutcomes();
  WriteOutcomes(const WriteOutcomes&) = delete;
  WriteOutcomes& operator=(const WriteOutcomes&) = delete;

  static void NoteHeldBack();
  static void NoteWritten();
  // True while an object counts the thread's writes.
  static bool Counting();

  bool HeldBack() const { return m_heldBack; }
  bool Written() const { return m_written; }

 private:
  WriteOutcomes* m_outer = nullptr;
  bool m_heldBack = false;
  bool m_written = false;
};

template <typename Lock, typename Take, typename Say>
Lock HeldElsewhere::TakeForWrite(Clock::duration wait, Take take, Say say) {
  Lock lock = take(Begin(Clock::now() + wait));
  const FileLock::Result result = lock.GetResult();
  const Outcome outcome = result == FileLock::Result::Held   ? Outcome::Had
                          : result == FileLock::Result::Busy ? Outcome::RanOut
                                                             : Outcome::Failed;
  if (End(outcome)) say(static_cast<const Lock&>(lock));
  if (outcome == Outcome::RanOut) WriteOutcomes::NoteHeldBack();
  return lock;
}

}  // namespace tavrini::os
