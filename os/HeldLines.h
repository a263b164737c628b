// Lines for standard error that an operation holds until it knows how it
// ends: a start of the engine that cannot start at all says that alone,
// not every failure met on the way there, while one that starts says them.
#pragma once

#include <string>
#include <vector>

#include "os/ThreadScope.h"

namespace tavrini::os {

// Holds the lines said on the calling thread while the object lives; what
// it still holds when it ends is dropped. Objects nest; the innermost holds.
class HeldLines : public ThreadScope<HeldLines> {
 public:
  // Says `line` (without the "tavrini: " that every line begins with) on
  // standard error, or holds it while an object lives on this thread.
  static void Say(const std::string& line);

  // Says what the object holds, in order; the lines said after it are not
  // held by it.
  void Release();

 private:
  // The innermost object that still holds; null when none does.
  static HeldLines* Holding();

  std::vector<std::string> m_lines;
  bool m_released = false;
};

}  // namespace tavrini::os
