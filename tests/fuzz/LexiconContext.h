// The pinyin side of the engine as the dictionary and segmenter targets need
// it: the syllable model, the fuzzy tables and the character table, started
// once per process on the small character table of the seed corpus. Targets
// that map their own file over it run queries through these helpers.
#pragma once

#include <string>
#include <vector>

#include "engine/base/CandNode.h"
#include "engine/pinyin/PinYinManager.h"

namespace tavrini::fuzz {

// Starts the pinyin singletons once, with no fuzzy options; later calls do nothing.
void StartPinYinLexicon();

// The splits of typed letters, as the query road makes them.
std::vector<SplitPinYinVector> SplitsOf(const std::string& letters);

// What every pinyin dictionary target asks for: the splits of letters from
// one syllable to a sentence, with initials only and a syllable the tables do
// not know, followed by the splits of `extra` (letters taken from the input).
// The fixed ones are made once: splitting costs more than the lookups.
std::vector<SplitPinYinVector> QuerySplits(const std::string& extra);

// Owns the candidates that a reader hands out.
struct OwnedCandidates {
  CandList list;
  OwnedCandidates() = default;
  OwnedCandidates(const OwnedCandidates&) = delete;
  OwnedCandidates& operator=(const OwnedCandidates&) = delete;
  ~OwnedCandidates() { ClearVectorObject2(&list); }
};

}  // namespace tavrini::fuzz
