// Contact names: import, lookups by initials and pinyin pattern, use counts.
#include "engine/store/PhoneBookManager.h"

#include "engine/base/CommonUtil.h"
#include "engine/base/PinYinServices.h"
#include "engine/base/SolSingleton.h"
#include "engine/store/SqliteDBManager.h"

const char* const lpszCreatePhoneBookTableV1 =
    "create table PhoneBookV1(ID integer PRIMARY KEY, Code Text, Word Text, SMCode Text, HSMCode Text,Freq "
    "integer)";
const char* const lpszQueryPhoneBookTableBySMCodeAndCodeV1 =
    "select * from PhoneBookV1 where ID in (select ID from PhoneBookV1 where SMCode = ?) and Code like ? "
    "ORDER BY "
    "Freq DESC;";
const char* const lpszQueryPhoneBookTableByHSMCodeAndCodeV1 =
    "select * from PhoneBookV1 where ID in (select ID from PhoneBookV1 where SMCode = ? or HSMCode = ? ) and "
    "Code "
    "like ? ORDER BY Freq DESC;";
const char* const lpszQueryPhoneBookTableForWordV1 = "select count(ID) from PhoneBookV1 where Word=?;";
const char* const lpszInsertPhoneBookTableV1 = "insert into PhoneBookV1 values(NULL, ?, ?, ?, ?, 0);";
const char* const lpszUpdatePhoneBookTableV1 = "update PhoneBookV1 set Freq=? where ID= ?;";
const char* const kCountPhoneBookNamesV1 = "select count(ID) from PhoneBookV1;";

int CPhoneBookManager::Init() {
  m_nNameCount = -1;
  bool exists = false;
  InitShared("PhoneBook", PHONE_BOOK_TABLE_VERSION, exists);
  return 1;
}

bool CPhoneBookManager::HasNames() {
  if (!CanRead() || m_bClearPending) return false;
  if (m_nNameCount < 0) m_nNameCount = QueryInt(kCountPhoneBookNamesV1, {}, -1);
  return m_nNameCount != 0;
}

int CPhoneBookManager::DoCreateTable() {
  return m_pCommand ? m_pCommand->ExecuteNonQuery(lpszCreatePhoneBookTableV1) : 0;
}

void CPhoneBookManager::Query(const std::string& indexCode, CandList* list, bool atLeastOne) {
  ReadRowsByPinYin(indexCode, lpszQueryPhoneBookTableBySMCodeAndCodeV1,
                   lpszQueryPhoneBookTableByHSMCodeAndCodeV1, [&](ISqlDataReader& row) {
                     auto* node = new CCandNode();
                     node->m_nID = row.GetIntField(0, 0);
                     node->m_sWord = row.GetStringField(2, "");
                     node->m_sPinYin = row.GetStringField(1, "");
                     node->m_sCode = GetPinYinServices().GetPYIndex(node->m_sPinYin);
                     node->m_nType = MB_PHONE_BOOK;
                     int32_t freq = row.GetIntField(5, 0);
                     node->m_nFreq = atLeastOne && freq < 1 ? 1 : freq;
                     list->push_back(node);
                   });
}

int CPhoneBookManager::QueryData(const char* code, CandList* firstList, CandList* secondList) {
  // Without a name in the table none can come back; the pinyin split is the costly part.
  if (code == nullptr || !HasNames()) return 1;
  std::string syllables;
  std::string indexCode = GetPinYinServices().GetPYIndex(code, syllables);
  std::string pattern, initials;
  MakeQueryCondition(pattern, initials, indexCode);
  // An open syllable before the last one sends the names to the second list.
  size_t wildcard = pattern.find('%');
  bool openBeforeLast = wildcard != std::string::npos && wildcard + 1 < pattern.size();
  CandList* target = openBeforeLast ? secondList : firstList;
  if (target != nullptr) Query(indexCode, target, true);
  return 1;
}

int CPhoneBookManager::Query9GData(const char* reading, CandList* list) {
  if (reading == nullptr || list == nullptr || !HasNames()) return 1;
  std::string syllables;
  Query(GetPinYinServices().GetPYIndex(reading, syllables), list, false);
  return 1;
}

int CPhoneBookManager::DeleteAll() {
  m_bClearPending = true;
  m_nNameCount = 0;
  return 1;
}

void CPhoneBookManager::ApplyPendingClear() {
  if (!m_bClearPending) return;
  m_bClearPending = false;
  m_nNameCount = -1;
  DoDeleteAll();
}

int CPhoneBookManager::DoInsertData(std::vector<std::string>* names) {
  if (names == nullptr || names->empty()) {
    ApplyPendingClear();
    return 0;
  }
  const bool clear = m_bClearPending;
  m_bClearPending = false;
  m_nNameCount = -1;
  if (!OpenTransaction()) return 0;
  if (clear && !DoDeleteAll()) {
    RollbackTransaction();
    return 0;
  }
  int result = 0;
  for (const std::string& name : *names) {
    // A failed count counts as "not stored yet".
    if (QueryInt(lpszQueryPhoneBookTableForWordV1, {name}, 0) > 0) continue;
    result = 1;
    std::string indexCode = GetPinYinServices().GetIndexByWord(name);
    if (indexCode.empty()) continue;
    std::string initials, code, folded;
    CovertPinYin(indexCode, initials, code, folded);
    if (!Execute(lpszInsertPhoneBookTableV1, {code, name, initials, folded})) {
      RollbackTransaction();
      return 0;
    }
  }
  if (!CloseTransaction()) {
    RollbackTransaction();
    return 0;
  }
  return result;
}

int CPhoneBookManager::SelectData(CCandNode* candidate) {
  if (candidate == nullptr || CommonUtil::IsContainAToZ(candidate->m_sWord)) return 0;
  candidate->m_nFreq = NextUseCount(candidate->m_nFreq);
  if (candidate->m_nFreq >= 2 && candidate->m_nFreq <= kMaxStoredFreq) {
    Execute(lpszUpdatePhoneBookTableV1, {candidate->m_nFreq, candidate->m_nID});
  }
  return 1;
}

int CPhoneBookManager::DoUpdate(CCandNode* candidate) {
  if (candidate == nullptr || candidate->m_nID < 1) return 0;
  return Execute(lpszUpdatePhoneBookTableV1, {CapStoredFreq(candidate->m_nFreq), candidate->m_nID});
}
