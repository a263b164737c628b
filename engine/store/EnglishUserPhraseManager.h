// English words the user has chosen ("EnglishUserV1"), found again by a letter
// prefix or by the nine-key digits of a prefix.
#pragma once

#include <string>

#include "engine/store/BaseDBTable.h"

extern const char* const lpszCreateEnglishUserTableV1;
extern const char* const lpszQueryEnglishUserTableV1;
extern const char* const lpszQueryEnglishUserTableF9GV1;
extern const char* const lpszInsertEnglishUserTableV1;
extern const char* const lpszUpdateEnglishUserTableV1;

class CEnglishUserPhraseManager : public CBaseDBTable {
 public:
  CEnglishUserPhraseManager() = default;
  ~CEnglishUserPhraseManager() override = default;

  int Init();
  // Every stored word whose Word (letters) or Code (digits, `nineKey`) begins with `code`. Always 1.
  int QueryData(const char* code, CandList* list, bool nineKey);
  // Stores a word of lower-case letters a-z only; 0 for any other word.
  int InsertData(const std::string& word);
  int SelectData(CCandNode* candidate);
  int DoCreateTable() override;
  int DoUpdate(CCandNode* candidate) override;
};
