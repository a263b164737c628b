// The signals that end a tool, noted by a handler that does little else, the
// bound on the writes after them, and the end by the signal.
#include "tools/common/TerminationSignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tavrini::tools {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};
// The timer's signal, which only interrupts the write it comes in.
constexpr int kCutSignal = SIGALRM;

// Read by the window's other threads and written by the handler, on any thread.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> g_caught{0};
// Both ends are set before any handler is, and never change after.
int g_pipe[2] = {-1, -1};
// Made before any handler is set; armed by the first signal.
timer_t g_timer;
bool g_timerMade = false;
// The signals this process catches (not those it was started to ignore).
sigset_t g_handled;

timespec TimeOf(std::chrono::milliseconds span) {
  return {static_cast<time_t>(span.count() / 1000), static_cast<long>(span.count() % 1000) * 1000000L};
}

extern "C" void NoteSignal(int signal) {
  const int savedErrno = errno;
  int none = 0;
  if (g_caught.compare_exchange_strong(none, signal) && g_timerMade) {
    // From now on a write of output waits for room until the output's time
    // is up, and is cut short after that (one waiting now is cut short by
    // this signal).
    itimerspec bound = {};
    bound.it_value = TimeOf(TerminationSignals::kOutputWait);
    bound.it_interval = TimeOf(TerminationSignals::kOutputCut);
    timer_settime(g_timer, 0, &bound, nullptr);
  }
  // The pipe does not block: once it is full it is readable anyway.
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
  errno = savedErrno;
}

// Its coming cuts short the call it interrupts; nothing else.
extern "C" void CutWrite(int) {}

// Registered before the objects whose release it must follow, so it runs
// after their destructors.
extern "C" void EndByTheSignalCaught() {
  // What the output still holds goes while a signal can cut that wait short;
  // exit would write it after this, when nothing could.
  std::fflush(stdout);
  // Held back while the first signal is read, so that none comes between.
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &g_handled, &previous);
  const int caught = g_caught.load();
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  if (caught == 0) {
    // Nothing is left to end well: a signal from now on does what it does
    // to a process that does not catch it.
    for (const int signal : kSignals) {
      if (sigismember(&g_handled, signal) == 1) sigaction(signal, &action, nullptr);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return;
  }
  sigaction(caught, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, caught);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(caught);
}

// The timer that bounds the writes of the calling thread after a signal;
// false without one (the writes then wait as they would).
bool MakeTimer() {
  struct sigaction cut = {};
  cut.sa_handler = &CutWrite;
  sigemptyset(&cut.sa_mask);
  // No SA_RESTART: the write it interrupts returns.
  cut.sa_flags = 0;
  if (sigaction(kCutSignal, &cut, nullptr) != 0) return false;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, kCutSignal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  sigevent event = {};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = kCutSignal;
  // Linux's own field: the thread that gets the timer's signal.
  event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
  return timer_create(CLOCK_MONOTONIC, &event, &g_timer) == 0;
}

}  // namespace

TerminationSignals::TerminationSignals() {
  sigemptyset(&g_handled);
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    // Without the pipe a loop cannot be woken: the signals keep their
    // default action and end the program as they always did.
    std::fprintf(stderr, "tavrini: cannot make a pipe for the signals that end the program: %s\n",
                 std::strerror(errno));
    g_pipe[0] = g_pipe[1] = -1;
    return;
  }
  g_timerMade = MakeTimer();
  if (!g_timerMade) {
    // The program still ends at the signal; only a reader that never reads
    // again can then keep it writing.
    std::fprintf(stderr, "tavrini: cannot make a timer for the output after a signal: %s\n",
                 std::strerror(errno));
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
    if (sigaction(signal, &action, nullptr) == 0) sigaddset(&g_handled, signal);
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

}  // namespace tavrini::tools
