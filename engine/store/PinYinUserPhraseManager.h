// Pinyin user phrases of the letter keyboard: the table "PinYinUserPhraseV2"
// that both pinyin pads share, its creation and its one-time upgrade from
// "PinYinUserPhraseV1", the query by initials and code pattern, and learning.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/store/BaseDBTable.h"

extern const char* const lpszCreatePinYinUserPhraseTableV2;
extern const char* const lpszInsertPinYinUserPhraseTableV2;
extern const char* const lpszInsertPinYinUserPhraseTableV2ForUpgrade;
extern const char* const lpszUpdatePinYinUserPhraseTableV2;
extern const char* const lpszQueryDataBySMCodeAndCodeV2;
extern const char* const lpszQueryDataByHSMCodeAndCodeV2;
// The letter keyboard's table before "PinYinUserPhraseV2".
extern const char* const kOldPinYinUserPhraseTable;

// One row on its way from an old table into "PinYinUserPhraseV2". The strings
// hold the values as stored (no SQL quoting).
struct _userStruct {
  std::string Code;
  std::string SMCode;
  std::string HSMCode;
  std::string GCurCode;
  std::string GCode;
  std::string GSplitCode;
  std::string GJPCode;
  std::string Word;
  int32_t Freq = 0;
};

// GJPCode of a row: the digits of the folded initials when there are any, else of the initials.
std::string MakeGJPCode(const std::string& initials, const std::string& foldedInitials);

// Learns a phrase that the user composed and chose (Freq is not read): its
// row is added where the table holds none of the same word, pinyin (Code) and
// typed digits (GCurCode), else that row counts one more use.
void LearnPinYinUserPhrase(ISqlCommand* command, const _userStruct& phrase);

// Moves the rows of `oldTable`, as `readRows` reads them (false when it
// could not read them all), into "PinYinUserPhraseV2" and drops `oldTable`,
// in one transaction that holds the write lock from before the read; on any
// failure it rolls back, so the old table keeps its rows. Refuses (false)
// unless every row of the old table was read. True when the old table is
// gone, also when another process moved its rows first.
bool MoveRowsIntoPinYinUserPhraseV2(ISqlCommand* command, const std::string& oldTable,
                                    const std::function<bool(std::vector<_userStruct>&)>& readRows);

class CPinYinUserPhraseManager : public CBaseDBTable {
 public:
  CPinYinUserPhraseManager() = default;
  ~CPinYinUserPhraseManager() override = default;

  int Init(const char* folder);
  int ConvertTable(int32_t version) override;
  int ConvertTable1To2();
  std::string OldTableName() const override;
  void ConvertData(std::vector<_userStruct>* records);
  int QueryData(const char* code, CandList* list);
  void DoQueryDataByCodeForPinYin(const char* code, CandList* list);
  int InsertData(CCandNode* candidate);
  void DoInsertData(CCandNode* candidate);
  using CBaseDBTable::DoInsertData;
  int SelectData(CCandNode* candidate);
  int DoUpdate(CCandNode* candidate) override;
  int DoCreateTable() override;
};
