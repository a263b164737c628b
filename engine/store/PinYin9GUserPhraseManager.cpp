// The nine-key pad's access to the shared pinyin user-phrase table.
#include "engine/store/PinYin9GUserPhraseManager.h"

#include <cstring>
#include <memory>

#include "engine/base/CommonUtil.h"
#include "engine/base/PinYinServices.h"
#include "engine/base/SolSingleton.h"
#include "engine/store/SqliteDBManager.h"

// A phrase's rows are shown once, as the letter keyboard's query shows them.
const char* const lpszQuery9GUserPhraseTableV2 =
    "select min(ID), Code, GSplitCode, Word, min(sum(max(ifnull(Freq, 0), 1)), 65534) as Uses from "
    "PinYinUserPhraseV2 where GCurCode = ? group by Word, Code order by Uses desc;";
const char* const lpszQuery9GUserPhraseTableForLXV2 =
    "select min(ID), Code, GSplitCode, Word, min(sum(max(ifnull(Freq, 0), 1)), 65534) as Uses from "
    "PinYinUserPhraseV2 where GCode like ? escape '\\' group by Word, Code order by Uses desc;";

namespace {

// `displayColumn` is 2 (GSplitCode) for the digit query, 1 (Code) for the association one.
std::unique_ptr<CCandNode> MakeCandidate(ISqlDataReader& row, int displayColumn) {
  auto node = std::make_unique<CCandNode>();
  node->m_nID = row.GetIntField(0, 0);
  node->m_sCode = GetPinYinServices().GetPYIndex(row.GetStringField(1, ""));
  node->m_sPinYin = row.GetStringField(displayColumn, "");
  node->m_sWord = row.GetStringField(3, "");
  int32_t freq = row.GetIntField(4, 0);
  node->m_nFreq = freq < 1 ? 1 : freq;
  node->m_nType = MB_PY_USER;
  return node;
}

}  // namespace

int CPinYin9GUserPhraseManager::Init() {
  std::string oldTable =
      "PinYin9GUserPhrase" + std::string("V") + std::to_string(PIN_YIN_9G_USER_TABLE_VERSION);
  SqliteDBManager* db = SolSingleton<SqliteDBManager>::Singleton();
  bool exists = false;
  CBaseDBTable::Init("PinYin9GUserPhrase", db->GetSqliteCommand(), db->GetSqliteDataReader(), exists,
                     oldTable.c_str());
  return 1;
}

TableMaking CPinYin9GUserPhraseManager::MakeIfMissing() {
  // The rows live in the table of the letter keyboard's manager, which makes
  // it before this runs; only the old table is this manager's, and its
  // upgrade is tried once a start, as any table's unfinished making is.
  TableMaking making;
  making.existed = true;
  making.there = true;
  if (m_bFinishTried) return making;
  bool counted = false;
  if (CountTableNum(m_strTableName, &counted) < 1 && counted) {
    m_bFinishTried = true;
    return making;
  }
  making.oldTableLeft = m_strTableName;
  // Where the table it moves into could not be made (a full disk), it is
  // made again before the next write, and this is tried then.
  if (CountTableNum("PinYinUserPhraseV2") < 1) return making;
  m_bFinishTried = true;
  if (UpgradeOldTable(m_strTableName)) making.oldTableLeft.clear();
  return making;
}

bool CPinYin9GUserPhraseManager::UpgradeOldTable(const std::string& oldTable) {
  return MoveRowsIntoPinYinUserPhraseV2(m_pCommand, oldTable, [&](std::vector<_userStruct>& records) {
    const bool read =
        ReadRows(FillTableName(lpszQueryAllDataByTableNameV1, oldTable), {}, [&](ISqlDataReader& row) {
          _userStruct r;
          r.Code = row.GetStringField(2, "");
          r.GSplitCode = row.GetStringField(3, "");
          r.GCurCode = row.GetStringField(1, "");
          r.Word = row.GetStringField(4, "");
          r.Freq = row.GetIntField(5, 1);
          records.push_back(std::move(r));
        });
    if (read) ConvertData(&records);
    return read;
  });
}

void CPinYin9GUserPhraseManager::ConvertData(std::vector<_userStruct>* records) {
  if (records == nullptr) return;
  for (_userStruct& r : *records) {
    std::string indexCode = GetPinYinServices().GetSplitIndex(r.Code);
    std::string initials, code, folded;
    CovertPinYin(indexCode, initials, code, folded);
    r.SMCode = initials;
    r.Code = code;
    r.HSMCode = folded;
    r.GCode = NineKeyDigits(code);
    r.GJPCode = MakeGJPCode(initials, folded);
  }
}

int CPinYin9GUserPhraseManager::QueryData(const char* digits, CandList* list) {
  if (list == nullptr || digits == nullptr || std::strlen(digits) < 2) return 0;
  ReadRows(lpszQuery9GUserPhraseTableV2, {digits},
           [&](ISqlDataReader& row) { AddCandidate(list, MakeCandidate(row, 2)); });
  return 1;
}

int CPinYin9GUserPhraseManager::QueryDataForLX(const char* digits, CandList* list) {
  if (list == nullptr || digits == nullptr || std::strlen(digits) < 6) return 0;
  bool taken = false;
  ReadRows(lpszQuery9GUserPhraseTableForLXV2, {EscapeLikePattern(digits) + "%"}, [&](ISqlDataReader& row) {
    if (!taken) AddCandidate(list, MakeCandidate(row, 1));
    taken = true;
  });
  return 1;
}

int CPinYin9GUserPhraseManager::InsertData(CCandNode* candidate, const std::string& split) {
  if (candidate == nullptr || CommonUtil::IsContainAToZ(candidate->m_sWord)) return 0;
  candidate->m_sPinYin = candidate->m_sCode;
  candidate->m_nFreq = 1;
  DoInsertData(candidate, split);
  return 1;
}

void CPinYin9GUserPhraseManager::DoInsertData(CCandNode* candidate, const std::string& split) {
  _userStruct phrase;
  CovertPinYin(candidate->m_sCode, phrase.SMCode, phrase.Code, phrase.HSMCode);
  phrase.GCurCode = NineKeyDigits(split);
  phrase.GCode = NineKeyDigits(phrase.Code);
  phrase.GSplitCode = split;
  phrase.GJPCode = MakeGJPCode(phrase.SMCode, phrase.HSMCode);
  phrase.Word = candidate->m_sWord;
  LearnPinYinUserPhrase(m_pCommand, phrase);
}

int CPinYin9GUserPhraseManager::SelectData(CCandNode* candidate, const std::string&) {
  if (candidate == nullptr || CommonUtil::IsContainAToZ(candidate->m_sWord)) return 0;
  candidate->m_nFreq = NextUseCount(candidate->m_nFreq);
  // The rows live in the table both pads share.
  if (candidate->m_nFreq >= 2) RaiseFreq(candidate->m_nID, 1, "PinYinUserPhraseV2");
  return 1;
}

int CPinYin9GUserPhraseManager::DoUpdate(CCandNode* candidate) {
  if (candidate == nullptr || candidate->m_nID < 1) return 0;
  return Execute(lpszUpdatePinYinUserPhraseTableV2, {CapStoredFreq(candidate->m_nFreq), candidate->m_nID});
}
