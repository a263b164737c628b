// The signals that end a tool, noted by a handler that does little else, the
// reading of standard input that wakes for them, and the end by the signal.
#include "tools/common/TerminationSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tavrini::tools {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

// Read by the window's other threads and written by the handler, on any thread.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> g_caught{0};
// Standard output's flags before the first signal made it non-blocking, or
// -1 when it did not.
std::atomic<int> g_outputFlags{-1};
// Both ends are set before any handler is, and never change after.
int g_pipe[2] = {-1, -1};

extern "C" void NoteSignal(int signal) {
  const int savedErrno = errno;
  int none = 0;
  if (g_caught.compare_exchange_strong(none, signal)) {
    // From now on a write of output that would wait fails at once (and one
    // already waiting is cut short by this signal): the program ends whether
    // or not its reader reads.
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) == 0)
      g_outputFlags.store(flags);
  }
  // The pipe does not block: once it is full it is readable anyway.
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
  errno = savedErrno;
}

// Registered before the objects whose release it must follow, so it runs
// after their destructors.
extern "C" void EndByTheSignalCaught() {
  // What the output still holds goes while a signal can cut that wait short;
  // exit would write it after this, when nothing could.
  std::fflush(stdout);
  const int caught = g_caught.load();
  if (caught == 0) return;
  // The output's open file may be shared (a terminal, with the shell).
  if (const int flags = g_outputFlags.load(); flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags);
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(caught, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, caught);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(caught);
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
  std::atexit(&EndByTheSignalCaught);
  struct sigaction action = {};
  action.sa_handler = &NoteSignal;
  // Another of them during the handler waits for it to return.
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
  // No SA_RESTART: a call that waits (a write to a full output) returns when
  // a signal comes, rather than going on waiting for a reader that may never
  // read; each caller of such a call deals with EINTR.
  action.sa_flags = 0;
  for (const int signal : kSignals) {
    // Ignored from the start stays ignored, here and in the processes this
    // one starts (a caught signal would be reset to its default in them).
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
  return g_caught.load();
}

int TerminationSignals::Descriptor() const {
  return g_pipe[0];
}

LineReader::LineReader(int descriptor, const TerminationSignals& signals)
    : m_descriptor(descriptor), m_signals(signals) {}

void LineReader::Take(size_t end, std::string& line) {
  m_cut = m_dropping || end - m_start > kMaxLineBytes;
  if (m_cut) {
    line.clear();
  } else {
    line.assign(m_buffer, m_start, end - m_start);
  }
  m_start = m_scanned = std::min(end + 1, m_buffer.size());
  m_dropping = false;
}

bool LineReader::Next(std::string& line) {
  for (;;) {
    if (m_signals.Caught() != 0) return false;
    if (const size_t end = m_buffer.find('\n', m_scanned); end != std::string::npos) {
      Take(end, line);
      return true;
    }
    m_scanned = m_buffer.size();
    if (m_scanned - m_start > kMaxLineBytes) {
      m_buffer.clear();
      m_start = m_scanned = 0;
      m_dropping = true;
    }
    if (m_ended) {
      if (m_start == m_buffer.size() && !m_dropping) return false;
      Take(m_buffer.size(), line);
      return true;
    }
    // What was given goes before more is read, once per read rather than once per line.
    m_buffer.erase(0, m_start);
    m_scanned -= m_start;
    m_start = 0;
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

bool LineReader::NextCommand(std::string& line, std::ostream& out) {
  while (Next(line)) {
    if (!Cut()) return true;
    out << "error\ta line longer than " << kMaxLineBytes << " bytes is left out\n" << std::flush;
  }
  return false;
}

}  // namespace tavrini::tools
