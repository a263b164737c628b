// The signals that end a tool, noted by a handler that does little else, the
// bound on the writes after them, and the end by the signal caught.
#include "tools/common/TerminationSignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Linux's name for the thread that gets a timer's signal (SIGEV_THREAD_ID),
// which older C libraries do not give.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace tavrini::tools {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGALRM};
// The timers' signal, which only interrupts the write it comes in.
constexpr int kCutSignal = SIGALRM;

// Read by the window's other threads and written by the handler, on any thread.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> g_caught{0};
// Everything below is set before any handler is, and never changes after.
int g_pipe[2] = {-1, -1};
pid_t g_mainThread = 0;
// The signals whose coming is noted (not those the process was started to
// ignore), as a table the handler can read.
bool g_noted[NSIG] = {};
// The signals the handler takes: those noted, and the timers' signal.
sigset_t g_taken;
std::atomic<bool> g_ready{false};
// Handlers running now, on any thread: the end waits for one that began
// before it restored the default actions.
std::atomic<int> g_handling{0};

// The timers that bound the writes after a signal, one for each thread whose
// writes are bounded; the first is the main thread's. A slot is free, being
// taken or given back, or ready: its timer is armed by the first signal.
enum SlotState : int { kFree, kBusy, kReady };
struct WriterSlot {
  std::atomic<int> state{kFree};
  timer_t timer{};
};
constexpr int kWriterSlots = 8;
WriterSlot g_writers[kWriterSlots];

timespec TimeOf(std::chrono::milliseconds span) {
  return {static_cast<time_t>(span.count() / 1000), static_cast<long>(span.count() % 1000) * 1000000L};
}

pid_t ThisThread() {
  return static_cast<pid_t>(syscall(SYS_gettid));
}

// From now on a write of the slot's thread waits for room until the output's
// time is up, and is cut short after that.
void Arm(WriterSlot& slot) {
  itimerspec bound = {};
  bound.it_value = TimeOf(TerminationSignals::kOutputWait);
  bound.it_interval = TimeOf(TerminationSignals::kOutputCut);
  timer_settime(slot.timer, 0, &bound, nullptr);
}

// A timer that sends the cut signal to `thread`, telling its slot.
bool MakeTimer(WriterSlot& slot, pid_t thread) {
  sigevent event = {};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = kCutSignal;
  event.sigev_notify_thread_id = thread;
  event.sigev_value.sival_ptr = &slot;
  return timer_create(CLOCK_MONOTONIC, &event, &slot.timer) == 0;
}

void NoteSignal(int signal) {
  int none = 0;
  if (g_caught.compare_exchange_strong(none, signal)) {
    // A write waiting now is cut short by this signal, one on the main
    // thread at once (the signal comes to it).
    for (WriterSlot& slot : g_writers) {
      if (slot.state.load() == kReady) Arm(slot);
    }
  }
  // The pipe does not block: once it is full it is readable anyway.
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
}

// The cut signal sent by one of the timers above (a SIGALRM sent from
// outside, by kill or sigqueue, is not).
bool FromOurTimer(const siginfo_t* info) {
  if (info == nullptr || info->si_code != SI_TIMER) return false;
  for (const WriterSlot& slot : g_writers) {
    if (info->si_value.sival_ptr == &slot) return true;
  }
  return false;
}

void TakeSignal(int signal, const siginfo_t* info) {
  // The timer's signal cuts short the call it interrupts; nothing else. So
  // does one the process was started to ignore (SIGALRM, whose handler the
  // timer needs).
  if ((signal == kCutSignal && FromOurTimer(info)) || !g_noted[signal]) return;
  // Only the main thread takes them: one that came to another thread (of a
  // library, which started it without holding them back) goes on to it,
  // where it cuts short a write stuck on a full output, and waits while the
  // end holds them back.
  if (ThisThread() != g_mainThread && syscall(SYS_tgkill, g_mainThread, g_mainThread, signal) == 0) return;
  NoteSignal(signal);
}

extern "C" void OnSignal(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  g_handling.fetch_add(1);
  TakeSignal(signal, info);
  g_handling.fetch_sub(1);
  errno = savedErrno;
}

// Registered before the objects whose release it must follow, so it runs
// after their destructors.
extern "C" void EndByTheSignalCaught() {
  // What the output still holds goes while a signal can cut that wait short;
  // exit would write it after this, when nothing could.
  std::fflush(stdout);
  // Held back while the first signal is read, so that none comes between:
  // one that comes meanwhile waits, to this thread, and is taken with the
  // action set below once they are let through again.
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &g_taken, &previous);
  const int caught = g_caught.load();
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  if (caught == 0) {
    // Nothing is left to end well: a signal from now on does what it does
    // to a process that does not catch it, and one ignored from the start
    // is ignored.
    for (const int signal : kSignals) {
      if (!sigismember(&g_taken, signal)) continue;
      action.sa_handler = g_noted[signal] ? SIG_DFL : SIG_IGN;
      sigaction(signal, &action, nullptr);
    }
    // One a library's thread took before passes it on to this thread, where
    // it waits, and then does what it does with the action just set.
    while (g_handling.load() != 0) sched_yield();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return;
  }
  action.sa_handler = SIG_DFL;
  sigaction(caught, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, caught);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(caught);
}

}  // namespace

TerminationSignals::TerminationSignals() {
  sigemptyset(&g_taken);
  g_mainThread = getpid();
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    // Without the pipe a loop cannot be woken: the signals keep their
    // default action and end the program as they always did.
    std::fprintf(stderr, "tavrini: cannot make a pipe for the signals that end the program: %s\n",
                 std::strerror(errno));
    g_pipe[0] = g_pipe[1] = -1;
    return;
  }
  struct sigaction action = {};
  action.sa_sigaction = &OnSignal;
  // Another of them during the handler waits for it to return.
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
  // No SA_RESTART: a call that waits (a write to a full output) returns when
  // a signal comes, rather than going on waiting for a reader that may never
  // read; each caller of such a call deals with EINTR.
  action.sa_flags = SA_SIGINFO;
  for (const int signal : kSignals) {
    // Ignored from the start stays ignored, here and in the processes this
    // one starts (a caught signal would be reset to its default in them);
    // SIGALRM is caught all the same, for the timer, and its handler ignores
    // any other.
    struct sigaction found = {};
    const bool ignored = sigaction(signal, nullptr, &found) == 0 && found.sa_handler == SIG_IGN;
    if (ignored && signal != kCutSignal) continue;
    if (sigaction(signal, &action, nullptr) != 0) continue;
    sigaddset(&g_taken, signal);
    g_noted[signal] = !ignored;
  }
  // The main thread's writes are bounded, whichever thread calls first.
  WriterSlot& main = g_writers[0];
  if (sigismember(&g_taken, kCutSignal) == 1 && MakeTimer(main, g_mainThread)) {
    main.state = kReady;
    if (ThisThread() == g_mainThread) {
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, kCutSignal);
      pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
  } else {
    // The program still ends at the signal; only a reader that never reads
    // again can then keep it writing.
    std::fprintf(stderr, "tavrini: cannot make a timer for the output after a signal: %s\n",
                 std::strerror(errno));
  }
  std::atexit(&EndByTheSignalCaught);
  g_ready = true;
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

TerminationSignals::HeldBack::HeldBack() {
  if (!g_ready.load()) return;
  m_held = pthread_sigmask(SIG_BLOCK, &g_taken, &m_previous) == 0;
}

TerminationSignals::HeldBack::~HeldBack() {
  if (m_held) pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

TerminationSignals::BoundedWrites::BoundedWrites() {
  if (!g_ready.load() || g_writers[0].state.load() != kReady) return;
  const pid_t thread = ThisThread();
  if (thread == g_mainThread) return;
  for (int k = 1; k < kWriterSlots; ++k) {
    int free = kFree;
    if (!g_writers[k].state.compare_exchange_strong(free, kBusy)) continue;
    if (!MakeTimer(g_writers[k], thread)) {
      g_writers[k].state = kFree;
      return;
    }
    m_slot = k;
    break;
  }
  if (m_slot < 0) return;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, kCutSignal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  g_writers[m_slot].state = kReady;
  // A signal that came before is not followed by another.
  if (g_caught.load() != 0) Arm(g_writers[m_slot]);
}

TerminationSignals::BoundedWrites::~BoundedWrites() {
  if (m_slot < 0) return;
  WriterSlot& slot = g_writers[m_slot];
  // Its signal no longer comes to this thread, which may go on without it.
  slot.state = kBusy;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, kCutSignal);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  timer_delete(slot.timer);
  slot.state = kFree;
}

}  // namespace tavrini::tools
