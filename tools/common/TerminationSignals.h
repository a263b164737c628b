// How the programs of tools/ end when they are asked to from outside
// (SIGTERM, SIGINT from a terminal's Ctrl+C, SIGHUP from a closed terminal,
// SIGALRM from `kill -ALRM` or `timeout -s ALRM`) or find their output closed
// (SIGPIPE: the reader went away): as at the end of their input or when their
// window closes, so that the engine is released the orderly way and what
// picks kept for files another process holds gets its last wait, or is told
// lost; and then by the signal, so that the parent sees the process ended by
// it (a shell shows 128 + its number, and a script interrupted by Ctrl+C
// stops too).
//
// The handler only notes the signal, starts the output's clock and writes a
// byte into a pipe. A write stuck on a full output (a reader that stopped
// reading) is cut short by the signal. From the signal on, every write waits
// for room at most until kOutputWait has passed: then a timer's signal cuts
// it short, and keeps cutting, every kOutputCut, each later write that would
// wait; what does not fit is dropped, so the program ends soon after its last
// wait whatever its output does, and a reader that reads meanwhile gets every
// line. Before any signal nothing is bounded: a reader slower than that gets
// every line. The output's open file is left as it is: it is shared with the
// shell on a terminal, with a pipeline's other members, and with standard
// error under 2>&1, and none of them sees a flag of it change.
//
// The timer's signal is SIGALRM; the handler tells it from any other SIGALRM
// by its origin (a timer, and which), so a SIGALRM from outside ends the
// program as the others do, and one the program was started to ignore is
// ignored (it may still cut a write short: see Output.h, which writes it again).
//
// Only the main thread takes these signals: every thread the tools start
// begins with them held back (see HeldBack), and one that takes one all the
// same (a thread of a library) passes it on to the main thread. So none comes
// between the end's look at the signal caught and the default action it
// restores, unnoticed.
//
// A program reads the note between commands, and a loop that waits (for
// standard input, or GLib's main loop) watches the pipe's read end beside
// what it waits for, so that it wakes at once.
#pragma once

#include <chrono>
#include <csignal>

namespace tavrini::tools {

class TerminationSignals {
 public:
  // How long after the first signal a write may wait for room: longer than
  // the engine's last wait (3 s) begun at the end of the command that was
  // running, so that the lines said at the end of it reach a reader that
  // reads meanwhile.
  static constexpr std::chrono::milliseconds kOutputWait{5000};
  // Past kOutputWait, how long a write that waits for room lasts at most.
  static constexpr std::chrono::milliseconds kOutputCut{50};

  // Catches SIGTERM, SIGINT, SIGHUP, SIGALRM and SIGPIPE for the rest of the
  // process: a write to a closed pipe fails (EPIPE) instead of killing the
  // process, and counts as the SIGPIPE caught. A signal the process was
  // started to ignore (nohup, a job in the background, a parent that ignores
  // SIGPIPE) stays ignored. One set for the whole process; later calls return
  // it. Called on the main thread before any other thread starts: the main
  // thread takes the signals, and its writes are bounded after one (whichever
  // thread makes the first call); the timer uses SIGALRM, and nothing else
  // may set a handler for it.
  //
  // From the first call on, a process that ends by returning from main or by
  // exit() ends, after all that exit does first (a program releases the
  // engine, with its last wait, before main returns: nothing is left for the
  // exit to run on), by the first of these signals caught, with its default
  // action; without one it exits as it would have, unless one comes after all
  // that: that one ends it with its default action. A signal that comes while
  // the program ends (during the engine's last wait) does not cut that wait
  // short; the program ends by it, as by one that came before, unless another
  // came first.
  static const TerminationSignals& Catch();

  // The first of the signals caught, or 0.
  int Caught() const;
  // Readable from the moment a signal is caught, and from then on.
  int Descriptor() const;

  // While it lives, the calling thread holds the signals back, so that a
  // thread started meanwhile begins with them held back (it inherits them):
  // the tools start each thread of theirs inside one. Nothing before Catch().
  class HeldBack {
   public:
    HeldBack();
    ~HeldBack();
    HeldBack(const HeldBack&) = delete;
    HeldBack& operator=(const HeldBack&) = delete;

   private:
    bool m_held = false;
    sigset_t m_previous;
  };

  // While it lives, the writes of the calling thread (not the main thread:
  // its writes are bounded from Catch() on) are bounded after a signal as the
  // main thread's are: a thread that writes lines of its own makes one. At
  // most a few at a time; past that, or before Catch(), its writes wait as
  // they would.
  class BoundedWrites {
   public:
    BoundedWrites();
    ~BoundedWrites();
    BoundedWrites(const BoundedWrites&) = delete;
    BoundedWrites& operator=(const BoundedWrites&) = delete;

   private:
    int m_slot = -1;
  };

 private:
  TerminationSignals();
};

}  // namespace tavrini::tools
