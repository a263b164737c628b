// A tool run as a process of its own, for the tests of how it ends: its
// standard input and output are pipes the test writes and reads line by
// line (or stops reading, or closes), its standard error goes to a file, and
// the test sends it signals and reads how it ended. Also the user database held by the test process, as an
// outside SQLite shell holds it, so that the tool's picks are kept.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/QueryOne.h"
#include "tests/support/TestSupport.h"

namespace tooltest {

// How a process ended: its exit status, or the signal that ended it.
struct Ending {
  int exitStatus = -1;  // -1 when it did not exit
  int signal = 0;       // the signal that ended it, or 0
};

// How a tool's output is laid beyond the pipe the test reads.
struct Plumbing {
  // Standard error goes into that pipe too, as under 2>&1 (`errors` then
  // stays empty).
  bool errorsIntoOutput = false;
  // The test keeps the pipe's write end as well: its open file is the tool's
  // standard output, as a shell's terminal is its jobs'. The output then
  // never ends for the test: it reads until the tool falls silent.
  bool keepOutputEnd = false;
};

class ToolProcess {
 public:
  // Runs `arguments` (the program first) with `environment` ("NAME=value")
  // added to this process's, standard error into `errors`, and the signals
  // `ignored` ignored from its start (as a shell starts a job in the background,
  // or nohup).
  ToolProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
              const std::filesystem::path& errors, const std::vector<int>& ignored = {},
              const Plumbing& plumbing = {}) {
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
    // Made before the fork: the child only calls what is safe after it.
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (const std::string& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return;
    const int error = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    m_child = fork();
    if (m_child == 0) {
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      dup2(plumbing.errorsIntoOutput ? output[1] : error, STDERR_FILENO);
      // The test runner may have blocked or ignored signals; the tool starts as from a shell.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      for (const int number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) signal(number, SIG_DFL);
      for (const int number : ignored) signal(number, SIG_IGN);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(input[0]);
    if (plumbing.keepOutputEnd) {
      m_outputEnd = output[1];
    } else {
      close(output[1]);
    }
    close(error);
    m_input = input[1];
    m_output = output[0];
  }
  ~ToolProcess() {
    if (m_input >= 0) close(m_input);
    if (m_output >= 0) close(m_output);
    if (m_outputEnd >= 0) close(m_outputEnd);
    if (m_child > 0 && !m_ended) {
      kill(m_child, SIGKILL);
      waitpid(m_child, nullptr, 0);
    }
  }
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  bool Started() const { return m_child > 0; }

  // The test stops writing: the tool's input ends.
  void CloseInput() { Close(m_input); }
  // The reader goes away (a front end that crashed): the tool's next write
  // of output finds it closed.
  void CloseOutput() { Close(m_output); }

  // Stops reading and sends `command` until the tool is blocked writing its
  // standard output into the full pipe; false when it is not within a minute.
  // `sent`, when given, counts the commands sent.
  bool StallOutput(const std::string& command, int* sent = nullptr) {
    // The smallest pipe (a page) fills after a few answers.
    fcntl(m_output, F_SETPIPE_SZ, 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!Send(command)) return false;
      if (sent != nullptr) ++*sent;
      if (InCall({SYS_write}, "0x1", std::chrono::milliseconds(200))) return true;
    }
    return false;
  }

  // True once the tool's main thread is blocked in one of the system calls
  // `numbers`, with `descriptor` ("0x1"; empty for any) its first argument,
  // within `limit`.
  bool InCall(std::initializer_list<long> numbers, const std::string& descriptor,
              std::chrono::milliseconds limit = std::chrono::seconds(30)) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
      // Its system call, while it is blocked in one: its number, then its arguments.
      std::ifstream call("/proc/" + std::to_string(m_child) + "/syscall");
      long number = -1;
      std::string first;
      if (call >> number >> first && std::find(numbers.begin(), numbers.end(), number) != numbers.end() &&
          (descriptor.empty() || first == descriptor))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  // The flags of the output's open file, which the test shares with the
  // tool (see Plumbing::keepOutputEnd).
  int OutputFlags() const { return fcntl(m_outputEnd, F_GETFL); }
  // Fills the output to the brim through an open file of the test's own (the
  // shared one keeps its flags), the tool waiting on nothing; false when
  // that cannot be done.
  bool FillOutput() {
    const std::string path = "/proc/self/fd/" + std::to_string(m_outputEnd);
    const int own = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0) return false;
    // Empty lines: pages while they fit, then a byte at a time up to the last.
    const std::string fill(4096, '\n');
    bool full = false;
    for (const size_t size : {fill.size(), size_t{1}}) {
      while (write(own, fill.data(), size) > 0) {
      }
      full = errno == EAGAIN;
    }
    close(own);
    return full;
  }

  // Writes `line` and its end to the tool's standard input.
  bool Send(const std::string& line) {
    const std::string text = line + "\n";
    return write(m_input, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  // The next line of the tool's standard output, without its end; false when
  // none comes within `limit` (a generous bound: the sanitized build on a
  // loaded machine) or the output ended.
  bool ReadLine(std::string& line, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (const size_t end = m_buffer.find('\n'); end != std::string::npos) {
        line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd wait = {m_output, POLLIN, 0};
      if (m_output < 0 || left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0)
        return false;
      char chunk[4096];
      const ssize_t got = read(m_output, chunk, sizeof chunk);
      if (got <= 0) return false;
      m_buffer.append(chunk, static_cast<size_t>(got));
    }
  }

  // Reads lines until one starts with `tag`; false when none comes.
  bool ReadUntil(const std::string& tag, std::string& line) {
    while (ReadLine(line)) {
      if (line.starts_with(tag)) return true;
    }
    return false;
  }

  void Signal(int signal) { kill(m_child, signal); }

  // Asks the tool to end by `signal`: sends it, or for SIGPIPE, goes away as
  // its reader and sends `command`, whose answer then finds the output closed
  // (with `command` empty, the commands the tool runs already answer). With
  // no signal (0), its input ends.
  void AskToEnd(int signal, const std::string& command) {
    if (signal == 0) return CloseInput();
    if (signal != SIGPIPE) return Signal(signal);
    CloseOutput();
    if (!command.empty()) Send(command);
  }

  // Waits for the tool to end, at most `limit`, killing it past that.
  Ending Wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(m_child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(m_child, SIGKILL);
        waitpid(m_child, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_ended = true;
    Ending ending;
    if (WIFEXITED(status)) ending.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
    return ending;
  }

 private:
  static void Close(int& descriptor) {
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
  }

  pid_t m_child = -1;
  int m_input = -1;
  int m_output = -1;
  int m_outputEnd = -1;
  std::string m_buffer;
  bool m_ended = false;
};

// "UserData.db" held for writes by this process, as `BEGIN IMMEDIATE` in an
// outside shell holds it: the tool reads on, and its picks are kept; or held
// whole, as `BEGIN EXCLUSIVE` holds it: the tool cannot even check it. A tool
// is a process of its own (forked and then executed), so it shares none of
// this process's SQLite state.
class HeldDatabase {
 public:
  explicit HeldDatabase(const std::filesystem::path& path, bool exclusive = false) {
    m_held = sqlite3_open(path.c_str(), &m_db) == SQLITE_OK &&
             sqlite3_exec(m_db, exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE", nullptr, nullptr,
                          nullptr) == SQLITE_OK;
  }
  ~HeldDatabase() { LetGo(); }
  HeldDatabase(const HeldDatabase&) = delete;
  HeldDatabase& operator=(const HeldDatabase&) = delete;

  bool Held() const { return m_held; }
  void LetGo() {
    if (m_db == nullptr) return;
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
    m_db = nullptr;
  }

 private:
  sqlite3* m_db = nullptr;
  bool m_held = false;
};

using tavrini::test::QueryOne;

// The uses of the phrase `word` in the user database at `path`: its row
// counts from 1 (the count is written from the second pick on); "none"
// without a row.
inline std::string PhraseUses(const std::filesystem::path& path, const std::string& word) {
  return QueryOne(path, "select max(ifnull(Freq, 0), 1) from PinYinUserPhraseV2 where Word = '" + word + "'");
}

// A tool asked to end by a signal while this process holds its database;
// SIGPIPE is its reader going away, and no signal (0) the end of its input
// (see ToolProcess::AskToEnd).
struct EndingCase {
  int signal;
  bool letGo;            // the holder lets go within the tool's last wait
  bool arguments;        // the commands are arguments, not lines of standard input
  bool stalled = false;  // the reader stopped reading: the tool is blocked writing its answer
  bool exclusive = false;  // the holder keeps reads out too, from before the tool starts
  // Before the end, the file at the database's path is replaced by a copy,
  // as another process setting it aside leaves it: the picks go to the copy.
  bool replaced = false;
};

inline std::string EndingName(const testing::TestParamInfo<EndingCase>& info) {
  const EndingCase& c = info.param;
  return std::string(c.signal != 0 ? sigabbrev_np(c.signal) : "EndOfInput") +
         (c.letGo ? "_LetGo" : "_HeldOn") + (c.arguments ? "_Arguments" : "_Input") +
         (c.stalled ? "_Stalled" : "") + (c.exclusive ? "_Exclusive" : "") + (c.replaced ? "_Replaced" : "");
}

// Waits for `tool` to end; `holder` lets go within its last wait when
// `letGo`, and after it ended when not.
inline Ending WaitLettingGo(ToolProcess& tool, HeldDatabase& holder, bool letGo) {
  if (letGo) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder.LetGo();
  }
  const Ending ending = tool.Wait();
  holder.LetGo();
  return ending;
}

// The tool, signalled after `picked` picks, ended as at the end of its
// input and then by the signal, as its parent sees: the picks were written
// (`uses`, the picked sentence's count, says how many) when the holder let
// go, and told lost on standard error (`errors`) when it held on.
inline void ExpectEndedAsAtTheEndOfItsInput(const EndingCase& c, const Ending& ending,
                                            const std::filesystem::path& errors, int picked,
                                            const std::string& uses) {
  const std::string said = tavrini::test::ReadFile(errors);
  EXPECT_EQ(ending.signal, c.signal) << "ended by " << (ending.signal ? strsignal(ending.signal) : "none")
                                     << ", exit status " << ending.exitStatus << "\n"
                                     << said;
  if (c.signal == 0) {
    EXPECT_EQ(ending.exitStatus, 0) << said;
  }
  if (c.letGo) {
    EXPECT_EQ(said.find("lost"), std::string::npos) << said;
    EXPECT_EQ(uses, std::to_string(picked));
  } else {
    const std::string count = std::to_string(picked) + (picked == 1 ? " pick " : " picks ");
    EXPECT_NE(said.find(count), std::string::npos) << said;
    EXPECT_NE(said.find("lost"), std::string::npos) << said;
    EXPECT_EQ(uses, "none");
  }
}

}  // namespace tooltest
