// The programs' last word on memory that runs out.
#include "platform/foundation/MemoryShortage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tavrini::platform {

namespace {

// The program that EndWhereMemoryRunsOut names; a new handler takes no argument.
const char* g_ending = "";

void EndForWantOfMemory() {
  SayMemoryRanOut(g_ending, "cannot start");
  std::_Exit(1);
}

}  // namespace

void SayMemoryRanOut(const char* program, const char* what, const char* fate) {
  // Standard error is unbuffered: fprintf writes through a buffer of its own
  // on the stack.
  std::fprintf(stderr, "%s: %s: %s%s%s\n", program, what, std::strerror(ENOMEM), fate != nullptr ? "; " : "",
               fate != nullptr ? fate : "");
}

EndWhereMemoryRunsOut::EndWhereMemoryRunsOut(const char* program) {
  g_ending = program;
  m_before = std::set_new_handler(EndForWantOfMemory);
}

EndWhereMemoryRunsOut::~EndWhereMemoryRunsOut() {
  std::set_new_handler(m_before);
}

}  // namespace tavrini::platform
