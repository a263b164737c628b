// The sub-commands of tavrini-mkdict. Each takes the arguments after its
// name, prints what it read and wrote, and returns the process exit code
// (0 on success; on failure a one-line message naming the file has been printed).
#pragma once

#include <string>
#include <vector>

using Args = std::vector<std::string>;

struct MkdictCommand {
  const char* name;
  const char* usage;  // one line: the arguments after the name
  int (*run)(const Args& args);
};

// Every sub-command, in the order `--help` lists them; defined in Commands.cpp.
const std::vector<MkdictCommand>& MkdictCommands();
