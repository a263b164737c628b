// Custom phrases and symbol categories of the Wubi input method.
#include "engine/store/WuBiCustomPhraseManager.h"

#include <memory>
#include <vector>

#include "engine/base/CommonUtil.h"
#include "engine/base/SolSingleton.h"
#include "engine/base/Utf8.h"
#include "engine/store/SqliteDBManager.h"

// Reads Wubi custom phrases and symbol categories from WuBiCustomPhraseV1 and turns rows into
// candidates. QueryData picks the lookup from the typed code: four letters not starting with "zz"
// go to DoQueryDataByCode, "zz" plus two letters to AppendCategorySymbols, and "zz" alone to
// DoQueryDataByZZ. AppendCategorySymbols reads one Word through DoQueryDataByComp and splits it
// into single symbols. Rows come through CBaseDBTable's ReadRows and reach the list through
// AddCandidate, and DoUpdate writes a candidate back by its ID.
const char* const lpszCreateWuBiCustomPhraseTableV1 =
    "create table if not exists WuBiCustomPhraseV1( ID Integer PRIMARY KEY,Code TEXT,Word TEXT,Pos Integer);";
const char* const lpszQueryWuBiCustomPhraseTableV1 = "select Word from WuBiCustomPhraseV1 where Code=?;";
// LIKE 'zz%' matches every code that begins with "zz", so each category row of the table is read.
const char* const lpszQueryZZWuBiCustomPhraseTableV1 =
    "select Code from WuBiCustomPhraseV1 where Code like 'zz%';";
const char* const lpszUpdateWuBiCustomPhraseTableV1 =
    "update WuBiCustomPhraseV1 set Code=?, Word=?, Pos=? where ID=?";

namespace {

struct SymbolCategory {
  const char* key;
  const char* name;
};

// Maps the two letters after "zz" to the name shown for that category; DoQueryDataByZZ lists a row
// only when its key is found here.
constexpr SymbolCategory kSymbolCategories[] = {
    {"de", "大写俄文"}, {"dl", "大写罗马"}, {"ds", "点号数字"}, {"dw", "单位符号"}, {"dx", "大写希腊"},
    {"hb", "货币符号"}, {"jt", "箭头符号"}, {"ks", "括号数字"}, {"py", "拼音符号"}, {"sz", "数字符号"},
    {"ts", "特殊符号"}, {"xe", "小写俄文"}, {"xl", "小写罗马"}, {"xx", "小写希腊"}, {"ys", "圆圈数字"},
    {"zm", "字母符号"}, {"zs", "中文数字"}, {"zy", "注音符号"},
};

// True when `piece` is one well-formed UTF-8 character.
bool IsWholeCharacter(const std::string& piece) {
  char32_t character = 0;
  // The decode from offset 0 must reach exactly the piece's size, so an empty piece, a broken
  // sequence or two characters are all rejected.
  return !piece.empty() && DecodeUtf8(piece, 0, character) == piece.size();
}

}  // namespace

int CWuBiCustomPhraseManager::Init(const char*) {
  InitShared("WuBiCustomPhrase", WU_BI_CUSTOM_TABLE_VERSION, m_bTableExists);
  return 1;
}

int CWuBiCustomPhraseManager::DoCreateTable() {
  return CreateTable();
}

int CWuBiCustomPhraseManager::QueryData(const char* code, CandList* list) {
  if (code == nullptr) return 1;
  std::string typed = code;
  // A quote returns 0 before the null-list check, so it gives 0 even with no list.
  if (typed.find('\'') != std::string::npos) return 0;
  if (list == nullptr) return 1;
  // For example "abcd" is looked up by code, "zzjt" yields that category's symbols, "zz" the
  // category list; any other length appends nothing yet returns 1.
  if (typed.size() == 4 && typed.compare(0, 2, "zz") != 0) {
    DoQueryDataByCode(code, list);
  } else if (typed.size() == 4) {
    AppendCategorySymbols(typed, list);
  } else if (typed == "zz") {
    DoQueryDataByZZ(list);
  }
  return 1;
}

void CWuBiCustomPhraseManager::AppendCategorySymbols(const std::string& code, CandList* list) {
  std::string word;
  DoQueryDataByComp(code.c_str(), word);
  // Only what follows "$[" is symbols: a Word "x$[abc]" gives pieces a, b, c and "]", and the last
  // is dropped. Without "$[" nothing is appended.
  size_t start = word.find("$[");
  if (start == std::string::npos) return;
  std::vector<std::string> pieces;
  CommonUtil::CutUTF8ToSingleWord(word.c_str() + start + 2, pieces);
  // The last character closes the list.
  if (!pieces.empty()) pieces.pop_back();
  // Counts only appended symbols, so a skipped piece leaves no gap in the positions.
  uint16_t position = 0;
  for (const std::string& symbol : pieces) {
    if (!IsWholeCharacter(symbol)) continue;
    auto node = std::make_unique<CCandNode>();
    node->m_nType = MB_WB_CUSTOM;
    node->m_sCode = code;
    node->m_sWord = symbol;
    node->m_nPos = position++;
    AddCandidate(list, std::move(node));
  }
}

void CWuBiCustomPhraseManager::DoQueryDataByCode(const char* code, CandList* list) {
  if (code == nullptr || list == nullptr) return;
  // Fields are read by index in the table's column order: 0 ID, 1 Code, 2 Word, 3 Pos.
  ReadRows(FillTableName(lpszQueryDataByTableNameAndCodeV1, m_strTableName), {code},
           [&](ISqlDataReader& row) {
             auto node = std::make_unique<CCandNode>();
             node->m_nType = MB_WB_CUSTOM;
             node->m_sCode = row.GetStringField(1, "");
             node->m_sWord = row.GetStringField(2, "");
             node->m_sPinYin = node->m_sCode;
             // Keeps the low 16 bits to fit m_nPos, so a stored Pos of 65537 becomes 1.
             node->m_nPos = static_cast<uint16_t>(row.GetIntField(3, 0) & 0xFFFF);
             node->m_nID = row.GetIntField(0, 0);
             AddCandidate(list, std::move(node));
           });
}

void CWuBiCustomPhraseManager::DoQueryDataByComp(const char* code, std::string& word) {
  if (code == nullptr) return;
  bool first = true;
  ReadRows(lpszQueryWuBiCustomPhraseTableV1, {code}, [&](ISqlDataReader& row) {
    // Only the first row's Word is kept; with no row, `word` keeps whatever the caller passed in.
    if (first) word = row.GetStringField(0, "");
    first = false;
  });
}

void CWuBiCustomPhraseManager::DoQueryDataByZZ(CandList* list) {
  if (list == nullptr) return;
  uint16_t counter = 0;
  ReadRows(lpszQueryZZWuBiCustomPhraseTableV1, {}, [&](ISqlDataReader& row) {
    std::string code = row.GetStringField(0, "");
    // The key is what follows "zz", e.g. "zzjt" gives "jt"; a code shorter than two bytes gives an
    // empty key, which matches no category.
    std::string key = code.size() >= 2 ? code.substr(2) : std::string();
    for (const SymbolCategory& category : kSymbolCategories) {
      if (key != category.key) continue;
      auto node = std::make_unique<CCandNode>();
      node->m_nType = MB_WB_SYMBOL;
      node->m_sCode = code;
      node->m_sPinYin = code;
      node->m_sWord = std::string("(") + category.name + ")" + category.key;
      // Counts only rows whose key matched, so unknown categories leave no gap.
      node->m_nPos = counter++;
      AddCandidate(list, std::move(node));
      break;
    }
  });
}

int CWuBiCustomPhraseManager::DoUpdate(CCandNode* candidate) {
  // An ID below 1 names no row, so 0 is returned without touching the table.
  if (candidate == nullptr || candidate->m_nID < 1) return 0;
  return Execute(
      lpszUpdateWuBiCustomPhraseTableV1,
      {candidate->m_sCode, candidate->m_sWord, static_cast<int32_t>(candidate->m_nPos), candidate->m_nID});
}
