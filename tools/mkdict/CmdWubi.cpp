// `wubi`: builds "wb.idx" and "wb.dat" from a Wubi 86 code table, keeping
// the uncommon characters from hiding the common words of their codes and a
// rarely used character from hiding a far more used phrase.
// `wubi-stats`: what the lists of the built table put first.
#include <cstdio>
#include <set>
#include <utility>

#include "tools/mkdict/CodeTableWriter.h"
#include "tools/mkdict/Commands.h"
#include "tools/mkdict/Output.h"
#include "tools/mkdict/WubiTable.h"

namespace {

// The single characters of the table.
std::set<std::u16string> Characters(const std::vector<CodeTableEntry>& entries) {
  std::set<std::u16string> characters;
  for (const CodeTableEntry& entry : entries) {
    if (entry.word.size() == 1) characters.insert(entry.word);
  }
  return characters;
}

// Prints up to `limit` of `items` after `label` on one line.
void PrintSome(const char* label, const std::vector<std::string>& items, size_t limit) {
  if (items.empty()) return;
  std::printf("  %s:", label);
  for (size_t i = 0; i < items.size() && i < limit; ++i) std::printf(" %s", items[i].c_str());
  std::printf("%s\n", items.size() > limit ? " ..." : "");
}

}  // namespace

int RunWubi(const Args& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "tavrini-mkdict: usage: wubi WUBI86_DICT_YAML OUT_DIR\n");
    return 2;
  }
  std::string error;
  WubiSource source;
  if (!ReadWubiSource(args[0], source, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return 1;
  }
  const size_t charactersBefore = Characters(source.entries).size();
  CodeTableCounts dropped;
  DropHidingEntries(source.filter, source.entries, dropped);
  const size_t charactersLeft = Characters(source.entries).size();
  const size_t phraseFirst = PutFrequentPhrasesFirst(source, source.entries);
  CodeTableFiles files;
  if (!BuildCodeTable(std::move(source.entries), false, files, error) ||
      !WriteOutput(args[1], "wb.dat", files.dat, error) ||
      !WriteOutput(args[1], "wb.idx", files.idx, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return 1;
  }
  std::printf("wubi: %zu entries in %zu code nodes (%zu rows outside the BMP dropped)\n", files.entries,
              files.nodes, source.droppedOutsideBmp);
  std::printf(
      "  dropped %zu phrases with an uncommon character and %zu uncommon characters under codes a common "
      "entry shares (%zu of %zu characters left without a code)\n",
      dropped.phrases, dropped.characters, charactersBefore - charactersLeft, charactersBefore);
  std::printf("  %zu codes begin with a phrase the source uses 100 times as much as their characters\n",
              phraseFirst);
  return 0;
}

int RunWubiStats(const Args& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "tavrini-mkdict: usage: wubi-stats WUBI86_DICT_YAML DICT_DIR\n");
    return 2;
  }
  std::string error;
  WubiSource source;
  std::vector<CodeTableEntry> built;
  if (!ReadWubiSource(args[0], source, error) || !ReadCodeTable(args[1], "wb.idx", "wb.dat", built, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return 1;
  }
  const WubiListStats stats = MeasureWubiLists(built, source);
  std::printf(
      "wubi-stats: %zu codes; %zu lists begin with an uncommon character beside a common entry; %zu begin "
      "with a character that a phrase of the code outnumbers 100 to 1 in the source, %zu of them a GB2312 "
      "character\n",
      stats.codes, stats.uncommonFirst.size(), stats.characterBeforeFrequentPhrase,
      stats.gb2312BeforeFrequentPhrase.size());
  std::printf("  %zu of the %zu codes of one to three letters begin with an uncommon character\n",
              stats.shortUncommonFirst, stats.shortCodes);
  PrintSome("uncommon first", stats.uncommonFirst, 20);
  PrintSome("GB2312 character first", stats.gb2312BeforeFrequentPhrase, 60);
  return 0;
}
