// Wubi user phrases and short phrases: lookups by code, learning of choices.
#include "engine/store/WuBiUserPhraseManager.h"

#include <cstring>
#include <memory>
#include <string>

#include "engine/base/CommonUtil.h"
#include "engine/base/SolSingleton.h"
#include "engine/store/SqliteDBManager.h"

// Keeps Wubi user phrases and short phrases in two tables with the same columns (ID, Code, Word,
// Freq), using CBaseDBTable's ReadRows and Execute. Each row read becomes a candidate through
// MakeCandidate, typed by the table it came from. InsertData learns a new user phrase with Freq 1
// and hands the candidate the new row's id, and SelectData and DoUpdate use that id to reach the
// row again. SelectData raises the count held in the candidate with NextUseCount and the stored
// one with RaiseFreq.
const char* const lpszCreateWuBiUserPhraseTableV1 =
    "create table if not exists WuBiUserPhraseV1( ID Integer PRIMARY KEY,Code TEXT,Word TEXT,Freq Integer);";
const char* const lpszCreateDuanYuUserPhraseTableV1 =
    "create table if not exists DuanYuUserPhraseV1( ID Integer PRIMARY KEY,Code TEXT,Word TEXT,Freq "
    "Integer);";
const char* const lpszInsertWuBiUserPhraseTableV1 = "insert into WuBiUserPhraseV1 values(NULL, ?, ?, ?);";
const char* const lpszUpdateWuBiUserPhraseTableV1 =
    "update WuBiUserPhraseV1 set Code=?, Word=?, Freq=? where ID=?";
const char* const lpszUpdateDuanYuUserPhraseTableV1 =
    "update DuanYuUserPhraseV1 set Code=?, Word=?, Freq=? where ID=?";

namespace {

// Both tables have the columns ID, Code, Word, Freq.
std::unique_ptr<CCandNode> MakeCandidate(ISqlDataReader& row, int32_t type) {
  auto node = std::make_unique<CCandNode>();
  // Fields are read by index in the column order ID, Code, Word, Freq.
  node->m_nID = row.GetIntField(0, 0);
  node->m_sWord = row.GetStringField(2, "");
  node->m_sCode = row.GetStringField(1, "");
  node->m_sPinYin = node->m_sCode;
  node->m_nFreq = row.GetIntField(3, 0);
  node->m_nType = type;
  return node;
}

}  // namespace

// ------------------------------------------------------------- user phrases

int CWuBiUserPhraseManager::Init(const char*) {
  bool exists = false;
  InitShared("WuBiUserPhrase", WU_BI_USER_TABLE_VERSION, exists);
  return 1;
}

int CWuBiUserPhraseManager::DoCreateTable() {
  return CreateTable();
}

int CWuBiUserPhraseManager::QueryData(const char* code, CandList* exactList, CandList* prefixList) {
  size_t length = code ? std::strlen(code) : 0;
  // A null code or one under three bytes returns 0 and nothing is looked up.
  if (length < 3) return 0;
  DoQueryDataByCode(code, exactList);
  // EscapeLikePattern makes the code match literally and "_" matches exactly one more character:
  // "abc" becomes "abc_", which matches "abcd" but not "abcde". Longer codes get exact rows only.
  if (length == 3) DoFuzzyQueryDataByCode((EscapeLikePattern(code) + "_").c_str(), prefixList);
  return 1;
}

void CWuBiUserPhraseManager::DoQueryDataByCode(const char* code, CandList* list) {
  if (code == nullptr || list == nullptr) return;
  ReadRows(FillTableName(lpszQueryDataByTableNameAndCodeV1, m_strTableName), {code},
           [&](ISqlDataReader& row) { AddCandidate(list, MakeCandidate(row, MB_WB_USER)); });
}

void CWuBiUserPhraseManager::DoFuzzyQueryDataByCode(const char* pattern, CandList* list) {
  if (pattern == nullptr || list == nullptr) return;
  ReadRows(FillTableName(lpszFuzzyQueryDataByTableNameAndCodeV1, m_strTableName), {pattern},
           [&](ISqlDataReader& row) { AddCandidate(list, MakeCandidate(row, MB_WB_USER)); });
}

int CWuBiUserPhraseManager::InsertData(CCandNode* candidate) {
  // A word that IsContainAToZ flags is not learned, and 0 is returned.
  if (candidate == nullptr || CommonUtil::IsContainAToZ(candidate->m_sWord)) return 0;
  // A local copy is inserted, so the caller's candidate keeps its own frequency and type and only
  // gets the id back; 1 is returned even when the insert failed and the id is 0.
  CCandNode local;
  local.m_sCode = candidate->m_sCode;
  local.m_sWord = candidate->m_sWord;
  local.m_sPinYin = candidate->m_sCode;
  local.m_nFreq = 1;
  local.m_nType = MB_WB_USER;
  DoInsertData(&local);
  candidate->m_nID = local.m_nID;
  return 1;
}

void CWuBiUserPhraseManager::DoInsertData(CCandNode* candidate) {
  // The new row's own id, not the table's highest: after a failed insert the
  // highest id belongs to another row, and a later update would reach it.
  candidate->m_nID = 0;
  // The frequency goes through CapStoredFreq before it is stored.
  if (Execute(lpszInsertWuBiUserPhraseTableV1,
              {candidate->m_sCode, candidate->m_sWord, CapStoredFreq(candidate->m_nFreq)})) {
    // Read from the same command right after the insert that succeeded, so it is this row's id.
    candidate->m_nID = static_cast<int32_t>(m_pCommand->GetLastInsertRowId());
  }
}

int CWuBiUserPhraseManager::SelectData(CCandNode* candidate) {
  if (candidate == nullptr || CommonUtil::IsContainAToZ(candidate->m_sWord)) return 0;
  // The candidate's own count is advanced as well, so what is shown matches the raised stored
  // value.
  candidate->m_nFreq = NextUseCount(candidate->m_nFreq);
  RaiseFreq(candidate->m_nID, kShownAsStored);
  return 1;
}

int CWuBiUserPhraseManager::DoUpdate(CCandNode* candidate) {
  // An ID below 1 names no row, so 0 is returned without touching the table.
  if (candidate == nullptr || candidate->m_nID < 1) return 0;
  return Execute(lpszUpdateWuBiUserPhraseTableV1, {candidate->m_sCode, candidate->m_sWord,
                                                   CapStoredFreq(candidate->m_nFreq), candidate->m_nID});
}

// ------------------------------------------------------------ short phrases

int CDuanYuUserPhraseManager::Init(const char*) {
  bool exists = false;
  InitShared("DuanYuUserPhrase", DUAN_YU_TABLE_VERSION, exists);
  return 1;
}

int CDuanYuUserPhraseManager::DoCreateTable() {
  return CreateTable();
}

int CDuanYuUserPhraseManager::QueryData(const char* code, CandList* list) {
  // A null code returns 1 here, unlike the user-phrase lookup, which returns 0.
  if (code == nullptr) return 1;
  DoQueryDataByCode(code, list);
  // The "%" matches any ending, so "abc" becomes "abc%" and reaches every code that begins with
  // "abc"; both lookups append to the same list.
  if (std::strlen(code) >= 3) DoFuzzyQueryDataByCode((EscapeLikePattern(code) + "%").c_str(), list);
  return 1;
}

void CDuanYuUserPhraseManager::DoQueryDataByCode(const char* code, CandList* list) {
  if (code == nullptr || list == nullptr) return;
  ReadRows(FillTableName(lpszQueryDataByTableNameAndCodeV1, m_strTableName), {code},
           [&](ISqlDataReader& row) { AddCandidate(list, MakeCandidate(row, MB_DUANYU)); });
}

void CDuanYuUserPhraseManager::DoFuzzyQueryDataByCode(const char* pattern, CandList* list) {
  if (pattern == nullptr || list == nullptr) return;
  ReadRows(FillTableName(lpszFuzzyQueryDataByTableNameAndCodeV1, m_strTableName), {pattern},
           [&](ISqlDataReader& row) { AddCandidate(list, MakeCandidate(row, MB_DUANYU)); });
}

int CDuanYuUserPhraseManager::SelectData(CCandNode* candidate) {
  // Unlike user phrases, no check is made on the word's letters.
  if (candidate == nullptr) return 0;
  candidate->m_nFreq = NextUseCount(candidate->m_nFreq);
  RaiseFreq(candidate->m_nID, kShownAsStored);
  return 1;
}

int CDuanYuUserPhraseManager::DoUpdate(CCandNode* candidate) {
  // An ID below 1 names no row, so 0 is returned without touching the table.
  if (candidate == nullptr || candidate->m_nID < 1) return 0;
  return Execute(lpszUpdateDuanYuUserPhraseTableV1, {candidate->m_sCode, candidate->m_sWord,
                                                     CapStoredFreq(candidate->m_nFreq), candidate->m_nID});
}
