// Wubi custom phrases and symbol categories from "WuBiCustomPhraseV1": a
// four-letter code gives its custom phrases at their list positions, "zz" plus
// two letters the symbols of one category, and "zz" alone the category list.
// The engine only reads this table.
#pragma once

#include <string>

#include "engine/store/BaseDBTable.h"

extern const char* const lpszCreateWuBiCustomPhraseTableV1;
extern const char* const lpszQueryWuBiCustomPhraseTableV1;
extern const char* const lpszQueryZZWuBiCustomPhraseTableV1;
extern const char* const lpszUpdateWuBiCustomPhraseTableV1;

class CWuBiCustomPhraseManager : public CBaseDBTable {
 public:
  CWuBiCustomPhraseManager() = default;
  ~CWuBiCustomPhraseManager() override = default;

  int Init(const char* folder);
  // 0 when the code holds a "'" (nothing appended), else 1.
  int QueryData(const char* code, CandList* list);
  void DoQueryDataByCode(const char* code, CandList* list);
  // The Word of the first row coded `code`, or empty.
  void DoQueryDataByComp(const char* code, std::string& word);
  void DoQueryDataByZZ(CandList* list);
  int DoCreateTable() override;
  int DoUpdate(CCandNode* candidate) override;

 private:
  void AppendCategorySymbols(const std::string& code, CandList* list);

  bool m_bTableExists = false;
};
