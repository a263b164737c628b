// Lines for standard error that an operation holds until it knows how it
// ends: a start of the engine that cannot start at all says that alone,
// not every failure met on the way there, while one that starts says them.
#pragma once

#include <string>
#include <vector>

namespace tavrini::os {

// Holds the lines said on the calling thread while the object lives; what
// it still holds when it ends is dropped. Objects nest; the innermost holds.
class HeldLines {
 public:
  HeldLines();
  ~HeldLines();
  HeldLines(const HeldLines&) = delete;
  HeldLines& operator=(const HeldLines&) = delete;

  // Says `line` (without the "tavrini: " that every line begins with) on
  // standard error, or holds it while an object lives on this thread.
  static void Say(const std::string& line);

  // Says what the object holds, in order; the lines said after it are not
  // held by it.
  void Release();

 private:
  HeldLines* m_outer = nullptr;
  std::vector<std::string> m_lines;
};

}  // namespace tavrini::os
