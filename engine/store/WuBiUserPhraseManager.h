// The two Wubi user tables with the same columns: user phrases
// ("WuBiUserPhraseV1", candidates of type 7) and short phrases
// ("DuanYuUserPhraseV1", type 25).
#pragma once

#include "engine/store/BaseDBTable.h"

extern const char* const lpszCreateWuBiUserPhraseTableV1;
extern const char* const lpszCreateDuanYuUserPhraseTableV1;
extern const char* const lpszInsertWuBiUserPhraseTableV1;
extern const char* const lpszUpdateWuBiUserPhraseTableV1;
extern const char* const lpszUpdateDuanYuUserPhraseTableV1;

class CWuBiUserPhraseManager : public CBaseDBTable {
 public:
  CWuBiUserPhraseManager() = default;
  ~CWuBiUserPhraseManager() override = default;

  int Init(const char* folder);
  // Exact rows into `exactList`; for a three-letter code also the rows of that
  // code plus one more character into `prefixList`. 0 for a code under 3 bytes.
  int QueryData(const char* code, CandList* exactList, CandList* prefixList);
  void DoQueryDataByCode(const char* code, CandList* list);
  // `pattern` is a LIKE pattern with "\" as escape character (EscapeLikePattern).
  void DoFuzzyQueryDataByCode(const char* pattern, CandList* list);
  // Stores the candidate's code and word as a new row with Freq 1; the
  // candidate gets the new row's id (0 when the insert failed).
  int InsertData(CCandNode* candidate);
  void DoInsertData(CCandNode* candidate);
  using CBaseDBTable::DoInsertData;
  int SelectData(CCandNode* candidate);
  int DoCreateTable() override;
  int DoUpdate(CCandNode* candidate) override;
};

class CDuanYuUserPhraseManager : public CBaseDBTable {
 public:
  CDuanYuUserPhraseManager() = default;
  ~CDuanYuUserPhraseManager() override = default;

  int Init(const char* folder);
  // Exact rows, then (for a code of 3 or more bytes) every row whose code begins with it.
  int QueryData(const char* code, CandList* list);
  void DoQueryDataByCode(const char* code, CandList* list);
  void DoFuzzyQueryDataByCode(const char* pattern, CandList* list);
  int SelectData(CCandNode* candidate);
  int DoCreateTable() override;
  int DoUpdate(CCandNode* candidate) override;
};
