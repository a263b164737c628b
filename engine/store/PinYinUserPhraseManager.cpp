// The letter keyboard's pinyin user phrases and the table both pads share.
#include "engine/store/PinYinUserPhraseManager.h"

#include <functional>
#include <memory>

#include "engine/base/CommonUtil.h"
#include "engine/base/PinYinServices.h"
#include "engine/base/SolSingleton.h"
#include "engine/store/SqliteDBManager.h"

const char* const lpszCreatePinYinUserPhraseTableV2 =
    "create table if not exists PinYinUserPhraseV2( ID Integer PRIMARY KEY, Code TEXT, SMCode TEXT, HSMCode "
    "TEXT, GCurCode "
    "TEXT, "
    "GCode TEXT, GSplitCode TEXT, GJPCode TEXT, Word TEXT, Freq Integer);";
// A phrase is one row: the same word under the same pinyin and typed digits
// is added only where the table holds none (an older database may hold
// several, whose counts the lists add up).
const char* const lpszInsertPinYinUserPhraseTableV2 =
    "insert into PinYinUserPhraseV2(Code,SMCode,HSMCode,GCurCode,GCode,GSplitCode,GJPCode,Word) "
    "select ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8 where not exists (select 1 from PinYinUserPhraseV2 where Word = "
    "?8 "
    "and Code = ?1 and GCurCode = ?4);";
const char* const lpszInsertPinYinUserPhraseTableV2ForUpgrade =
    "replace into PinYinUserPhraseV2(Code,SMCode,HSMCode,GCurCode,GCode,GSplitCode,GJPCode,Word,Freq) "
    "values(?, ?, "
    "?, ?, ?, ?, ?, ?, ?);";
const char* const lpszUpdatePinYinUserPhraseTableV2 = "update PinYinUserPhraseV2 set Freq=? where ID=?";
// The phrase's row that the lists show (the first, when an older database
// holds several), counted once more as the lists show it: from 1 when below.
const char* const kRaisePinYinUserPhraseV2 =
    "update PinYinUserPhraseV2 set Freq = min(max(ifnull(Freq, 0), 1) + 1, ?4) where ID = (select min(ID) "
    "from PinYinUserPhraseV2 where Word = ?1 and Code = ?2 and GCurCode = ?3);";
// Rows of one phrase (word and pinyin) are shown once, with their counts
// added up: each row counts from 1, and the sum stops at the largest count
// stored (kMaxStoredFreq). The shown row is the first, which a pick raises.
const char* const lpszQueryDataBySMCodeAndCodeV2 =
    "select min(ID), Code, Word, min(sum(max(ifnull(Freq, 0), 1)), 65534) as Uses from PinYinUserPhraseV2 "
    "where SMCode = ? and Code like ? group by Word, Code order by Uses desc limit 10";
const char* const lpszQueryDataByHSMCodeAndCodeV2 =
    "select min(ID), Code, Word, min(sum(max(ifnull(Freq, 0), 1)), 65534) as Uses from PinYinUserPhraseV2 "
    "where (SMCode = ? or HSMCode = ?) and Code like ? group by Word, Code order by Uses desc limit 10";

const char* const kOldPinYinUserPhraseTable = "PinYinUserPhraseV1";

std::string MakeGJPCode(const std::string& initials, const std::string& foldedInitials) {
  return NineKeyDigits(foldedInitials.empty() ? initials : foldedInitials);
}

void LearnPinYinUserPhrase(ISqlCommand* command, const _userStruct& phrase) {
  const SqlParams row{phrase.Code,  phrase.SMCode,     phrase.HSMCode, phrase.GCurCode,
                      phrase.GCode, phrase.GSplitCode, phrase.GJPCode, phrase.Word};
  LearnInOneRow(command, lpszInsertPinYinUserPhraseTableV2, row, kRaisePinYinUserPhraseV2,
                {phrase.Word, phrase.Code, phrase.GCurCode, kMaxStoredFreq});
}

bool MoveRowsIntoPinYinUserPhraseV2(ISqlCommand* command, const std::string& oldTable,
                                    const std::function<bool(std::vector<_userStruct>&)>& readRows) {
  // The write lock is taken before the rows are read: of processes that
  // start at once on the old file one moves them, and the others find the
  // old table gone.
  if (command == nullptr || !command->ExecuteNonQuery("BEGIN IMMEDIATE")) return false;
  TransactionScope transaction(command);
  const int32_t tables = command->ExecuteScalar(lpszCheckTableIsExistV1, {SqlValue(oldTable)}, -1);
  if (tables == 0) return true;
  std::vector<_userStruct> records;
  if (tables < 0 || !readRows(records)) return false;
  // A read that stopped early must not be followed by the drop.
  int32_t total =
      command->ExecuteScalar(FillTableName(lpszCountAllDataByTableNameV1, oldTable).c_str(), SqlParams{}, -1);
  if (total < 0 || static_cast<size_t>(total) != records.size()) return false;
  bool ok = true;
  for (const _userStruct& r : records) {
    SqlParams values{r.Code,       r.SMCode,  r.HSMCode, r.GCurCode,           r.GCode,
                     r.GSplitCode, r.GJPCode, r.Word,    CapStoredFreq(r.Freq)};
    if (!command->ExecuteNonQuery(lpszInsertPinYinUserPhraseTableV2ForUpgrade, values)) {
      ok = false;
      break;
    }
  }
  ok = ok && command->ExecuteNonQuery(FillTableName(lpszDropTableByTableNameV1, oldTable).c_str());
  ok = ok && command->ExecuteEnd();
  if (ok) transaction.Ended();
  return ok;
}

int CPinYinUserPhraseManager::Init(const char*) {
  bool exists = false;
  InitShared("PinYinUserPhrase", PIN_YIN_USER_TABLE_VERSION, exists);
  return 1;
}

int CPinYinUserPhraseManager::DoCreateTable() {
  return CreateTable();
}

int CPinYinUserPhraseManager::ConvertTable(int32_t version) {
  if (version > MIN_VERSION && version == 2) return ConvertTable1To2();
  return 0;
}

std::string CPinYinUserPhraseManager::OldTableName() const {
  return kOldPinYinUserPhraseTable;
}

int CPinYinUserPhraseManager::ConvertTable1To2() {
  const std::string oldTable = kOldPinYinUserPhraseTable;
  // A count that cannot be had tells nothing: the move looks again under
  // its lock.
  bool counted = false;
  if (CountTableNum(oldTable, &counted) < 1 && counted) return 1;
  const bool moved =
      MoveRowsIntoPinYinUserPhraseV2(m_pCommand, oldTable, [&](std::vector<_userStruct>& records) {
        const bool read =
            ReadRows(FillTableName(lpszQueryAllDataByTableNameV1, oldTable), {}, [&](ISqlDataReader& row) {
              _userStruct r;
              r.Code = row.GetStringField(1, "");
              r.SMCode = row.GetStringField(4, "");
              r.HSMCode = row.GetStringField(5, "");
              r.Word = row.GetStringField(2, "");
              r.Freq = row.GetIntField(3, 0);
              records.push_back(std::move(r));
            });
        if (read) ConvertData(&records);
        return read;
      });
  return moved ? 1 : 0;
}

void CPinYinUserPhraseManager::ConvertData(std::vector<_userStruct>* records) {
  if (records == nullptr) return;
  for (_userStruct& r : *records) {
    r.GCode = NineKeyDigits(r.Code);
    r.GCurCode = r.GCode;
    r.GSplitCode = r.Code;
    r.GJPCode = MakeGJPCode(r.SMCode, r.HSMCode);
  }
}

int CPinYinUserPhraseManager::QueryData(const char* code, CandList* list) {
  DoQueryDataByCodeForPinYin(code, list);
  return 1;
}

void CPinYinUserPhraseManager::DoQueryDataByCodeForPinYin(const char* code, CandList* list) {
  if (code == nullptr || list == nullptr) return;
  std::string syllables;
  std::string indexCode = GetPinYinServices().GetPYIndex(code, syllables);
  ReadRowsByPinYin(indexCode, lpszQueryDataBySMCodeAndCodeV2, lpszQueryDataByHSMCodeAndCodeV2,
                   [&](ISqlDataReader& row) {
                     auto node = std::make_unique<CCandNode>();
                     node->m_nID = row.GetIntField(0, 0);
                     node->m_sWord = row.GetStringField(2, "");
                     node->m_sPinYin = row.GetStringField(1, "");
                     node->m_sCode = GetPinYinServices().GetPYIndex(node->m_sPinYin);
                     node->m_nType = MB_PY_USER;
                     int32_t freq = row.GetIntField(3, 0);
                     node->m_nFreq = freq < 1 ? 1 : freq;
                     AddCandidate(list, std::move(node));
                   });
}

int CPinYinUserPhraseManager::InsertData(CCandNode* candidate) {
  if (candidate == nullptr || CommonUtil::IsContainAToZ(candidate->m_sWord)) return 0;
  candidate->m_sPinYin = candidate->m_sCode;
  candidate->m_nFreq = 1;
  DoInsertData(candidate);
  return 1;
}

void CPinYinUserPhraseManager::DoInsertData(CCandNode* candidate) {
  _userStruct phrase;
  CovertPinYin(candidate->m_sCode, phrase.SMCode, phrase.Code, phrase.HSMCode);
  phrase.GCode = NineKeyDigits(phrase.Code);
  phrase.GCurCode = phrase.GCode;
  phrase.GSplitCode = phrase.Code;
  phrase.GJPCode = MakeGJPCode(phrase.SMCode, phrase.HSMCode);
  phrase.Word = candidate->m_sWord;
  LearnPinYinUserPhrase(m_pCommand, phrase);
}

int CPinYinUserPhraseManager::SelectData(CCandNode* candidate) {
  if (candidate == nullptr || CommonUtil::IsContainAToZ(candidate->m_sWord)) return 0;
  candidate->m_nFreq = NextUseCount(candidate->m_nFreq);
  // The lists show a row whose count is below 1 with 1.
  RaiseFreq(candidate->m_nID, 1);
  return 1;
}

int CPinYinUserPhraseManager::DoUpdate(CCandNode* candidate) {
  if (candidate == nullptr || candidate->m_nID < 1) return 0;
  return Execute(lpszUpdatePinYinUserPhraseTableV2, {CapStoredFreq(candidate->m_nFreq), candidate->m_nID});
}
