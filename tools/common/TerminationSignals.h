// How the programs of tools/ end when they are asked to from outside
// (SIGTERM, SIGINT from a terminal's Ctrl+C, SIGHUP from a closed terminal)
// or find their output closed (SIGPIPE: the reader went away): as at the end
// of their input or when their window closes, so that the engine is released
// the orderly way and what picks kept for files another process holds gets
// its last wait, or is told lost; and then by the signal, so that the parent
// sees the process ended by it (a shell shows 128 + its number, and a script
// interrupted by Ctrl+C stops too).
//
// The handler only notes the signal, makes standard output non-blocking and
// writes a byte into a pipe. A write stuck on a full output (a reader that
// stopped reading) is cut short by the signal, and no later write of output
// waits: what does not fit is dropped, so the program ends within its last
// wait whatever its output does. A program reads the note between commands,
// and a loop that waits (for standard input, or GLib's main loop) watches the
// pipe's read end beside what it waits for, so that it wakes at once.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace tavrini::tools {

class TerminationSignals {
 public:
  // Catches SIGTERM, SIGINT, SIGHUP and SIGPIPE for the rest of the process:
  // a write to a closed pipe fails (EPIPE) instead of killing the process,
  // and counts as the SIGPIPE caught. A signal the process was started to
  // ignore (nohup, a job in the background, a parent that ignores SIGPIPE)
  // stays ignored. One set for the whole process; later calls return it.
  //
  // From the first call on, a process that ends by returning from main or by
  // exit() ends, after all that exit does first (the static objects go, and
  // with them an engine that lived to the end, with its last wait), by the
  // first of these signals caught, with its default action; without one it
  // exits as it would have. A signal that comes while the program ends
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

// The lines of a descriptor (standard input), read without being stuck in a
// read when a signal comes: each read waits on the descriptor and on the
// signals' pipe together.
class LineReader {
 public:
  LineReader(int descriptor, const TerminationSignals& signals);

  // A line may be this long at most; a longer one is read past, not kept,
  // so that no input (a file with no line ends) takes the memory it is long.
  static constexpr size_t kMaxLineBytes = size_t{4} << 20;

  // The next line, without its end; a last line without an end counts. False
  // at the end of the input, on a read error, and once a signal was caught
  // (what was read after it is left). A line longer than kMaxLineBytes is
  // given empty, with Cut() true.
  bool Next(std::string& line);
  // Next, for a program that answers commands on `out`: a line too long is
  // answered as a command that failed ("error", a tab and why) and the next
  // line is read.
  bool NextCommand(std::string& line, std::ostream& out);
  // The line Next gave last was too long.
  bool Cut() const { return m_cut; }

 private:
  // Gives the line that ends at `end` (an index into m_buffer) and drops it.
  void Take(size_t end, std::string& line);

  int m_descriptor;
  const TerminationSignals& m_signals;
  // What was read and not given yet starts at m_start; no line end lies
  // before m_scanned.
  std::string m_buffer;
  size_t m_start = 0;
  size_t m_scanned = 0;
  // What was read of the line being read was too long and dropped.
  bool m_dropping = false;
  bool m_cut = false;
  bool m_ended = false;
};

}  // namespace tavrini::tools
