// Standard output written through write(2), again when a write is cut short
// for no signal of the program's, and never failing in silence.
#include "tools/common/Output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace tavrini::tools {

OutputBuffer::OutputBuffer(int descriptor, std::string program, std::string name,
                           const TerminationSignals& signals)
    : m_descriptor(descriptor), m_program(std::move(program)), m_name(std::move(name)), m_signals(&signals) {
  setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

OutputBuffer::~OutputBuffer() {
  Drain();
}

int OutputBuffer::overflow(int c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize OutputBuffer::xsputn(const char* data, std::streamsize size) {
  if (m_failed) return 0;
  const auto room = static_cast<std::streamsize>(epptr() - pptr());
  if (size <= room) {
    std::memcpy(pptr(), data, static_cast<size_t>(size));
    pbump(static_cast<int>(size));
    return size;
  }
  // Too much for the buffer: what it holds goes first, then this, whole.
  if (!Drain() || !WriteAll(data, static_cast<size_t>(size))) return 0;
  return size;
}

int OutputBuffer::sync() {
  return Drain() ? 0 : -1;
}

bool OutputBuffer::Drain() {
  const size_t size = static_cast<size_t>(pptr() - pbase());
  setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
  return WriteAll(m_buffer.data(), size);
}

bool OutputBuffer::WriteAll(const char* data, size_t size) {
  if (m_failed) return false;
  const bool caughtBefore = m_signals->Caught() != 0;
  while (size > 0) {
    const ssize_t written = write(m_descriptor, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<size_t>(written);
      // The first signal came while this waited for room: as one that cut
      // it short before a byte went, it ends what is left of it.
      if (size > 0 && !caughtBefore && m_signals->Caught() != 0) return true;
      continue;
    }
    const int error = written < 0 ? errno : EIO;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // Another holder of the open file made it non-blocking: wait for room
      // as a blocking write would, until the output's time is up.
      pollfd wait = {m_descriptor, POLLOUT, 0};
      if (poll(&wait, 1, -1) >= 0 || errno != EINTR || m_signals->Caught() == 0) continue;
      return true;
    }
    // The program ends: the signal, or the output's time after it, cut this
    // short, or the reader went away (SIGPIPE); what did not go is dropped.
    if (m_signals->Caught() != 0) return true;
    if (error == EINTR) continue;
    m_failed = true;
    std::fprintf(stderr, "%s: %s: %s\n", m_program.c_str(), m_name.c_str(), std::strerror(error));
    return false;
  }
  return true;
}

StandardOutput::StandardOutput(const std::string& program, const TerminationSignals& signals)
    : m_buffer(STDOUT_FILENO, program, "standard output", signals) {
  // What the C library's stream holds goes first.
  std::cout.flush();
  std::fflush(stdout);
  m_previous = std::cout.rdbuf(&m_buffer);
}

StandardOutput::~StandardOutput() {
  std::cout.flush();
  std::cout.rdbuf(m_previous);
}

}  // namespace tavrini::tools
