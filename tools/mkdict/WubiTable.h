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

// The engine puts a code's single characters before its phrases at equal use,
// however much more the source uses a phrase. Where the source uses a phrase
// at least 100 times as much as every character of its code, the phrase
// starts with the use of one pick, so it comes first until the typist picks
// a character of the code; its base frequency gives that pick back, so that
// its total, which orders partial matches and equal uses, stays as it was.
// Returns the number of codes whose lists now begin with a phrase.
size_t PutFrequentPhrasesFirst(const WubiSource& source, std::vector<CodeTableEntry>& entries);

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
  // Lists that begin with a character the source counts at most a hundredth
  // as often as a phrase of the same code...
  size_t characterBeforeFrequentPhrase = 0;
  // ...and "code character" of those where it is a GB2312 character.
  std::vector<std::string> gb2312BeforeFrequentPhrase;
};

WubiListStats MeasureWubiLists(const std::vector<CodeTableEntry>& built, const WubiSource& source);
