// The multi-character phrase list with weights, shared by the association
// dictionary and the pinyin phrase dictionary: luna_pinyin.table.txt
// (traditional script) converted to simplified with OpenCC's t2s, identical
// (word, pinyin) pairs merged by summing weights, words with characters outside
// the Basic Multilingual Plane or without a simplified form of the same length
// dropped, "lve"/"nve" spelled as the engine spells them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PhraseEntry {
  std::string word;    // UTF-8, simplified, two or more characters
  std::string pinyin;  // syllables separated by single spaces
  int64_t weight = 0;
};

// Reads the table at `path`. On failure returns false and sets `error` to a
// one-line message naming the file.
bool ReadPhraseTable(const std::string& path, std::vector<PhraseEntry>& out, std::string& error);

// Converts every word to simplified with OpenCC's t2s in one call; a word
// whose length would change becomes "". False with a one-line message when
// OpenCC cannot be used.
bool ConvertToSimplified(std::vector<std::string>& words, std::string& error);
