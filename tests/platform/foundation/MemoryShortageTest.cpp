// A program's start that runs out of memory ends it with one line and exit
// status 1; past the start, memory that runs out is an exception again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "platform/foundation/MemoryShortage.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/Processes.h"
#include "tests/support/TestSupport.h"

namespace {

using tavrini::platform::EndWhereMemoryRunsOut;

struct Ended {
  int status = -1;  // the exit status; -1 for an end by a signal
  std::string errors;
};

// Runs `body` in a child process whose allocations all fail once `body`
// calls `runOut`; how it ended and what it wrote on standard error.
Ended RunShortOfMemory(const std::function<int(const std::function<void()>& runOut)>& body) {
  const tavrini::test::TempDir dir;
  const std::string file = (dir.path() / "errors").string();
  const pid_t child = tavrini::test::ForkChild([&] {
    const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0 || dup2(descriptor, STDERR_FILENO) < 0) return 3;
    return body([] { testmemory::FailAllocationsFrom(0); });
  });
  Ended ended;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return ended;
  ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ended.errors = tavrini::test::ReadFile(file);
  return ended;
}

const std::string kNoMemory = std::strerror(ENOMEM);

TEST(MemoryShortageTest, AStartThatRunsOutOfMemoryEndsWithOneLineAndStatusOne) {
  const Ended ended = RunShortOfMemory([](const std::function<void()>& runOut) {
    const EndWhereMemoryRunsOut starting("tavrini-test");
    runOut();
    delete new std::string(64, 'x');
    return 0;
  });
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.errors, "tavrini-test: cannot start: " + kNoMemory + "\n");
}

TEST(MemoryShortageTest, PastTheStartMemoryThatRunsOutIsAnExceptionAgain) {
  const Ended ended = RunShortOfMemory([](const std::function<void()>& runOut) {
    { const EndWhereMemoryRunsOut starting("tavrini-test"); }
    runOut();
    try {
      delete new std::string(64, 'x');
    } catch (const std::bad_alloc&) {
      testmemory::StopFailingAllocations();
      tavrini::platform::SayMemoryRanOut("tavrini-test", "cannot run a command", "the test ends");
      return 7;
    }
    return 0;
  });
  EXPECT_EQ(ended.status, 7);
  EXPECT_EQ(ended.errors, "tavrini-test: cannot run a command: " + kNoMemory + "; the test ends\n");
}

}  // namespace
