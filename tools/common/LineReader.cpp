// Lines of standard input, read in chunks, with a bound on what one line holds.
#include "tools/common/LineReader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tavrini::tools {

LineReader::LineReader(int descriptor, const TerminationSignals& signals)
    : m_descriptor(descriptor), m_signals(&signals) {}

LineReader::LineReader(int descriptor) : m_descriptor(descriptor), m_signals(nullptr) {}

void LineReader::Take(size_t end, std::string& line) {
  m_cut = m_dropping || end - m_start > kMaxLineBytes;
  if (m_cut) {
    line.clear();
  } else {
    line.assign(m_buffer, m_start, end - m_start);
  }
  // Clamps so that a last line taken at the end of the input, where `end` equals the buffer's
  // size, leaves both positions at the size rather than one past it.
  m_start = m_scanned = std::min(end + 1, m_buffer.size());
  m_dropping = false;
}

bool LineReader::Next(std::string& line) {
  const int wake = m_signals != nullptr ? m_signals->Descriptor() : -1;
  for (;;) {
    if (m_signals != nullptr && m_signals->Caught() != 0) return false;
    if (const size_t end = m_buffer.find('\n', m_scanned); end != std::string::npos) {
      Take(end, line);
      return true;
    }
    m_scanned = m_buffer.size();
    // The unended line already passed the bound: what was read of it is thrown away, and
    // m_dropping makes its end come out as a cut line.
    if (m_scanned - m_start > kMaxLineBytes) {
      m_buffer.clear();
      m_start = m_scanned = 0;
      m_dropping = true;
    }
    if (m_ended) {
      // At the end, a leftover tail without a line end is still given, and so is the end of a line
      // that was being dropped, as a cut line.
      if (m_start == m_buffer.size() && !m_dropping) return false;
      Take(m_buffer.size(), line);
      return true;
    }
    // What was given goes before more is read, once per read rather than once per line.
    m_buffer.erase(0, m_start);
    m_scanned -= m_start;
    m_start = 0;
    pollfd waits[2] = {{m_descriptor, POLLIN, 0}, {wake, POLLIN, 0}};
    if (poll(waits, wake >= 0 ? 2 : 1, -1) < 0) {
      // Interrupted: the loop's top sees a caught signal first and returns false.
      if (errno == EINTR) continue;
      // Any other poll failure counts as the end of the input.
      m_ended = true;
      continue;
    }
    if (waits[0].revents == 0) continue;  // the signals' pipe: noted above
    char chunk[65536];
    const ssize_t got = read(m_descriptor, chunk, sizeof chunk);
    if (got > 0) {
      m_buffer.append(chunk, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      m_ended = true;
    }
  }
}

bool LineReader::NextCommand(std::string& line, std::ostream& out) {
  while (Next(line)) {
    if (!Cut()) return true;
    out << "error\ta line longer than " << kMaxLineBytes << " bytes is left out\n" << std::flush;
  }
  return false;
}

}  // namespace tavrini::tools
