// The dictionary half of a pinyin query: splits the typed pinyin, asks the
// single-character dictionary, the sentence composer and the cell
// dictionaries about each split, and sorts what they return into seven
// buckets that the pinyin query object reads in place.
//
// Ownership of the buckets' candidates: single same, single match and phrase
// long own theirs; phrase same, phrase match, phrase abnormal and phrase
// abnormal match borrow theirs from the composer's sentence cache and the
// cell-dictionary results, which SelectData frees (and so empties them too).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/CandNode.h"

class CPinYinQueryManager {
 public:
  CPinYinQueryManager();
  ~CPinYinQueryManager();
  CPinYinQueryManager(const CPinYinQueryManager&) = delete;
  CPinYinQueryManager& operator=(const CPinYinQueryManager&) = delete;

  // Creates the buckets and initialises the composer; returns 1.
  int Init();

  CandList* GetPYSingleSameVectorCandNode() { return m_pSingleSame; }
  CandList* GetPYSingleMatchVectorCandNode() { return m_pSingleMatch; }
  CandList* GetPYPhraseSameVectorCandNode() { return m_pPhraseSame; }
  CandList* GetPYPhraseMatchVectorCandNode() { return m_pPhraseMatch; }
  CandList* GetPYPhraseLongVectorCandNode() { return m_pPhraseLong; }
  CandList* GetPYPhraseAbnormalVectorCandNode() { return m_pPhraseAbnormal; }
  CandList* GetPYPhraseAbnormalMatchVectorCandNode() { return m_pPhraseAbnormalMatch; }

  // Letter-keyboard query of `code`; returns 1.
  int QueryData(const char* code, bool clearFirst);
  // Nine-key query of pinyin readings ("'" between syllables). The caller has
  // emptied the buckets.
  void Query9GData(std::vector<std::string>* readings);
  // How many words the query shows (0: no limit). The nine-key pad's partial
  // single characters that a list of that many words cannot reach are not
  // kept: one keystroke of one-letter syllables read tens of thousands. That
  // list passes over no recent words.
  void SetShownLimit(int32_t words) { m_nShownLimit = words; }

  // Keeps at most one composed sentence in phrase same.
  void OnlyOneCheck(const char* code);
  // Drops composed sentences from phrase abnormal when single same is not empty.
  void CheckIsLegal();
  // Keeps the entries of one word length.
  void DeleteLongerSplit(CandList* list);
  // After a choice: frees the composer's and the cell dictionaries' candidates.
  void SelectData();

  int32_t GetMinSplitSize() const { return m_nMinSplitSize; }

 private:
  // Empties every bucket, deleting the candidates of those that own theirs.
  void ClearBuckets();
  // Empties the buckets that borrow their candidates.
  void ForgetBorrowed();

  CandList* m_pSingleSame;
  CandList* m_pSingleMatch;
  CandList* m_pPhraseSame;
  CandList* m_pPhraseMatch;
  CandList* m_pPhraseLong;
  CandList* m_pPhraseAbnormal;
  CandList* m_pPhraseAbnormalMatch;
  int32_t m_nMinSplitSize;
  int32_t m_nShownLimit = 0;
};
