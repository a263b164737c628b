#include <cstdio>

#include "tools/mkdict/Commands.h"

int RunEnglish(const Args&) {
  std::fprintf(stderr, "tavrini-mkdict: this command is not available yet\n");
  return 1;
}
