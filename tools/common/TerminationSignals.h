// How the programs of tools/ end when they are asked to from outside
// (SIGTERM, SIGINT from a terminal's Ctrl+C, SIGHUP from a closed terminal)
// or find their output closed (SIGPIPE: the reader went away): as at the end
// of their input or when their window closes, so that the engine is released
// the orderly way and what picks kept for files another process holds gets
// its last wait, or is told lost; and then by the signal, so that the parent
// sees the process ended by it (a shell shows 128 + its number, and a script
// interrupted by Ctrl+C stops too).
//
// The handler only notes the signal, starts the output's clock and writes a
// byte into a pipe. A write stuck on a full output (a reader that stopped
// reading) is cut short by the signal. From the signal on, every write waits
// for room at most until kOutputWait has passed: then a timer's signal cuts
// it short, and keeps cutting, every kOutputCut, each later write that would
// wait; what does not fit is dropped, so the program ends soon after its last
// wait whatever its output does, and a reader that reads meanwhile gets every
// line. The output's open file is left as it is: it is shared with the shell
// on a terminal, with a pipeline's other members, and with standard error
// under 2>&1, and none of them sees a flag of it change.
//
// A program reads the note between commands, and a loop that waits (for
// standard input, or GLib's main loop) watches the pipe's read end beside
// what it waits for, so that it wakes at once.
#pragma once

#include <chrono>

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

  // Catches SIGTERM, SIGINT, SIGHUP and SIGPIPE for the rest of the process:
  // a write to a closed pipe fails (EPIPE) instead of killing the process,
  // and counts as the SIGPIPE caught. A signal the process was started to
  // ignore (nohup, a job in the background, a parent that ignores SIGPIPE)
  // stays ignored. One set for the whole process; later calls return it.
  // The writes bounded after a signal are those of the thread that makes the
  // first call (the main thread, which writes the output and releases the
  // engine); that thread gets SIGALRM for the bound, and nothing else may use it.
  //
  // From the first call on, a process that ends by returning from main or by
  // exit() ends, after all that exit does first (a program releases the
  // engine, with its last wait, before main returns: nothing is left for the
  // exit to run on), by the first of these signals caught, with its default action; without one it
  // exits as it would have, unless one comes after all that: that one ends it
  // with its default action. A signal that comes while the program ends
  // (during the engine's last wait) does not cut that wait short; the
  // program ends by it, as by one that came before, unless another came
  // first.
  static const TerminationSignals& Catch();

  // The first of the signals caught, or 0.
  int Caught() const;
  // Readable from the moment a signal is caught, and from then on.
  int Descriptor() const;

 private:
  TerminationSignals();
};

}  // namespace tavrini::tools
