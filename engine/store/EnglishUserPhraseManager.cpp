// English user words: prefix lookups and use counts.
#include "engine/store/EnglishUserPhraseManager.h"

#include <memory>

#include "engine/base/CommonUtil.h"
#include "engine/base/SolSingleton.h"
#include "engine/store/SqliteDBManager.h"

const char* const lpszCreateEnglishUserTableV1 =
    "create table if not exists EnglishUserV1(ID integer PRIMARY KEY, Code Text, Word Text, Freq integer)";
// A word is one row (an older database may hold several of one word). The
// rows of one word are shown once, as the first row, with the count that the
// same picks would have left in one row: each row stands for the pick that
// stored it with 0, so the counts add up with one more for every row but the
// first, and stop at the largest count stored (kMaxStoredFreq). A single row
// is shown as it is stored. The words come in the order they were stored.
const char* const lpszQueryEnglishUserTableV1 =
    "select min(ID), Code, Word, case count(*) when 1 then min(Freq) else min(sum(ifnull(Freq, 0) + 1) - 1, "
    "65534) end from EnglishUserV1 where Word like ? escape '\\' group by Word, Code order by min(ID)";
const char* const lpszQueryEnglishUserTableF9GV1 =
    "select min(ID), Code, Word, case count(*) when 1 then min(Freq) else min(sum(ifnull(Freq, 0) + 1) - 1, "
    "65534) end from EnglishUserV1 where Code like ? escape '\\' group by Word, Code order by min(ID)";
// Added only where the table holds no row of the word.
const char* const lpszInsertEnglishUserTableV1 =
    "insert into EnglishUserV1(Code, Word, Freq) select ?1, ?2, 0 where not exists (select 1 from "
    "EnglishUserV1 where Word = ?2 and Code = ?1);";
const char* const lpszUpdateEnglishUserTableV1 = "update EnglishUserV1 set Freq=? where ID= ?;";
// The word's row that the lists show (the first), counted once more.
const char* const kRaiseEnglishUserWordV1 =
    "update EnglishUserV1 set Freq = min(ifnull(Freq, 0) + 1, ?3) where ID = (select min(ID) from "
    "EnglishUserV1 where Word = ?2 and Code = ?1);";

int CEnglishUserPhraseManager::Init() {
  bool exists = false;
  InitShared("EnglishUser", ENGLISH_USER_TABLE_VERSION, exists);
  return 1;
}

int CEnglishUserPhraseManager::DoCreateTable() {
  return CreateTable();
}

int CEnglishUserPhraseManager::QueryData(const char* code, CandList* list, bool nineKey) {
  if (code == nullptr || list == nullptr) return 1;
  const char* sql = nineKey ? lpszQueryEnglishUserTableF9GV1 : lpszQueryEnglishUserTableV1;
  ReadRows(sql, {EscapeLikePattern(code) + "%"}, [&](ISqlDataReader& row) {
    auto node = std::make_unique<CCandNode>();
    node->m_nID = row.GetIntField(0, 0);
    node->m_sWord = row.GetStringField(2, "");
    node->m_sPinYin = node->m_sWord;
    node->m_sCode = node->m_sWord;
    node->m_nType = MB_EN_USER;
    node->m_nFreq = row.GetIntField(3, 0);
    AddCandidate(list, std::move(node));
  });
  return 1;
}

int CEnglishUserPhraseManager::InsertData(const std::string& word) {
  if (!CommonUtil::IsAllLower(word)) return 0;
  // Another process may have stored the word since this one listed it: the
  // pick then counts in that row.
  const std::string digits = NineKeyDigits(word);
  LearnInOneRow(m_pCommand, lpszInsertEnglishUserTableV1, {digits, word}, kRaiseEnglishUserWordV1,
                {digits, word, kMaxStoredFreq});
  return 1;
}

int CEnglishUserPhraseManager::SelectData(CCandNode* candidate) {
  if (candidate == nullptr) return 0;
  candidate->m_nFreq = NextUseCount(candidate->m_nFreq);
  RaiseFreq(candidate->m_nID, kShownAsStored);
  return 1;
}

int CEnglishUserPhraseManager::DoUpdate(CCandNode* candidate) {
  if (candidate == nullptr || candidate->m_nID < 1) return 0;
  return Execute(lpszUpdateEnglishUserTableV1, {CapStoredFreq(candidate->m_nFreq), candidate->m_nID});
}
