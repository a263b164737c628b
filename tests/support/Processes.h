// Real processes for the tests of what several processes on one home do at
// once (the keyboard window beside consoles): children forked together, each
// with its standard error kept for the test to read.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tavrini::test {

// Forks `count` children that each run `body(index)` once all of them are
// forked, so that their work overlaps, runs `meanwhile` (when given) in the
// calling process while they work, and waits for them. A child ends with
// status 0 unless a test assertion failed in it; any other end fails the
// calling test. Returns what each child wrote to standard error (kept in
// files under `scratch`).
std::vector<std::string> RunProcesses(int count, const std::function<void(int index)>& body,
                                      const std::filesystem::path& scratch,
                                      const std::function<void()>& meanwhile = {});

}  // namespace tavrini::test
