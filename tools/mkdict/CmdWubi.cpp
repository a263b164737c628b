// `wubi`: builds "wb.idx" and "wb.dat" from a Wubi 86 code table, keeping
// the uncommon characters from hiding the common words of their codes, and
// listing each code's words, and each prefix's completions, as the source
// weighs them.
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
  // A set, so a character listed under several codes counts once.
  std::set<std::u16string> characters;
  for (const CodeTableEntry& entry : entries) {
    // Size 1 is one 16-bit unit; `droppedOutsideBmp` indicates rows outside the BMP are left out,
    // so one unit is one character.
    if (entry.word.size() == 1) characters.insert(entry.word);
  }
  return characters;
}

// Prints up to `limit` of `items` after `label` on one line.
void PrintSome(const char* label, const std::vector<std::string>& items, size_t limit) {
  // An empty list prints nothing, not even its label.
  if (items.empty()) return;
  std::printf("  %s:", label);
  for (size_t i = 0; i < items.size() && i < limit; ++i) std::printf(" %s", items[i].c_str());
  // " ..." marks a cut list: for example, 25 items with limit 20 print 20 items followed by "...".
  std::printf("%s\n", items.size() > limit ? " ..." : "");
}

}  // namespace

// Exits with 2 on a wrong argument count and with 1 when the source cannot be read or an output
// cannot be written.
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
  // Counted before DropHidingEntries, so the difference from `charactersLeft` is the number of
  // characters whose every entry was dropped.
  const size_t charactersBefore = Characters(source.entries).size();
  CodeTableCounts dropped;
  DropHidingEntries(source.filter, source.entries, dropped);
  const size_t charactersLeft = Characters(source.entries).size();
  // Dropping, putting variants last and seeding use counts all rewrite `source.entries` in place,
  // in this order. They must all run before the entries are moved into BuildCodeTable, after which
  // `source.entries` is no longer usable.
  const size_t variants = PutVariantsLast(source, source.entries);
  const SeedCounts seeds = SeedSourceOrder(source, source.entries);
  CodeTableFiles files;
  // With false, every entry keeps its own base frequency. "wb.dat" is written before "wb.idx", and
  // the short-circuit skips the index when the data file fails.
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
  std::printf(
      "  %zu characters outside GB2312 complete a prefix after everyday text; %zu words of %zu codes start\n"
      "  with a use count (at most %d) to keep the source's order; %zu words are not first after two picks,\n"
      "  and %zu that are do not go back behind the first word of their code after one pick of it\n",
      variants, seeds.entries, seeds.codes, seeds.highest, seeds.twoPicksBehind, seeds.notTakenBack);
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
  // The built table is read back through the engine's reader, so the stats describe the lists as
  // the engine would see them, compared against the weights of the source.
  if (!ReadWubiSource(args[0], source, error) || !ReadCodeTable(args[1], "wb.idx", "wb.dat", built, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return 1;
  }
  const WubiListStats stats = MeasureWubiLists(built, source);
  std::printf(
      "wubi-stats: %zu codes; %zu lists begin with an uncommon character beside a common entry; %zu do not "
      "begin with their most weighted GB2312 entry, and %zu list their GB2312 entries out of the order of "
      "their weights\n",
      stats.codes, stats.uncommonFirst.size(), stats.notLedByWeight.size(), stats.outOfWeightOrder);
  std::printf("  %zu of the %zu codes of one to three letters begin with an uncommon character\n",
              stats.shortUncommonFirst, stats.shortCodes);
  PrintSome("uncommon first", stats.uncommonFirst, 20);
  PrintSome("not led by weight", stats.notLedByWeight, 60);
  return 0;
}
