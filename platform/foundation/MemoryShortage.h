// What a program does when memory runs out where nothing below it answers
// for it: one line on standard error, written without allocating (there is
// no memory for a string, and at the very start none for an exception
// either), and the program either goes on or ends with status 1.
#pragma once

namespace tavrini::platform {

// Prints "`program`: `what`: Cannot allocate memory" and, when `fate` is
// given, "; `fate`", as one line, without allocating.
void SayMemoryRanOut(const char* program, const char* what, const char* fate = nullptr);

// While one lives, an allocation that fails ends the process with one line
// ("`program`: cannot start: Cannot allocate memory") and exit status 1, at
// once and without unwinding: for a program's start, before it holds
// anything to keep. A process so short of memory that the runtime could not
// set aside its room for exceptions would otherwise end with "terminate
// called" at its first allocation.
class EndWhereMemoryRunsOut {
 public:
  explicit EndWhereMemoryRunsOut(const char* program);
  ~EndWhereMemoryRunsOut();
  EndWhereMemoryRunsOut(const EndWhereMemoryRunsOut&) = delete;
  EndWhereMemoryRunsOut& operator=(const EndWhereMemoryRunsOut&) = delete;

 private:
  void (*m_before)();
};

}  // namespace tavrini::platform
