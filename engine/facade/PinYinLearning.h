// Learning from a committed pinyin candidate: a composed sentence becomes a
// user phrase of the pad it was typed on; a user phrase, recent word or
// contact name gains frequency in the user tables; a dictionary character or
// phrase gains a use count in its mapped dictionary file.
//
// The engine object runs this on the chosen candidate just before it hands the
// choice to the pinyin query object, which then frees the composer's
// candidates; so the candidate is still alive here.
#pragma once

#include <string>

class CCandNode;
struct CPickWrites;

class CPinYinLearning {
 public:
  CPinYinLearning() = delete;

  // Longest composed sentence stored as a user phrase, in code bytes (two per syllable).
  static constexpr size_t kMaxSentenceCodeBytes = 20;

  // `pinyin` is the chosen syllables joined by "'" on the nine-key pad and
  // empty on the letter keyboard; `nineKey` tells which pad the last query
  // came from. An absent candidate learns nothing.
  static void Learn(CCandNode* candidate, const std::string& pinyin, bool nineKey);
  // Learn, through `writes`: what another process's lock holds back is kept
  // there and learned with a later pick.
  static void Learn(CCandNode* candidate, const std::string& pinyin, bool nineKey, CPickWrites& writes);
};
