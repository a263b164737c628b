// Recent words ("LatelyUserPhraseV1"): per code, the words recorded under it
// with a recency position, a use count and the kind of input that recorded them.
#pragma once

#include "engine/store/BaseDBTable.h"

extern const char* const lpszCreateLatelyUserPhraseTableV1;
extern const char* const lpszCreateUniqueIndexLatelyUserPhraseTableV1;
extern const char* const lpszGetMaxPosV1;
extern const char* const lpszGetFreqV1;
extern const char* const lpszInsertLatelyUserPhraseTableForImeV1;
extern const char* const lpszUpdateLatelyUserPhraseTableV1;

class CLatelyUserPhraseManager : public CBaseDBTable {
 public:
  CLatelyUserPhraseManager() = default;
  ~CLatelyUserPhraseManager() override = default;

  int Init(const char* folder);
  // Appends the recent words of `code`, then deletes from the whole list every
  // candidate whose child type is not `type`. Always 1.
  int QueryData(EnumMBType type, const char* code, CandList* list);
  void DoQueryDataByCode(const char* code, CandList* list);
  // Records the candidate's word as the most recent of its code; 0 when the
  // code or the word is empty.
  int SelectData(CCandNode* candidate);
  void DoInsertDataForLately(CCandNode* candidate);
  int DoCreateTable() override;
  int DoUpdate(CCandNode* candidate) override;
};
