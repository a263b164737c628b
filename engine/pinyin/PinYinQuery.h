// The query object of both pinyin pads: gathers recent words, English words,
// the query manager's buckets, user phrases and contact names for one input,
// and orders them into the one result list the keyboard shows (no word twice).
//
// Ownership: the seven buckets are borrowed from the query manager; the user
// list, both contact lists and the association list own their candidates;
// the merge list, the result list and the word map only point at candidates
// owned elsewhere. After a choice the composer's candidates are freed, so the
// result list and the word map are emptied with them (ReleaseAfterChoice).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/CandNode.h"
#include "engine/lexicons/BaseQuery.h"

class PinYinQuery : public BaseQuery {
 public:
  PinYinQuery();
  ~PinYinQuery() override;

  int FillResult() override;
  int QueryData(const std::string& code) override;
  int Query9GData(const std::string& digits) override;
  int QuerySelect9GData(const std::string& chosen, const std::string& digits) override;
  void DoOrderCustomPhraseVectorCandNode() override {}
  int SelectCand(const std::string& word) override;
  int DoSelectData(CCandNode* node, const std::string& text) override;

  // Creates the own lists and borrows the query manager's buckets, which must
  // have been initialised.
  void Init();
  void ResetObject();

  // The per-reading dictionary and contact queries of the nine-key pad; past
  // `maxReadings` the readings after the first are dropped.
  // Tells the composer the typed code and how many words the list shows.
  void BeginComposition(const std::string& code) const;
  void DoQuery9GData(const std::string& firstSingle, std::vector<std::string>* readings,
                     size_t maxReadings = SIZE_MAX);
  // The nine-key ordering.
  int Fill9GResult();

  // Placement of candidates at fixed positions instead of by order.
  void DoFillPhoneData(CandList* list, int32_t start);
  void DoFillPhraseToSingleVectorCandNode(CandList* list);
  void DoFillAbnormalUsePinYinPhraseToAllPinYinPhraseVectorCandNode(CandList* list);
  void FillMultipleToSingle(CandList* list);

  // Releases the composer's candidates and forgets every pointer to them.
  void ReleaseAfterChoice();

  bool Is9G() const { return m_b9G; }
  int32_t GetMaxCandSize() const { return m_nMaxCandSize; }
  // How many candidates each dictionary may return per reading when the
  // nine-key digits have `readings` readings.
  static int32_t NineKeyQueryCap(int32_t maxCandidates, int32_t readings);
  // True when every piece between apostrophes of `fixed` is one syllable or
  // one initial, as the pad's reading choices join them.
  static bool IsKeyboardFixedPinYin(const std::string& fixed);
  // Readings composed after fixed text of another shape: each reading makes a
  // sentence of the whole fixed text, whose letters split into many partial
  // syllables, so that dozens of readings cost tens of milliseconds.
  static constexpr size_t kMaxReadingsAfterOddFixed = 4;

 protected:
  // The word map entry of `node`: entered when absent; repointed to `node`
  // when present and `node`'s code is longer. True when it was entered.
  bool EnterWord(CCandNode* node);

  CandList* m_pSingleSame = nullptr;
  CandList* m_pSingleMatch = nullptr;
  CandList* m_pMergeList = nullptr;
  CandList* m_pPhraseSame = nullptr;
  CandList* m_pPhraseMatch = nullptr;
  CandList* m_pPhraseLong = nullptr;
  CandList* m_pPhraseAbnormal = nullptr;
  CandList* m_pPhraseAbnormalMatch = nullptr;
  CandList* m_pUserList = nullptr;
  CandList* m_pPhoneList1 = nullptr;
  CandList* m_pPhoneList2 = nullptr;
  CandList* m_pAssociationList = nullptr;
  bool m_bAbnormal = false;
};
