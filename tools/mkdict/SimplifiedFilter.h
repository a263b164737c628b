// What the simplified dictionaries let in. The sources mix traditional forms,
// regional variants and readings that only a historical dictionary gives into
// the simplified lists; the user reads them as noise. The rules:
//   - a common character is one GB2312 encodes and that simplified text uses:
//     OpenCC's t2s leaves it as it is, or leaves it in some phrase of the list
//     (乾 becomes 干 alone but stays in 乾隆);
//   - a phrase holding an uncommon character is dropped; a traditional form
//     (one t2s changes wherever it meets it) leaves the character lists, as
//     does a character outside GB2312 that the counts say is seldom written,
//     where it would otherwise come among the first few of its reading;
//     the uncommon characters that stay never rank above a common one of the
//     same reading;
//   - in a code table, whose lists put a code's single characters before its
//     phrases, an uncommon character stays only under a code that no common
//     character or phrase shares;
//   - a reading is taken only when a common dictionary gives it to the
//     character (Unihan's kMandarin, kXHC1983, kTGHZ2013, kHanyuPinlu), unless
//     none of them knows the character at all.
// The traditional output is unaffected: it converts the simplified text.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/mkdict/CodeTableWriter.h"
#include "tools/mkdict/PhraseSource.h"
#include "tools/mkdict/PinyinDict.h"

class SimplifiedFilter {
 public:
  // Reads the readings of a Unihan_Readings file (plain or .bz2). Without it
  // every reading is taken. False with a one-line message naming the file.
  bool LoadReadings(const std::string& path, std::string& error);

  // Judges every character of `phrases` and `readings` (the phrases are the
  // converted list, whose characters simplified text uses in context).
  bool Classify(const std::vector<PhraseEntry>& phrases, const std::vector<CharReading>& readings,
                std::string& error);
  // Judges every character of a code table's words, which are meant as
  // simplified text: its phrases, converted with t2s, give the context.
  bool ClassifyWords(const std::vector<std::string>& words, std::string& error);

  // False for characters that were not classified.
  bool IsCommon(const std::string& character) const { return common_.count(character) != 0; }
  // Changed by t2s and never left in a phrase of the list.
  bool IsTraditional(const std::string& character) const { return traditional_.count(character) != 0; }
  // Encoded by GB2312, of the characters that were classified.
  bool InGb2312(const std::string& character) const { return gb2312_.count(character) != 0; }
  // Every character of `word` is one GB2312 encodes (false for bad UTF-8).
  bool IsGb2312Text(const std::string& word) const;
  // Holds a Chinese character (see IsChineseCharacter) that is not common.
  bool HoldsUncommon(const std::string& word) const;

  // `syllable` in the engine's spelling.
  bool ReadingKnown(const std::string& character, const std::string& syllable) const;

  size_t ReadingCharacters() const { return readings_.size(); }

 private:
  std::set<std::string> common_;
  std::set<std::string> traditional_;
  std::set<std::string> gb2312_;
  std::map<std::string, std::set<std::string>> readings_;  // character -> syllables
};

// Below this count (in the character list's units) a character outside
// GB2312 is taken for a variant nobody types: 徳 and 悳 beside 德.
constexpr int64_t kSeldomCount = 100;
// Such a character is kept where at least this many common characters share
// its reading: ranked below them, it never shows among the first candidates.
constexpr size_t kCommonBeforeSeldom = 8;

struct FilterCounts {
  size_t phrasesUncommon = 0;  // holding an uncommon character
  size_t phrasesReading = 0;   // giving a character a reading no common dictionary gives
  size_t readings = 0;         // character readings no common dictionary gives
  size_t characters = 0;       // readings of traditional forms and seldom written characters
};

// Ideographs and their radicals, the characters the rule judges. Symbols,
// kana, letters and the numeral 〇 are outside it and always stay.
bool IsChineseCharacter(const std::string& character);

struct CodeTableCounts {
  size_t phrases = 0;     // holding an uncommon character
  size_t characters = 0;  // uncommon characters under a code that a common entry shares
};

// Code tables, whose order puts a single character before every phrase of its
// code: drops the phrases that hold an uncommon character, and the uncommon
// characters under a code that a common character or phrase shares. An
// uncommon character stays typeable under a code of its own.
void DropHidingEntries(const SimplifiedFilter& filter, std::vector<CodeTableEntry>& entries,
                       CodeTableCounts& counts);

// Drops the phrases that hold an uncommon character.
void DropUncommonPhrases(const SimplifiedFilter& filter, std::vector<PhraseEntry>& phrases,
                         FilterCounts& counts);

// Drops the character readings of traditional forms, and those of characters
// outside GB2312 counted below kSeldomCount whose reading has fewer than
// kCommonBeforeSeldom common characters.
void DropUnusedCharacters(const SimplifiedFilter& filter, std::vector<CharReading>& readings,
                          FilterCounts& counts);

// Drops the phrases and the character readings whose readings no common
// dictionary gives.
void DropUnknownReadings(const SimplifiedFilter& filter, std::vector<PhraseEntry>& phrases,
                         std::vector<CharReading>& readings, FilterCounts& counts);

// The toneless syllable of a pinyin reading with tone marks ("lüè" -> "lve",
// "ńg" -> "ng"); "" when it holds anything but letters and tone marks.
std::string TonelessSyllable(const std::string& marked);
