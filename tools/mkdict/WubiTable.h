// The Wubi 86 code table: its text source, and what the lists of a built
// table put first.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/mkdict/CodeTableWriter.h"
#include "tools/mkdict/SimplifiedFilter.h"

struct WubiSource {
  std::vector<CodeTableEntry> entries;  // base frequencies scaled from the weights
  // The weight the source gives each (code, word); a pair given twice keeps the higher.
  std::map<std::pair<std::string, std::u16string>, double> weights;
  size_t droppedOutsideBmp = 0;
  SimplifiedFilter filter;  // has judged the characters of the words
};

// Reads text<TAB>code[<TAB>weight[<TAB>stem]] lines, after an optional YAML
// header that ends with a "..." line, and judges the characters of their
// words. False with a one-line `error` naming the file and line.
bool ReadWubiSource(const std::string& path, WubiSource& source, std::string& error);

// Where a prefix lists the words of longer codes, the engine orders them by
// total frequency. A character outside GB2312 (a traditional form or a rare
// variant, which stays only under a code of its own) takes a base frequency
// below every other entry's, by its rank among those characters' weights, so
// that the completions of a prefix list everyday text first; the other
// entries are lifted by the number of ranks, keeping their order. Returns the
// number of characters lowered.
size_t PutVariantsLast(const WubiSource& source, std::vector<CodeTableEntry>& entries);

// Use counts the table starts with, and what they give the typist.
struct SeedCounts {
  size_t codes = 0;     // codes with a word that starts with a use count
  size_t entries = 0;   // words that start with one
  int32_t highest = 0;  // the highest count given
  // Words that two picks do not bring to the front of their code.
  size_t twoPicksBehind = 0;
  // Words shorter than the first of their code that, once picked twice to
  // the front, one pick of the first word does not put back after it.
  size_t notTakenBack = 0;
};

// The engine orders a code's words by use (which picks raise by one), then
// the shorter word, then the total frequency; before any pick that puts a
// code's characters before its phrases whatever the source says. The table
// lists each code's GB2312 entries by their weights, and the rest after them:
// going up the list, a word starts with one use more than the next only
// where the engine would otherwise put that next word first, and the first
// word takes one more where that lets a single pick of it undo two picks of a
// shorter word without keeping two picks of any word from the front. The
// base frequency gives each count back, so totals, which order the
// completions of a prefix, stay as they were. Reorders each code's entries
// into that order.
SeedCounts SeedSourceOrder(const WubiSource& source, std::vector<CodeTableEntry>& entries);

// The lists of a built table, each code's words in the order the engine gives
// an exact code's words before any pick.
struct WubiListStats {
  size_t codes = 0;
  // "code word" of the lists that begin with an uncommon character while a
  // common character or phrase shares the code.
  std::vector<std::string> uncommonFirst;
  // Codes of fewer than four letters, and those of their lists that begin
  // with an uncommon character (the words of longer codes come after it).
  size_t shortCodes = 0;
  size_t shortUncommonFirst = 0;
  // "code word" of the lists that do not begin with the most weighted of the
  // GB2312 entries the table keeps for the code (the word they begin with)...
  std::vector<std::string> notLedByWeight;
  // ...and the number of lists whose GB2312 entries are out of the order of
  // their weights anywhere.
  size_t outOfWeightOrder = 0;
};

WubiListStats MeasureWubiLists(const std::vector<CodeTableEntry>& built, const WubiSource& source);
