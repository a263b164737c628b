// What picks could not write, kept in the order of the picks and written by
// the first pick that can write again, before its own writes: a write that
// another process's lock held back (the user database, the install lock, a
// dictionary file), and one that failed for a reason that may pass (a full
// disk, a folder that may not be written now, no descriptor or memory
// left). Meanwhile no pick waits for a held lock more than once: its give-up
// (tavrini::os::HeldElsewhere) lets a pick try it once. This is the layer
// that keeps, so it is the one that says so; a process that ends while it
// still cannot write loses only what it kept, and says so.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>

class CKeptWrites {
 public:
  // At most this many writes are kept; past it the oldest go, told once when
  // they start to go and counted when what is kept is written or lost.
  static constexpr size_t kMaxKept = 1000;

  enum class Number { Singular, Plural };

  // `what` names what the writes go to in the lines it prints ("the user
  // database", "the dictionaries"), with the grammatical number it takes;
  // `done` says what becomes of a kept pick once it is written ("written",
  // "counted in the dictionaries").
  CKeptWrites(std::string what, std::string done, Number number = Number::Singular);

  // Writes what is kept, then `write`, unless something kept could not be
  // written yet: then `write` is kept behind it without being tried. What
  // `write` noted in its tavrini::os::WriteOutcomes decides: it was written
  // only when a write of it was noted written and none failed; it is kept
  // when nothing of it was written and it was held back or failed for a
  // reason that may pass (memory that ran out, std::bad_alloc, among them);
  // one that failed for a lasting reason, or that threw otherwise, is lost
  // with one line; one that noted nothing tried no write (it
  // had nothing to write) and is neither kept nor said.
  void Run(std::function<void()> write);
  // Writes what is kept, in order, until one cannot be written again; true
  // when nothing is left.
  bool WriteKept();
  size_t Size() const { return m_kept.size(); }
  // Forgets what is kept (the engine is released), saying in one line how
  // many picks' writes are lost and why.
  void Forget();

 private:
  enum class Fate { Written, NothingToWrite, Kept, Lost };
  // Runs `write` and says what there is to say of it, but that it is kept:
  // TellKept says that once it is.
  Fate Attempt(const std::function<void()>& write);
  void TellKept() noexcept;
  // Keeps `write` behind the others, or throws std::bad_alloc having kept
  // nothing and dropped nothing.
  void Keep(std::function<void()> write);
  // Says how many picks were dropped since it was last said.
  void TellDropped() noexcept;
  const std::string& LastReason() const { return m_bLastShort ? m_shortReason : m_lastReason; }
  // Prints "tavrini: `line`". A line of a pick that is lost is said for each
  // pick, so that the lines account for every one; the reasons for keeping
  // are said once (m_toldReasons).
  void Say(const std::string& line);

  std::string m_what;
  std::string m_done;
  Number m_number;
  std::deque<std::function<void()>> m_kept;
  // How many of the oldest were dropped since the last time nothing was kept.
  size_t m_dropped = 0;
  // The reasons for keeping said since a write last went in; memory that ran
  // out apart, as it is said without a string made for it.
  std::set<std::string> m_toldReasons;
  bool m_bToldShort = false;
  // Why the last write that was kept could not be written: another process
  // held the file, memory ran out, or the line that said why it failed.
  bool m_bLastHeld = false;
  bool m_bLastShort = false;
  std::string m_lastReason;
  // The line for memory that ran out, made while there is memory.
  std::string m_shortReason;
  // The last Attempt kept its write for a reason not yet said.
  bool m_bTellKept = false;
};

class CCandNode;

// What picks write to, each kept apart: a held user database does not hold
// back the dictionaries' counts, nor the other way round.
struct CPickWrites {
  CKeptWrites database{"the user database", "written"};
  CKeptWrites dictionaries{"the dictionaries", "counted in the dictionaries", CKeptWrites::Number::Plural};

  // The queue the writes of a pick of `candidate` go to: a pick writes
  // either to a dictionary's counts or to the user database (as does the
  // pick of a word no list showed, null).
  CKeptWrites& For(const CCandNode* candidate);
  // WriteKept of both; true when nothing is left.
  bool WriteKept();
  void Forget();
};

// A copy of a picked candidate for a write made later: its record in a
// mapping stays with the serial of that mapping, so that a count raised after
// the dictionaries were installed anew finds its entry in the installed files.
std::shared_ptr<CCandNode> KeptCandidate(const CCandNode& candidate);
