/*
 * Forks child processes for tests and gathers what they report. ForkChild runs a body in the child
 * and ends it through EndChild, with the body's return value as the exit status, so a child never
 * returns into the test runner. RunProcesses holds several children on a shared pipe and then
 * releases them at once; each child's stderr goes to its own file, which the parent reads after
 * waiting for it. ServingProcess keeps a child answering newline-ended requests over two pipes
 * until its destructor closes them. The mount helpers bind a folder over itself in a private mount
 * namespace, so that it can then be remounted read-only.
 */
#include "tests/support/Processes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>

#include "tests/support/TestSupport.h"

namespace tavrini::test {

// _exit runs no atexit handlers or static destructors and does not flush stdio, so stderr is
// flushed by hand first. If an exception escapes the body, the status stays kEscapedStatus.
void EndChild(const std::function<int()>& body) {
  int status = kEscapedStatus;
  try {
    status = body();
  } catch (const std::exception& escaped) {
    std::fprintf(stderr, "child process: an exception escaped: %s\n", escaped.what());
  } catch (...) {
    std::fprintf(stderr, "child process: an exception escaped\n");
  }
  std::fflush(stderr);
  _exit(status);
}

// VmSize is given in kB, so a line "VmSize:   123456 kB" gives 123456 * 1024 bytes held; stoull
// skips the spaces and stops at " kB". Both the soft and the hard limit are set to held plus
// spare, so with a spare of 0 any new mapping fails. If no VmSize line is found, held stays 0.
void LimitAddressSpace(uint64_t spare) {
  rlim_t held = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmSize:")) held = static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
  }
  const rlimit limit{held + spare, held + spare};
  setrlimit(RLIMIT_AS, &limit);
}

pid_t ForkChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) EndChild(body);
  // A failed fork returns its negative result to the caller after recording a test failure.
  if (child < 0) ADD_FAILURE() << "fork failed: " << std::strerror(errno);
  return child;
}

// unshare gives this process its own mount namespace. Making / recursively private keeps the bind
// mount from reaching the parent's namespace. Binding the folder onto itself turns it into a mount
// point whose flags RemountReadOnly can change. Because the namespace changes for good, this
// belongs in a child.
bool MountOverItself(const std::string& folder) {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

bool MayMountOverItself(const std::string& folder) {
  // The probe runs in a throwaway child, so the test process keeps its own namespace.
  const pid_t probe = ForkChild([&] { return MountOverItself(folder) ? 0 : 1; });
  int status = -1;
  return probe >= 0 && waitpid(probe, &status, 0) == probe && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// MS_REMOUNT with MS_BIND changes only the flags of that bind mount, so MountOverItself must
// already have run in this process.
bool RemountReadOnly(const std::string& folder, bool readOnly) {
  return mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0),
               nullptr) == 0;
}

std::vector<std::string> RunProcesses(int count, const std::function<void(int index)>& body,
                                      const std::filesystem::path& scratch,
                                      const std::function<void()>& meanwhile) {
  std::filesystem::create_directories(scratch);
  std::vector<std::string> errors(static_cast<size_t>(count));
  // Closing the write end of `go` starts every child at once.
  int go[2];
  if (pipe(go) != 0) {
    ADD_FAILURE() << "pipe failed";
    // Without the pipe no child is started, and every error string stays empty.
    return errors;
  }
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const std::string errorFile = (scratch / ("child-" + std::to_string(i) + ".err")).string();
    const pid_t child = ForkChild([&] {
      // The child closes its copy of the write end. Once the parent closes its own, the read below
      // sees end of file and returns 0. If any copy stayed open, every child would block.
      close(go[1]);
      const int descriptor = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (descriptor < 0 || dup2(descriptor, STDERR_FILENO) < 0) return 3;
      char byte = 0;
      // A read that returns a byte means something wrote instead of closing the pipe; status 4
      // reports it.
      if (read(go[0], &byte, 1) != 0) return 4;
      body(i);
      // A googletest failure inside the child becomes exit status 1, which the parent's EXPECT
      // then reports.
      return ::testing::Test::HasFailure() ? 1 : 0;
    });
    // If a fork fails, no more children are started. Only the children already started are waited
    // for, and the error strings of the rest stay empty.
    if (child < 0) break;
    children.push_back(child);
  }
  close(go[0]);
  close(go[1]);
  if (meanwhile) meanwhile();
  for (size_t i = 0; i < children.size(); ++i) {
    int status = 0;
    waitpid(children[i], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "child " << i << " ended with status " << status;
    errors[i] = ReadFile(scratch / ("child-" + std::to_string(i) + ".err"));
  }
  return errors;
}

namespace {

// One line from `descriptor`, without its newline; false at its end.
bool ReadLine(int descriptor, std::string& line) {
  line.clear();
  // Reading one byte at a time takes nothing past the newline from the pipe. At end of file the
  // function returns false, and any partial line is left in `line`.
  for (char c = 0; read(descriptor, &c, 1) == 1;) {
    if (c == '\n') return true;
    line += c;
  }
  return false;
}

bool WriteLine(int descriptor, const std::string& text) {
  const std::string line = text + "\n";
  // A short write counts as a failure.
  return write(descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

}  // namespace

ServingProcess::ServingProcess(const std::function<std::string(const std::string& request)>& serve) {
  int requests[2], answers[2];
  if (pipe(requests) != 0 || pipe(answers) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  m_child = ForkChild([&] {
    close(requests[1]);
    close(answers[0]);
    // The loop ends when the parent closes the request pipe (ReadLine fails) or when an answer
    // cannot be written.
    for (std::string request; ReadLine(requests[0], request);) {
      if (!WriteLine(answers[1], serve(request))) break;
    }
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  close(requests[0]);
  close(answers[1]);
  m_requests = requests[1];
  m_answers = answers[0];
}

ServingProcess::~ServingProcess() {
  // The child's end of the requests closes, and it ends.
  close(m_requests);
  close(m_answers);
  // Without a started child (m_child not positive) there is nothing to wait for.
  if (m_child <= 0) return;
  int status = 0;
  waitpid(m_child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the serving process ended with " << status;
}

std::string ServingProcess::Ask(const std::string& request) {
  std::string answer;
  // A failed write or read gives "", which cannot be told apart from an empty answer.
  if (!WriteLine(m_requests, request) || !ReadLine(m_answers, answer)) return "";
  return answer;
}

}  // namespace tavrini::test
