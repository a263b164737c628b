// The signals that end a tool, noted by a handler that does nothing else, and
// the reading of standard input that wakes for them.
#include "tools/common/TerminationSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace tavrini::tools {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t g_caught = 0;
// Both ends are set before any handler is, and never change after.
int g_pipe[2] = {-1, -1};

extern "C" void NoteSignal(int signal) {
  const int savedErrno = errno;
  if (g_caught == 0) g_caught = signal;
  // The pipe does not block: once it is full it is readable anyway.
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals() {
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    // Without the pipe a loop cannot be woken: the signals keep their
    // default action and end the program as they always did.
    std::fprintf(stderr, "tavrini: cannot make a pipe for the signals that end the program: %s\n",
                 std::strerror(errno));
    g_pipe[0] = g_pipe[1] = -1;
    return;
  }
  struct sigaction action = {};
  action.sa_handler = &NoteSignal;
  // Another of them during the handler waits for it to return.
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
  // A read or a wait in the middle of an operation goes on; the loop looks
  // at the note once the operation is done.
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) {
    struct sigaction found = {};
    if (sigaction(signal, nullptr, &found) == 0 && found.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

const TerminationSignals& TerminationSignals::Catch() {
  static const TerminationSignals signals;
  return signals;
}

int TerminationSignals::Caught() const {
  return g_caught;
}

int TerminationSignals::Descriptor() const {
  return g_pipe[0];
}

int TerminationSignals::ExitStatus(int status) const {
  const int caught = Caught();
  return caught == 0 ? status : 128 + caught;
}

LineReader::LineReader(int descriptor, const TerminationSignals& signals)
    : m_descriptor(descriptor), m_signals(signals) {}

bool LineReader::Next(std::string& line) {
  for (;;) {
    if (m_signals.Caught() != 0) return false;
    if (const size_t end = m_buffer.find('\n'); end != std::string::npos) {
      line.assign(m_buffer, 0, end);
      m_buffer.erase(0, end + 1);
      return true;
    }
    if (m_ended) {
      if (m_buffer.empty()) return false;
      line = std::move(m_buffer);
      m_buffer.clear();
      return true;
    }
    pollfd waits[2] = {{m_descriptor, POLLIN, 0}, {m_signals.Descriptor(), POLLIN, 0}};
    const nfds_t count = m_signals.Descriptor() >= 0 ? 2 : 1;
    if (poll(waits, count, -1) < 0) {
      if (errno == EINTR) continue;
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

}  // namespace tavrini::tools
