// Real processes for the tests of what several processes on one home do at
// once (the keyboard window beside consoles): children forked together, each
// with its standard error kept for the test to read.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tavrini::test {

// Ends a forked child of the test runner, whatever happens in it: `body`
// gives the exit status, and an exception that escapes it is told on
// standard error and ends the child with kEscapedStatus. Without this, the
// child's copy of the runner would catch it and go on as the runner: the
// fixture's teardown would delete the parent's home and the tests after it
// would run twice.
[[noreturn]] void EndChild(const std::function<int()>& body);
inline constexpr int kEscapedStatus = 125;

// Forks a child that runs `body` and ends as EndChild ends it; the child's
// id, or -1 (a test failure) when it cannot be forked.
pid_t ForkChild(const std::function<int()>& body);

// Limits the address space of this process (a forked child) to what it
// holds now and `spare` bytes more, so that the memory it has left is
// known whatever it mapped before.
void LimitAddressSpace(uint64_t spare);

// Makes this process (a forked child) a mount namespace of its own, where
// `folder` is mounted over itself: false when the process may not mount.
bool MountOverItself(const std::string& folder);
// Whether a forked child may do so: tests that mount skip where it may not.
bool MayMountOverItself(const std::string& folder);
// Remounts `folder`, mounted by MountOverItself, read-only or read-write.
bool RemountReadOnly(const std::string& folder, bool readOnly);

// Forks `count` children that each run `body(index)` once all of them are
// forked, so that their work overlaps, runs `meanwhile` (when given) in the
// calling process while they work, and waits for them. A child ends with
// status 0 unless a test assertion failed in it or an exception escaped
// `body`; any other end fails the calling test. Returns what each child wrote to standard error (kept in
// files under `scratch`).
std::vector<std::string> RunProcesses(int count, const std::function<void(int index)>& body,
                                      const std::filesystem::path& scratch,
                                      const std::function<void()>& meanwhile = {});

// Another process that does what the test asks of it, one request at a time:
// `serve` runs in the child for each request and its text is the answer. The
// child is forked when the object is made, so a test makes it before it
// starts what it examines: the child then shares none of its state (SQLite,
// for one, keeps a record of the locks its process holds, which a child
// forked later would take for its own). The child ends with the object.
class ServingProcess {
 public:
  explicit ServingProcess(const std::function<std::string(const std::string& request)>& serve);
  ~ServingProcess();
  ServingProcess(const ServingProcess&) = delete;
  ServingProcess& operator=(const ServingProcess&) = delete;

  // The child's answer; empty when it is gone. A request holds no newline.
  std::string Ask(const std::string& request);

 private:
  pid_t m_child = -1;
  int m_requests = -1;
  int m_answers = -1;
};

}  // namespace tavrini::test
