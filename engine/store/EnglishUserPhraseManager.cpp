// English user words: prefix lookups and use counts.
#include "engine/store/EnglishUserPhraseManager.h"

#include "engine/base/CommonUtil.h"
#include "engine/base/SolSingleton.h"
#include "engine/store/SqliteDBManager.h"

const char* const lpszCreateEnglishUserTableV1 =
    "create table if not exists EnglishUserV1(ID integer PRIMARY KEY, Code Text, Word Text, Freq integer)";
const char* const lpszQueryEnglishUserTableV1 = "select * from EnglishUserV1 where Word like ? escape '\\'";
const char* const lpszQueryEnglishUserTableF9GV1 =
    "select * from EnglishUserV1 where Code like ? escape '\\';";
const char* const lpszInsertEnglishUserTableV1 = "insert into EnglishUserV1 values(NULL, ?, ?, 0);";
const char* const lpszUpdateEnglishUserTableV1 = "update EnglishUserV1 set Freq=? where ID= ?;";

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
    auto* node = new CCandNode();
    node->m_nID = row.GetIntField(0, 0);
    node->m_sWord = row.GetStringField(2, "");
    node->m_sPinYin = node->m_sWord;
    node->m_sCode = node->m_sWord;
    node->m_nType = MB_EN_USER;
    node->m_nFreq = row.GetIntField(3, 0);
    list->push_back(node);
  });
  return 1;
}

int CEnglishUserPhraseManager::InsertData(const std::string& word) {
  if (!CommonUtil::IsAllLower(word)) return 0;
  Execute(lpszInsertEnglishUserTableV1, {NineKeyDigits(word), word});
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
