// What the writes of one operation met, for the caller that keeps what could
// not be written and writes it later (the engine's picks): the layers that
// write (the user database, the locks of the dictionaries) note here what
// became of each write and hand their line about a failure to the keeper,
// which says it with what it does about it.
#pragma once

#include <string>

#include "os/ThreadScope.h"

namespace tavrini::os {

// Counted on the calling thread while the object lives: a write that another
// process's lock held back, one that failed for a reason that may pass (both
// may be written later), one that failed for a lasting reason (lost), and one
// that was written. Each layer that writes notes one of them for every write
// it tries; an object that counted none saw nothing tried. Outside every
// object nothing is counted. Objects nest; each counts what happened while it
// was the innermost.
class WriteOutcomes : public ThreadScope<WriteOutcomes> {
 public:
  static void NoteHeldBack();
  static void NoteFailed();
  static void NoteLost();
  static void NoteWritten();
  // True while an object counts the thread's writes.
  static bool Counting();
  // One line (without the "tavrini: " that every line begins with) about a
  // write that failed, naming the file and the reason: kept for the object
  // that counts, which says it; said at once (see HeldLines) when none
  // counts. An object keeps the first line it is given.
  static void Tell(const std::string& line);

  bool HeldBack() const { return m_heldBack; }
  bool Failed() const { return m_failed; }
  bool Lost() const { return m_lost; }
  bool Written() const { return m_written; }
  // What kept this object's writes from going in (held back, failed, lost,
  // and the line), noted in the object that counts around it, as if it had
  // happened there; the line is printed when none counts. What was written
  // is not handed on: it was not the outer operation's write.
  void HandOnFailures() const;
  // The line told while the object counted; empty when none was.
  const std::string& Line() const { return m_line; }

 private:
  // Tell, to `counting` (null: none counts).
  static void TellTo(WriteOutcomes* counting, const std::string& line);

  bool m_heldBack = false;
  bool m_failed = false;
  bool m_lost = false;
  bool m_written = false;
  std::string m_line;
};

}  // namespace tavrini::os
