#include "tools/mkdict/PhraseSource.h"

bool ReadPhraseTable(const std::string& path, std::vector<PhraseEntry>&, std::string& error) {
  error = "cannot read " + path + ": phrase source not available yet";
  return false;
}
