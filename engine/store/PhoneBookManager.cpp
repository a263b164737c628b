// Contact names: import, lookups by initials and pinyin pattern, use counts.
#include "engine/store/PhoneBookManager.h"

#include <memory>
#include <string_view>

#include "engine/base/CommonUtil.h"
#include "engine/base/PinYinServices.h"
#include "engine/base/SolSingleton.h"
#include "engine/base/Utf8.h"
#include "engine/store/SqliteDBManager.h"

const char* const lpszCreatePhoneBookTableV1 =
    "create table if not exists PhoneBookV1(ID integer PRIMARY KEY, Code Text, Word Text, SMCode Text, "
    "HSMCode Text,Freq "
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
const char* const kSelectPhoneBookWordsV1 = "select Word from PhoneBookV1;";

namespace {

// Whether `text` is well-formed UTF-8 without a control character (C0, DEL
// or C1). A host's name that is not would be stored and shown byte for byte.
bool IsShowableName(std::string_view text) {
  char32_t c = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t width = DecodeUtf8(text, at, c);
    if (width == 0 || c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    at += width;
  }
  return true;
}

}  // namespace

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
  return CreateTable();
}

void CPhoneBookManager::Query(const std::string& indexCode, CandList* list, bool atLeastOne) {
  ReadRowsByPinYin(indexCode, lpszQueryPhoneBookTableBySMCodeAndCodeV1,
                   lpszQueryPhoneBookTableByHSMCodeAndCodeV1, [&](ISqlDataReader& row) {
                     auto node = std::make_unique<CCandNode>();
                     node->m_nID = row.GetIntField(0, 0);
                     node->m_sWord = row.GetStringField(2, "");
                     node->m_sPinYin = row.GetStringField(1, "");
                     node->m_sCode = GetPinYinServices().GetPYIndex(node->m_sPinYin);
                     node->m_nType = MB_PHONE_BOOK;
                     int32_t freq = row.GetIntField(5, 0);
                     node->m_nFreq = atLeastOne && freq < 1 ? 1 : freq;
                     AddCandidate(list, std::move(node));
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

bool CPhoneBookManager::ApplyPendingClear() {
  if (!m_bClearPending) return true;
  // A clear whose delete failed is still the user's: it goes with the next
  // import or end.
  if (!DoDeleteAll()) return false;
  m_bClearPending = false;
  m_nNameCount = -1;
  return true;
}

bool CPhoneBookManager::InsertNew(const std::vector<std::string>& names,
                                  std::unordered_set<std::string>& stored, bool& anyNew) {
  for (const std::string& name : names) {
    if (!IsShowableName(name) || !stored.insert(name).second) continue;
    anyNew = true;
    std::string indexCode = GetPinYinServices().GetIndexByWord(name);
    if (indexCode.empty()) continue;
    std::string initials, code, folded;
    CovertPinYin(indexCode, initials, code, folded);
    if (!Execute(lpszInsertPhoneBookTableV1, {code, name, initials, folded})) return false;
  }
  return true;
}

bool CPhoneBookManager::ImportNames(const std::vector<std::string>& names, bool& anyNew) {
  anyNew = false;
  if (names.empty()) return ApplyPendingClear();
  // The clear stays pending until the transaction that holds its delete
  // commits: one rolled back takes the delete back with it, and the next
  // import must still delete the names cleared.
  const bool clear = m_bClearPending;
  if (!OpenTransaction()) return false;
  TransactionScope transaction(m_pCommand);
  if (clear && !DoDeleteAll()) return false;
  // The names stored already are read once: a lookup per name scans the
  // table (it has no index on Word), which made large imports quadratic. A
  // failed read leaves the set empty, and every name counts as new.
  std::unordered_set<std::string> stored;
  if (!clear) {
    ReadRows(kSelectPhoneBookWordsV1, {},
             [&](ISqlDataReader& row) { stored.insert(row.GetStringField(0, "")); });
  }
  if (!InsertNew(names, stored, anyNew) || !CloseTransaction()) {
    anyNew = false;
    return false;
  }
  transaction.Ended();
  m_bClearPending = false;
  m_nNameCount = -1;
  return true;
}

int CPhoneBookManager::DoInsertData(std::vector<std::string>* names) {
  bool anyNew = false;
  ImportNames(names != nullptr ? *names : std::vector<std::string>{}, anyNew);
  return anyNew ? 1 : 0;
}

int CPhoneBookManager::SelectData(CCandNode* candidate) {
  if (candidate == nullptr || CommonUtil::IsContainAToZ(candidate->m_sWord)) return 0;
  candidate->m_nFreq = NextUseCount(candidate->m_nFreq);
  // A name shown with 0 (the nine-key pad shows the count as stored) is not
  // counted; the letter keyboard shows it with 1, and its pick counts from there.
  if (candidate->m_nFreq >= 2) RaiseFreq(candidate->m_nID, 1);
  return 1;
}

int CPhoneBookManager::DoUpdate(CCandNode* candidate) {
  if (candidate == nullptr || candidate->m_nID < 1) return 0;
  return Execute(lpszUpdatePhoneBookTableV1, {CapStoredFreq(candidate->m_nFreq), candidate->m_nID});
}
