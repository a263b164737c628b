// tavrini-mkdict: builds the engine's dictionary files from open text sources.
#include <cstdio>
#include <cstring>

#include "tools/mkdict/Commands.h"

namespace {

void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: tavrini-mkdict COMMAND ARGS...\n\ncommands:\n");
  for (const MkdictCommand& command : MkdictCommands()) {
    std::fprintf(out, "  %s %s\n", command.name, command.usage);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage(argc < 2 ? stderr : stdout);
    // With no command the usage goes to standard error with status 2, while an asked-for --help or
    // -h goes to standard output with status 0.
    return argc < 2 ? 2 : 0;
  }
  for (const MkdictCommand& command : MkdictCommands()) {
    if (std::strcmp(argv[1], command.name) == 0) {
      // The first command named argv[1] runs on the arguments after it, and its result becomes the
      // exit status.
      return command.run(Args(argv + 2, argv + argc));
    }
  }
  std::fprintf(stderr, "tavrini-mkdict: unknown command '%s' (see --help)\n", argv[1]);
  // An unknown command fails with the same status 2 as a missing one.
  return 2;
}
