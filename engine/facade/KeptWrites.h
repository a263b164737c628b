// What picks could not write while another process held the file it goes
// to (the user database, the install lock, a dictionary file), kept in the
// order of the picks and written by the first pick that has the lock again,
// before its own writes. Meanwhile no pick waits for it: the lock's give-up
// (tavrini::os::HeldElsewhere) lets a pick try it once. A process that ends
// while another holds the file loses only what it kept, and says so.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class CKeptWrites {
 public:
  // At most this many writes are kept; past it the oldest go.
  static constexpr size_t kMaxKept = 1000;

  // `what` names what the writes go to in the lines it prints ("the user
  // database", "the dictionaries").
  explicit CKeptWrites(std::string what) : m_what(std::move(what)) {}

  // Writes what is kept, then `write`, unless another process's lock held
  // something kept back: then `write` is kept behind it without being
  // tried. A write that another process's lock held back with nothing of
  // it written (tavrini::os::WriteOutcomes) is kept; one that failed
  // otherwise was told by the layer that failed.
  void Run(std::function<void()> write);
  // Writes what is kept, in order, until one is held back again; true when
  // nothing is left.
  bool WriteKept();
  size_t Size() const { return m_kept.size(); }
  // Forgets what is kept (the engine is released), saying in one line how
  // many picks' writes are lost.
  void Forget();

 private:
  // Runs `write`; true when another process's lock held it back whole.
  static bool HeldBack(const std::function<void()>& write);
  void Keep(std::function<void()> write);

  std::string m_what;
  std::deque<std::function<void()>> m_kept;
  // The oldest were dropped since the last time nothing was kept.
  bool m_bToldDropped = false;
};

class CCandNode;

// What picks write to, each kept apart: a held user database does not hold
// back the dictionaries' counts, nor the other way round.
struct CPickWrites {
  CKeptWrites database{"the user database"};
  CKeptWrites dictionaries{"the dictionaries"};

  // WriteKept of both; true when nothing is left.
  bool WriteKept();
  void Forget();
};

// A copy of a picked candidate for a write made later: its record in a
// mapping stays with the serial of that mapping, so that a count raised after
// the dictionaries were installed anew finds its entry in the installed files.
std::shared_ptr<CCandNode> KeptCandidate(const CCandNode& candidate);
