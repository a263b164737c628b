// How the programs of tools/ end when they are asked to from outside
// (SIGTERM, SIGINT from a terminal's Ctrl+C, SIGHUP from a closed terminal):
// as at the end of their input or when their window closes, so that the
// engine is released the orderly way and what picks kept for files another
// process holds gets its last wait, or is told lost.
//
// The handler only notes the signal and writes a byte into a pipe. A program
// reads the note between commands, and a loop that waits (for standard input,
// or GLib's main loop) watches the pipe's read end beside what it waits for,
// so that it wakes at once. The program then ends with 128 + the signal's
// number, as a shell reports a process that the signal ended.
#pragma once

#include <string>

namespace tavrini::tools {

class TerminationSignals {
 public:
  // Catches SIGTERM, SIGINT and SIGHUP for the rest of the process: a signal
  // that comes while the program ends (the engine's last wait) is noted and
  // changes nothing. One set for the whole process; later calls return it. A
  // signal the process was started to ignore (nohup) stays ignored.
  static const TerminationSignals& Catch();

  // The first of the signals caught, or 0.
  int Caught() const;
  // Readable from the moment a signal is caught, and from then on.
  int Descriptor() const;
  // `status`, or 128 + the caught signal's number once one was caught.
  int ExitStatus(int status) const;

 private:
  TerminationSignals();
};

// The lines of a descriptor (standard input), read without being stuck in a
// read when a signal comes: each read waits on the descriptor and on the
// signals' pipe together.
class LineReader {
 public:
  LineReader(int descriptor, const TerminationSignals& signals);

  // The next line, without its end; a last line without an end counts. False
  // at the end of the input, on a read error, and once a signal was caught
  // (what was read after it is left).
  bool Next(std::string& line);

 private:
  int m_descriptor;
  const TerminationSignals& m_signals;
  std::string m_buffer;
  bool m_ended = false;
};

}  // namespace tavrini::tools
