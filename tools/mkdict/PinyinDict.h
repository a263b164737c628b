// Builder of the pinyin dictionaries: the character table "py.s.dat", the
// single-character tree "py.s.idx" and the phrase tree "py.u.v1.idx", from
// character readings with counts and phrases with weights.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/mkdict/PhraseSource.h"

// One reading of one character.
struct CharReading {
  std::string character;  // one UTF-8 character
  std::string pinyin;     // one syllable
  int64_t count = 0;
};

struct PinyinDictFiles {
  std::string charTable;   // py.s.dat
  std::string singleTree;  // py.s.idx
  std::string phraseTree;  // py.u.v1.idx
  // What went in, for the report.
  size_t syllables = 0;
  size_t characters = 0;  // (character, syllable) pairs on the lines
  size_t phrases = 0;
  size_t skippedReadings = 0;
  size_t skippedPhrases = 0;
};

// Reads the single-character rows of a pinyin_simp-style dictionary (YAML
// header ended by "...", then word<TAB>pinyin<TAB>count). False with a
// one-line message naming the file when it cannot be read.
bool ReadCharReadings(const std::string& path, std::vector<CharReading>& out, std::string& error);

// The engine's spelling of a syllable of the sources ("lve" -> "lue"), or ""
// when the engine has no such syllable.
std::string NormalizeSyllable(const std::string& syllable);

// Builds the three files. Readings and phrases with a syllable the engine does
// not know, characters outside the Basic Multilingual Plane and bad UTF-8 are
// left out and counted. With `isCommon`, a line's characters for which it is
// false rank below all others of the line, whatever their counts.
PinyinDictFiles BuildPinyinDicts(const std::vector<CharReading>& readings,
                                 const std::vector<PhraseEntry>& phrases,
                                 const std::function<bool(const std::string&)>& isCommon = {});

// Splits UTF-8 text into its characters; false on bad UTF-8 or a character
// outside the Basic Multilingual Plane.
bool SplitCharacters(const std::string& word, std::vector<std::string>& characters);

// Scales weights into [0, limit] keeping their order.
int64_t ScaleWeight(int64_t weight, int64_t maxWeight, int64_t limit);
