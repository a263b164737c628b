// Pinyin user phrases of the nine-key pad. They live in "PinYinUserPhraseV2";
// this manager finds them by typed digits, learns them with the split they were
// chosen under, and once moves the rows of the old "PinYin9GUserPhraseV1".
#pragma once

#include <string>
#include <vector>

#include "engine/store/PinYinUserPhraseManager.h"

extern const char* const lpszQuery9GUserPhraseTableV2;
extern const char* const lpszQuery9GUserPhraseTableForLXV2;

class CPinYin9GUserPhraseManager : public CBaseDBTable {
 public:
  CPinYin9GUserPhraseManager() = default;
  ~CPinYin9GUserPhraseManager() override = default;

  int Init();
  void ConvertData(std::vector<_userStruct>* records);
  int QueryData(const char* digits, CandList* list);
  int QueryDataForLX(const char* digits, CandList* list);
  int InsertData(CCandNode* candidate, const std::string& split);
  void DoInsertData(CCandNode* candidate, const std::string& split);
  using CBaseDBTable::DoInsertData;
  int SelectData(CCandNode* candidate, const std::string& split);
  int DoCreateTable() override { return 0; }
  TableMaking MakeIfMissing() override;
  int DoUpdate(CCandNode* candidate) override;

 private:
  // Moves the old nine-key table's rows; the old table stays when anything
  // fails. True when it is gone.
  bool UpgradeOldTable(const std::string& oldTable);
};
