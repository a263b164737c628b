// Recent words: lookups by code and the recency bookkeeping of a choice.
#include "engine/store/LatelyUserPhraseManager.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/base/SolSingleton.h"
#include "engine/store/SqliteDBManager.h"

const char* const lpszCreateLatelyUserPhraseTableV1 =
    "create table if not exists LatelyUserPhraseV1( ID Integer PRIMARY KEY,Code TEXT,Word TEXT,Pos Integer, "
    "Freq Integer, "
    "ChildType Integer);";
const char* const lpszCreateUniqueIndexLatelyUserPhraseTableV1 =
    "create unique index if not exists LatelyUserPhraseV1_Index_Code on LatelyUserPhraseV1(Code desc, Word);";
const char* const lpszGetMaxPosV1 = "select max(Pos) from LatelyUserPhraseV1 where Code = ?";
const char* const lpszGetFreqV1 = "select Freq, Pos from LatelyUserPhraseV1 where Code = ? and Word = ?";
const char* const lpszInsertLatelyUserPhraseTableForImeV1 =
    "replace into LatelyUserPhraseV1 (Code, Word, Pos, Freq, ChildType) values (?, ?, ?, ?, ?);";
const char* const lpszUpdateLatelyUserPhraseTableV1 = "update LatelyUserPhraseV1 set Freq=? where ID=?";

namespace {

// Records word ?2 under code ?1 in one statement, so that picks made by
// several processes at once all count: the most recent word of its code keeps
// its position, any other goes above the highest; the count rises by one. A
// damaged or foreign file can hold any integer, so the position stops at the
// largest 32-bit one and the count at ?4.
const char* const kRecordLatelyUserPhraseV1 =
    "replace into LatelyUserPhraseV1 (Code, Word, Pos, Freq, ChildType) "
    "select ?1, ?2, case when old.Pos = top.Pos then top.Pos else min(top.Pos + 1, 2147483647) end, "
    "min(ifnull(old.Freq, 0) + 1, ?4), ?3 "
    "from (select ifnull(max(Pos), 0) as Pos from LatelyUserPhraseV1 where Code = ?1) as top "
    "left join (select ifnull(Pos, 0) as Pos, Freq from LatelyUserPhraseV1 where Code = ?1 and Word = ?2 "
    "limit 1) as old on 1;";

}  // namespace

int CLatelyUserPhraseManager::Init(const char*) {
  bool exists = false;
  InitShared("LatelyUserPhrase", LATELY_USER_TABLE_VERSION, exists);
  return 1;
}

int CLatelyUserPhraseManager::DoCreateTable() {
  return CreateTable();
}

int CLatelyUserPhraseManager::QueryData(EnumMBType type, const char* code, CandList* list) {
  if (list == nullptr) return 1;
  DoQueryDataByCode(code, list);
  auto kept = std::stable_partition(list->begin(), list->end(), [type](const CCandNode* node) {
    return node && node->m_nChildType == type;
  });
  for (auto it = kept; it != list->end(); ++it) delete *it;
  list->erase(kept, list->end());
  return 1;
}

void CLatelyUserPhraseManager::DoQueryDataByCode(const char* code, CandList* list) {
  if (code == nullptr || list == nullptr) return;
  ReadRows(FillTableName(lpszQueryDataByTableNameAndCodeV1, m_strTableName), {code},
           [&](ISqlDataReader& row) {
             auto node = std::make_unique<CCandNode>();
             node->m_nID = row.GetIntField(0, 0);
             node->m_sWord = row.GetStringField(2, "");
             node->m_sCode = row.GetStringField(1, "");
             node->m_sPinYin = node->m_sCode;
             node->m_nTotalFreq = row.GetIntField(3, 0);
             node->m_nFreq = row.GetIntField(4, 0);
             node->m_nType = MB_LATELY;
             node->m_nChildType = row.GetIntField(5, 0);
             AddCandidate(list, std::move(node));
           });
}

int CLatelyUserPhraseManager::SelectData(CCandNode* candidate) {
  if (candidate == nullptr || candidate->m_sCode.empty() || candidate->m_sWord.empty()) return 0;
  DoInsertDataForLately(candidate);
  return 1;
}

void CLatelyUserPhraseManager::DoInsertDataForLately(CCandNode* candidate) {
  Execute(kRecordLatelyUserPhraseV1,
          {candidate->m_sCode, candidate->m_sWord, candidate->m_nChildType, kMaxStoredFreq});
}

int CLatelyUserPhraseManager::DoUpdate(CCandNode* candidate) {
  if (candidate == nullptr || candidate->m_nID < 1) return 0;
  return Execute(lpszUpdateLatelyUserPhraseTableV1, {CapStoredFreq(candidate->m_nFreq), candidate->m_nID});
}
