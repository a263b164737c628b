// `pinyin`: writes the character table and the two pinyin dictionary trees,
// keeping traditional forms, variants and unattested readings out of them.
#include <cstdio>

#include "tools/mkdict/Commands.h"
#include "tools/mkdict/Output.h"
#include "tools/mkdict/PinyinDict.h"
#include "tools/mkdict/SimplifiedFilter.h"

namespace {

// Joins folder and name with "/" and writes the file through WriteFileAtomic. It prints the error
// and returns false, or prints the size written.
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
  // The fourth argument, the Unihan readings, is optional. all passes it.
  if (args.size() != 3 && args.size() != 4) {
    std::fprintf(stderr, "tavrini-mkdict: pinyin needs PHRASE_TABLE CHAR_DICT OUT_DIR [UNIHAN_READINGS]\n");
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
  SimplifiedFilter filter;
  // Classify runs whether or not these readings were loaded.
  if (args.size() == 4) {
    if (!filter.LoadReadings(args[3], error)) {
      std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
      return 1;
    }
    std::printf("  readings of %zu characters from %s\n", filter.ReadingCharacters(), args[3].c_str());
  }
  // The Drop calls below consult this classification, so Classify must come first.
  if (!filter.Classify(phrases, readings, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return 1;
  }
  // One FilterCounts collects all four counts. DropUnusedCharacters sees the readings that
  // DropUnknownReadings left, so the order of the calls matters.
  FilterCounts dropped;
  DropUncommonPhrases(filter, phrases, dropped);
  DropUnknownReadings(filter, phrases, readings, dropped);
  DropUnusedCharacters(filter, readings, dropped);
  std::printf(
      "  dropped %zu phrases with an uncommon character, %zu phrases and %zu character readings "
      "with a reading no common dictionary gives, %zu readings of traditional or seldom written "
      "characters\n",
      dropped.phrasesUncommon, dropped.phrasesReading, dropped.readings, dropped.characters);
  // The lambda refers to filter, which lives until the end of RunPinyin, beyond this call.
  const PinyinDictFiles files = BuildPinyinDicts(
      readings, phrases, [&](const std::string& character) { return filter.IsCommon(character); });
  std::printf(
      "  %zu syllables, %zu characters on their lines, %zu phrases (%zu readings and %zu phrases left out)\n",
      files.syllables, files.characters, files.phrases, files.skippedReadings, files.skippedPhrases);
  const std::string& folder = args[2];
  // The || stops at the first failed write. WriteOut has already printed why, and files written
  // before that one stay in place.
  if (!WriteOut(folder, "py.s.dat", files.charTable) || !WriteOut(folder, "py.s.idx", files.singleTree) ||
      !WriteOut(folder, "py.u.v1.idx", files.phraseTree)) {
    return 1;
  }
  return 0;
}
