// A tool's standard output, written the way the ending by a signal needs
// (see TerminationSignals): std::cout over it answers through write(2)
// itself, not through the C library's stream, whose error on one interrupted
// write drops what it held and leaves std::cout bad, every later answer lost.
//
// A write cut short while no signal was caught (a signal the program was
// started to ignore, or any other whose handler returns) is written again.
// Once a signal was caught, one cut short is the bound on the output after
// it: what did not go is dropped, and the program ends soon. A write that
// fails otherwise (a disk that is full, an output closed while SIGPIPE is
// ignored) is said once on standard error, naming the output and the reason,
// and the output fails: the program stops taking commands whose answers
// nobody would see, and ends as at the end of its input, with status 1.
#pragma once

#include <array>
#include <ostream>
#include <streambuf>
#include <string>

#include "tools/common/TerminationSignals.h"

namespace tavrini::tools {

class OutputBuffer : public std::streambuf {
 public:
  // Writes to `descriptor`; `program` and `name` make the failure's line
  // ("tavrini-engine: standard output: No space left on device").
  OutputBuffer(int descriptor, std::string program, std::string name, const TerminationSignals& signals);
  ~OutputBuffer() override;

  // A write failed for a reason other than the end by a signal.
  bool Failed() const { return m_failed; }

 protected:
  int overflow(int c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  // Writes what the buffer holds; false once the output failed.
  bool Drain();
  bool WriteAll(const char* data, size_t size);

  int m_descriptor;
  std::string m_program;
  std::string m_name;
  const TerminationSignals* m_signals;
  std::array<char, 8192> m_buffer;
  bool m_failed = false;
};

// std::cout over an OutputBuffer of standard output while it lives.
class StandardOutput {
 public:
  StandardOutput(const std::string& program, const TerminationSignals& signals);
  ~StandardOutput();
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  bool Failed() const { return m_buffer.Failed(); }

 private:
  OutputBuffer m_buffer;
  std::streambuf* m_previous;
};

}  // namespace tavrini::tools
