// The lines of a descriptor (standard input), read without being stuck in a
// read when a signal that ends the program comes: each read waits on the
// descriptor and on the signals' pipe together.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "tools/common/TerminationSignals.h"

namespace tavrini::tools {

class LineReader {
 public:
  // Reads until a signal is caught (see TerminationSignals) or the input ends.
  LineReader(int descriptor, const TerminationSignals& signals);
  // Reads until the input ends, whatever signal comes.
  explicit LineReader(int descriptor);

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
  const TerminationSignals* m_signals;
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
