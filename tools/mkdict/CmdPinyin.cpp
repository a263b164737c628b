// `pinyin`: writes the character table and the two pinyin dictionary trees.
#include <cstdio>

#include "tools/mkdict/Commands.h"
#include "tools/mkdict/Output.h"
#include "tools/mkdict/PinyinDict.h"

namespace {

bool WriteOut(const std::string& folder, const char* name, const std::string& bytes) {
  std::string error;
  if (!WriteFileAtomic(folder + "/" + name, bytes, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return false;
  }
  std::printf("  wrote %s/%s (%zu bytes)\n", folder.c_str(), name, bytes.size());
  return true;
}

}  // namespace

int RunPinyin(const Args& args) {
  if (args.size() != 3) {
    std::fprintf(stderr, "tavrini-mkdict: pinyin needs PHRASE_TABLE CHAR_DICT OUT_DIR\n");
    return 2;
  }
  std::string error;
  std::vector<PhraseEntry> phrases;
  if (!ReadPhraseTable(args[0], phrases, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return 1;
  }
  std::vector<CharReading> readings;
  if (!ReadCharReadings(args[1], readings, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return 1;
  }
  std::printf("pinyin: read %zu phrases from %s, %zu character readings from %s\n", phrases.size(),
              args[0].c_str(), readings.size(), args[1].c_str());
  const PinyinDictFiles files = BuildPinyinDicts(readings, phrases);
  std::printf(
      "  %zu syllables, %zu characters on their lines, %zu phrases (%zu readings and %zu phrases left out)\n",
      files.syllables, files.characters, files.phrases, files.skippedReadings, files.skippedPhrases);
  const std::string& folder = args[2];
  if (!WriteOut(folder, "py.s.dat", files.charTable) || !WriteOut(folder, "py.s.idx", files.singleTree) ||
      !WriteOut(folder, "py.u.v1.idx", files.phraseTree)) {
    return 1;
  }
  return 0;
}
