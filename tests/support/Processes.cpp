#include "tests/support/Processes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"

namespace tavrini::test {

std::vector<std::string> RunProcesses(int count, const std::function<void(int index)>& body,
                                      const std::filesystem::path& scratch,
                                      const std::function<void()>& meanwhile) {
  std::filesystem::create_directories(scratch);
  std::vector<std::string> errors(static_cast<size_t>(count));
  // Closing the write end of `go` starts every child at once.
  int go[2];
  if (pipe(go) != 0) {
    ADD_FAILURE() << "pipe failed";
    return errors;
  }
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const std::string errorFile = (scratch / ("child-" + std::to_string(i) + ".err")).string();
    const pid_t child = fork();
    if (child < 0) {
      ADD_FAILURE() << "fork failed";
      break;
    }
    if (child == 0) {
      close(go[1]);
      const int descriptor = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (descriptor < 0 || dup2(descriptor, STDERR_FILENO) < 0) _exit(3);
      char byte = 0;
      if (read(go[0], &byte, 1) != 0) _exit(4);
      body(i);
      _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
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

}  // namespace tavrini::test
