// The signals that end a tool, each case in a process of its own (the
// signals are caught once for a whole process): a write stuck on a full
// output is cut short by the signal at once (a SIGALRM from outside too);
// before any signal a write waits as long as the reader takes; after a
// signal a write waits for room, so that a reader that reads meanwhile gets
// it, and for no longer than the output's time, on whichever thread writes
// (other threads that take signals beside it); the output's open file,
// shared with the parent, keeps its flags; only the main thread takes the
// signals; a signal that comes once nothing is left to end well ends the
// process by it; and so does one a library's thread passes on as the end
// begins.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/common/TerminationSignals.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavrini::tools::TerminationSignals;

// A pipe that stands for a tool's output, full, shared by this process and
// the child (one open file, as a shell shares its terminal).
class FullOutput {
 public:
  FullOutput() {
    if (pipe2(m_ends, O_CLOEXEC) != 0) return;
    // The smallest pipe (a page), filled without waiting.
    const int size = fcntl(m_ends[1], F_SETPIPE_SZ, 1);
    const std::string fill(static_cast<size_t>(size), 'x');
    m_full = size > 0 && write(m_ends[1], fill.data(), fill.size()) == size;
  }
  ~FullOutput() {
    close(m_ends[0]);
    close(m_ends[1]);
  }
  bool Full() const { return m_full; }
  int Reader() const { return m_ends[0]; }
  int Writer() const { return m_ends[1]; }
  // The flags of the writer's open file.
  int Flags() const { return fcntl(m_ends[1], F_GETFL); }
  // Reads all the pipe holds now.
  std::string Drain() const {
    std::string got;
    char chunk[8192];
    for (pollfd wait = {m_ends[0], POLLIN, 0}; poll(&wait, 1, 0) == 1;) {
      const ssize_t n = read(m_ends[0], chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  int m_ends[2] = {-1, -1};
  bool m_full = false;
};

// A child process that runs `body`, which reports what became of its writes
// (their errno, 0 for one written whole) through `report`, then exits: how
// it ends is the test's to read.
class Child {
 public:
  explicit Child(const std::function<void(int report)>& body) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(ends[0]);
      body(ends[1]);
      std::exit(0);  // through atexit, as a tool's main returns
    }
    close(ends[1]);
    m_reports = ends[0];
  }
  ~Child() {
    if (m_pid > 0 && !m_ended) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_reports >= 0) close(m_reports);
  }

  bool Started() const { return m_pid > 0; }
  void Signal(int signal) const { kill(m_pid, signal); }

  // True once the child is blocked in a write to `descriptor` (its system
  // call, then its arguments), within `limit`.
  bool BlockedWriting(int descriptor, std::chrono::milliseconds limit = std::chrono::seconds(30)) const {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", descriptor);
    for (const auto deadline = Clock::now() + limit; Clock::now() < deadline;) {
      std::ifstream call("/proc/" + std::to_string(m_pid) + "/syscall");
      long number = -1;
      std::string first;
      if (call >> number >> first && number == SYS_write && first == hex) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // The next report, or -1 when none comes within `limit`.
  int Report(std::chrono::milliseconds limit) {
    pollfd wait = {m_reports, POLLIN, 0};
    int error = -1;
    if (poll(&wait, 1, static_cast<int>(limit.count())) != 1 ||
        read(m_reports, &error, sizeof error) != sizeof error)
      return -1;
    return error;
  }

  // The signal that ended the child, or 0 when it exited (or did not end
  // within a minute).
  int EndingSignal() {
    int status = 0;
    for (const auto deadline = Clock::now() + std::chrono::seconds(60);
         waitpid(m_pid, &status, WNOHANG) == 0;) {
      if (Clock::now() > deadline) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_ended = true;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

 private:
  pid_t m_pid = -1;
  int m_reports = -1;
  bool m_ended = false;
};

// Writes `text` to `descriptor` once and reports the write's errno (0 when
// it went whole).
void WriteAndReport(int descriptor, const std::string& text, int report) {
  const ssize_t written = write(descriptor, text.data(), text.size());
  const int error = written == static_cast<ssize_t>(text.size()) ? 0 : written < 0 ? errno : -2;
  [[maybe_unused]] const ssize_t told = write(report, &error, sizeof error);
}

constexpr std::chrono::milliseconds kOutputWait = TerminationSignals::kOutputWait;

// The signal itself cuts the write it comes in: the tool goes on to end at
// once, rather than when the output's time is up. A SIGALRM from outside is
// such a signal, not the timer's.
TEST(TerminationSignalsTest, ASignalCutsAWriteStuckOnAFullOutputAtOnce) {
  for (const int signal : {SIGTERM, SIGALRM}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    const FullOutput output;
    ASSERT_TRUE(output.Full());
    Child child([&output](int report) {
      TerminationSignals::Catch();
      WriteAndReport(output.Writer(), "answer\n", report);
    });
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.BlockedWriting(output.Writer()));
    child.Signal(signal);
    EXPECT_EQ(child.Report(kOutputWait / 2), EINTR);
    EXPECT_EQ(child.EndingSignal(), signal);
  }
}

// Before any signal nothing bounds a write: a reader slower than the
// output's time still gets it.
TEST(TerminationSignalsTest, BeforeASignalAWriteWaitsForASlowReader) {
  const FullOutput output;
  ASSERT_TRUE(output.Full());
  Child child([&output](int report) {
    TerminationSignals::Catch();
    WriteAndReport(output.Writer(), "answer\n", report);
  });
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.BlockedWriting(output.Writer()));
  EXPECT_EQ(child.Report(kOutputWait + std::chrono::seconds(1)), -1) << "the write did not wait";
  std::string read = output.Drain();
  EXPECT_EQ(child.Report(std::chrono::seconds(30)), 0);
  read += output.Drain();
  EXPECT_EQ(read.substr(read.find_first_not_of('x')), "answer\n");
  EXPECT_EQ(child.EndingSignal(), 0);
}

// After a signal (the command it came in still running), a write waits for
// room: a reader that reads meanwhile gets it whole.
TEST(TerminationSignalsTest, AfterASignalAWriteWaitsForAReaderThatReads) {
  const FullOutput output;
  ASSERT_TRUE(output.Full());
  const int flags = output.Flags();
  Child child([&output](int report) {
    TerminationSignals::Catch();
    raise(SIGINT);
    WriteAndReport(output.Writer(), "3 picks kept for it are lost\n", report);
  });
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.BlockedWriting(output.Writer()));
  // The output the child shares keeps its flags while the child waits.
  EXPECT_EQ(output.Flags(), flags);
  std::string read = output.Drain();
  EXPECT_EQ(child.Report(std::chrono::seconds(30)), 0);
  read += output.Drain();
  EXPECT_EQ(read.substr(read.find_first_not_of('x')), "3 picks kept for it are lost\n");
  EXPECT_EQ(child.EndingSignal(), SIGINT);
  EXPECT_EQ(output.Flags(), flags);
}

// A reader that never reads again: the write waits until the output's time
// is up, and is cut short then; a later write that would wait is cut short
// too, and the process ends by the signal.
TEST(TerminationSignalsTest, AfterASignalAWriteWaitsNoLongerThanTheOutputsTime) {
  const FullOutput output;
  ASSERT_TRUE(output.Full());
  const int flags = output.Flags();
  const auto start = Clock::now();
  Child child([&output](int report) {
    TerminationSignals::Catch();
    raise(SIGHUP);
    WriteAndReport(output.Writer(), "answer\n", report);
    WriteAndReport(output.Writer(), "1 pick kept for it is lost\n", report);
  });
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.BlockedWriting(output.Writer()));
  EXPECT_EQ(output.Flags(), flags);
  EXPECT_EQ(child.Report(kOutputWait + std::chrono::seconds(30)), EINTR);
  // It waited for room, not failed at once.
  EXPECT_GE(Clock::now() - start, kOutputWait);
  EXPECT_EQ(child.Report(std::chrono::seconds(30)), EINTR);
  EXPECT_EQ(child.EndingSignal(), SIGHUP);
  EXPECT_EQ(output.Flags(), flags);
}

// The output's time bounds the writes of the main thread, whichever thread
// set the signals up (one that has ended since), and those of a thread that
// bounds its own writes (the window's click player): past it the write is
// cut short, and the process ends by the signal. The cut is aimed at the
// thread that writes: threads of a library that take signals, idle beside
// it, would take one sent to the whole process in its place (the kernel
// gives such a signal to the first thread free to take it, and the writer
// comes after them).
TEST(TerminationSignalsTest, TheOutputsTimeBoundsTheThreadThatWrites) {
  const struct {
    const char* name;
    bool caughtOnAnotherThread;
    bool writtenOnAnotherThread;
    int libraryThreads = 0;
  } cases[] = {
      {"set up by a thread that ended, written by the main thread", true, false},
      {"written by a thread of its own", false, true},
      {"written by a thread of its own beside threads of a library", false, true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FullOutput output;
    ASSERT_TRUE(output.Full());
    Child child([&output, &c](int report) {
      if (c.caughtOnAnotherThread) {
        std::thread([] { TerminationSignals::Catch(); }).join();
      } else {
        TerminationSignals::Catch();
      }
      raise(SIGTERM);
      // Started without the signals held back, as a library starts its own.
      for (int k = 0; k < c.libraryThreads; ++k) {
        std::thread([] {
          for (;;) pause();
        }).detach();
      }
      if (c.writtenOnAnotherThread) {
        std::thread writer;
        {
          const TerminationSignals::HeldBack held;
          writer = std::thread([&output, report] {
            const TerminationSignals::BoundedWrites bounded;
            WriteAndReport(output.Writer(), "key clicks are silent\n", report);
          });
        }
        writer.join();
      } else {
        WriteAndReport(output.Writer(), "answer\n", report);
      }
    });
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Report(kOutputWait + std::chrono::seconds(30)), EINTR);
    EXPECT_EQ(child.EndingSignal(), SIGTERM);
  }
}

// Only the main thread takes the signals: while it holds them back (as the
// end does, between its look at the signal caught and the default action it
// restores), one sent to the process waits for it, whether the other thread
// was started holding them back (the tools' threads) or not (a library's,
// which passes it on). Then it ends the process.
TEST(TerminationSignalsTest, OnlyTheMainThreadTakesTheSignals) {
  for (const bool heldBack : {true, false}) {
    SCOPED_TRACE(heldBack ? "a thread started holding them back" : "a thread of a library");
    Child child([heldBack](int report) {
      const TerminationSignals& signals = TerminationSignals::Catch();
      std::atomic<bool> stop{false};
      std::atomic<int> held{-1};
      std::thread other;
      {
        std::optional<TerminationSignals::HeldBack> holding;
        if (heldBack) holding.emplace();
        other = std::thread([&] {
          sigset_t mask;
          pthread_sigmask(SIG_BLOCK, nullptr, &mask);
          held = sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGALRM) == 1;
          while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
      }
      while (held < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      sigset_t set, previous;
      sigemptyset(&set);
      sigaddset(&set, SIGTERM);
      pthread_sigmask(SIG_BLOCK, &set, &previous);
      int ready = heldBack ? held.load() : 1;
      [[maybe_unused]] ssize_t told = write(report, &ready, sizeof ready);
      // The test's signal comes meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      const int caught = signals.Caught();
      told = write(report, &caught, sizeof caught);
      stop = true;
      other.join();
      pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    });
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Report(std::chrono::seconds(30)), 1) << "the thread did not start with them held back";
    child.Signal(SIGTERM);
    EXPECT_EQ(child.Report(std::chrono::seconds(30)), 0) << "another thread took the signal";
    EXPECT_EQ(child.EndingSignal(), SIGTERM);
  }
}

// A signal that comes once the end by the signal caught found none (a
// cleanup registered earlier runs after it) ends the process by it, as if
// nothing caught it, rather than being noted for nobody.
TEST(TerminationSignalsTest, ASignalAfterTheEndEndsTheProcessByIt) {
  Child child([](int) {
    std::atexit([] { raise(SIGTERM); });
    TerminationSignals::Catch();
  });
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.EndingSignal(), SIGTERM);
  // With nothing caught at all, it exits as it would have.
  Child quiet([](int) { TerminationSignals::Catch(); });
  ASSERT_TRUE(quiet.Started());
  EXPECT_EQ(quiet.EndingSignal(), 0);
}

// Makes the calling thread's tgkill wait, on its way in, for an answer on the
// descriptor returned (negative where the system allows no such filter).
int HoldTgkillForAnAnswer() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_tgkill, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return static_cast<int>(
      syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
}

// A library's thread that took a signal passes it on to the main thread; when
// the end comes while its handler is still on the way, the end waits for it,
// so the signal ends the process rather than going with it. The handler is
// held on its way at the call that passes the signal on, until the end has
// put the default action back and some time has passed: the process still
// ends by the signal.
TEST(TerminationSignalsTest, TheEndWaitsForAHandlerOnItsWay) {
  constexpr int kNoFilter = -2;
  Child child([](int report) {
    TerminationSignals::Catch();
    std::atomic<int> listener{0};
    std::atomic<pid_t> libraryThread{0};
    // Started without the signals held back, as a library's thread is.
    std::thread([&] {
      libraryThread = static_cast<pid_t>(syscall(SYS_gettid));
      listener = HoldTgkillForAnAnswer();
      for (;;) pause();
    }).detach();
    while (listener == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int answer = listener;
    if (answer < 0) {
      answer = kNoFilter;
      [[maybe_unused]] const ssize_t told = write(report, &answer, sizeof answer);
      return;
    }
    std::atomic<bool> onItsWay{false};
    {
      const TerminationSignals::HeldBack held;
      std::thread([&onItsWay, answer] {
        seccomp_notif call = {};
        if (ioctl(answer, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) return;
        onItsWay = true;
        for (struct sigaction now = {}; sigaction(SIGTERM, nullptr, &now) == 0 && now.sa_handler != SIG_DFL;)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Without the wait, the process has ended by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        seccomp_notif_resp go = {};
        go.id = call.id;
        go.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ioctl(answer, SECCOMP_IOCTL_NOTIF_SEND, &go);
      }).detach();
    }
    syscall(SYS_tgkill, getpid(), libraryThread.load(), SIGTERM);
    while (!onItsWay) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    answer = 1;
    [[maybe_unused]] const ssize_t told = write(report, &answer, sizeof answer);
  });
  ASSERT_TRUE(child.Started());
  const int onItsWay = child.Report(std::chrono::seconds(30));
  if (onItsWay == kNoFilter) GTEST_SKIP() << "no system call filter that waits for an answer here";
  ASSERT_EQ(onItsWay, 1);
  EXPECT_EQ(child.EndingSignal(), SIGTERM);
}

}  // namespace
