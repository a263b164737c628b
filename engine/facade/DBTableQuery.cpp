// The engine object: start-up and shut-down order, dispatch by input method,
// the split record, partial picks and the split text.
#include "engine/facade/DBTableQuery.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/CommonUtil.h"
#include "engine/base/SolSingleton.h"
#include "engine/lexicons/AutoMakeManager.h"
#include "engine/lexicons/ENQuery.h"
#include "engine/lexicons/LianXiangDataManager.h"
#include "engine/lexicons/WuBiDataManager.h"
#include "engine/lexicons/WuBiQuery.h"
#include "engine/lexicons/YingYuDataManager.h"
#include "engine/pinyin/PinYinCellDictManager.h"
#include "engine/pinyin/PinYinDataManager.h"
#include "engine/pinyin/PinYinFuzzyManager.h"
#include "engine/pinyin/PinYinQuery.h"
#include "engine/pinyin/PinYinQueryManager.h"
#include "engine/pinyin/PinYinSingleManager.h"
#include "engine/pinyin/SingleWordManager.h"
#include "engine/store/EnglishUserPhraseManager.h"
#include "engine/store/LatelyUserPhraseManager.h"
#include "engine/store/PhoneBookManager.h"
#include "engine/store/PinYin9GUserPhraseManager.h"
#include "engine/store/PinYinUserPhraseManager.h"
#include "engine/store/SqliteDBManager.h"
#include "engine/store/WuBiCustomPhraseManager.h"
#include "engine/store/WuBiUserPhraseManager.h"

// Joins the first count syllables of a split with an apostrophe between each two, clamping count
// to the split's size. For a split "ni", "hao": a count of 1 gives "ni", a count of 5 gives
// "ni'hao", and a count of 0 or an empty split gives an empty text.
std::string JoinSplitText(const SplitPinYinVector& split, size_t count) {
  std::string text;
  const size_t end = std::min(count, split.size());
  for (size_t i = 0; i < end; ++i) {
    if (i > 0) text += '\'';
    text += split[i].m_szPinYin;
  }
  return text;
}

// Reads m_strCode as pairs of bytes, an initial then a final for each syllable. It asks the fuzzy
// manager whether each syllable of the split matches its pair, so a fuzzy equivalent counts as a
// match. A null split never matches.
bool finder_t::operator()(const SplitPinYinVector* split) const {
  if (split == nullptr) return false;
  const size_t length = m_strCode.size();
  const size_t syllables = length / 2;
  if (m_bFullMatch) {
    // A full match needs an even-length code and exactly one syllable per pair: a six-byte code
    // matches only a three-syllable split.
    if (length % 2 != 0 || split->size() != syllables) return false;
  } else {
    // A partial match accepts any split when the code holds no whole pair, and otherwise needs at
    // least as many syllables as pairs. An odd last byte is never compared, so a five-byte code
    // checks only two syllables.
    if (length < 2) return true;
    if (split->size() < syllables) return false;
  }
  const CPinYinFuzzyManager* fuzzy = SolSingleton<CPinYinFuzzyManager>::Singleton();
  for (size_t i = 0; i < syllables; ++i) {
    const auto initial = static_cast<uint8_t>(m_strCode[2 * i]);
    const auto final = static_cast<uint8_t>(m_strCode[2 * i + 1]);
    if (!fuzzy->IsMatchSplitPinYin(&(*split)[i], initial, final)) return false;
  }
  return true;
}

CDBTableQuery::CDBTableQuery() = default;

CDBTableQuery::~CDBTableQuery() {
  // The engine object normally lives for the whole process; a test that
  // releases the singleton must not leak what Init built.
  if (m_pSelectCandNodes != nullptr) Release();
}

// Starts the engine, releasing an earlier start first so it can be called again. Null folders
// count as empty. The user folder gets "MB/" added by plain concatenation, so "user/" becomes
// "user/MB/"; a folder passed without its trailing slash would not get one. Always returns 1;
// whether the user store opened is kept in m_bUserStoreOpen, not returned.
int CDBTableQuery::Init(const char* dictFolder, const char* userFolder, const char* cellFolder) {
  if (m_pSelectCandNodes != nullptr) Release();
  const std::string dict = dictFolder != nullptr ? dictFolder : "";
  const std::string userMB = std::string(userFolder != nullptr ? userFolder : "") + "MB/";
  const std::string cell = cellFolder != nullptr ? cellFolder : "";

  m_strDictFolder = dict;
  std::string ignored;
  // The pending notice is taken and its path and reason dropped, so the report at the end of Init
  // concerns only this start.
  TakeReadOnlyNotice(ignored);
  InstallHooks() = m_installHooks;
  // The refresh hook holds this as a raw pointer. Release empties the hooks first, before anything
  // the hook would use is freed.
  InstallHooks().refresh = [this] { MapInstalledDictionaries(); };
  // Splits reported through the global procedure reach the engine through the static
  // SetSplitPinYinProc, which looks up the singleton.
  pGlobalsProcessSetSplitPinYinProc = &CDBTableQuery::SetSplitPinYinProc;
  m_bUserStoreOpen = SolSingleton<SqliteDBManager>::Singleton()->Init(userMB.c_str()) == 1;
  SolSingleton<CAutoMakeManager>::Singleton()->Init();
  SolSingleton<CPinYinManager>::Singleton()->Init();
  SolSingleton<CPinYinFuzzyManager>::Singleton()->Init();
  SolSingleton<CPinYinQueryManager>::Singleton()->Init();
  SolSingleton<CSingleWordManager>::Singleton()->Init((dict + "py.s.dat").c_str());
  SolSingleton<CWuBiCustomPhraseManager>::Singleton()->Init(dict.c_str());
  SolSingleton<CWuBiDataManager>::Singleton()->Init(dict.c_str());
  SolSingleton<CPinYinDataManager>::Singleton()->Init(dict.c_str());
  SolSingleton<CPinYinUserPhraseManager>::Singleton()->Init(userMB.c_str());
  SolSingleton<CWuBiUserPhraseManager>::Singleton()->Init(userMB.c_str());
  SolSingleton<CDuanYuUserPhraseManager>::Singleton()->Init(userMB.c_str());
  SolSingleton<CPinYinSingleManager>::Singleton()->Init(dict.c_str());
  SolSingleton<CLatelyUserPhraseManager>::Singleton()->Init(userMB.c_str());
  SolSingleton<CYingYuDataManager>::Singleton()->Init(dict.c_str());
  SolSingleton<CLianXiangDataManager>::Singleton()->Init(dict.c_str());
  SolSingleton<CPinYin9GUserPhraseManager>::Singleton()->Init();
  SolSingleton<CPinYinCellDictManager>::Singleton()->Init(cell.c_str());
  SolSingleton<CPhoneBookManager>::Singleton()->Init();
  SolSingleton<CEnglishUserPhraseManager>::Singleton()->Init();
  m_pPinYinQuery = std::make_unique<PinYinQuery>();
  m_pWuBiQuery = std::make_unique<WuBiQuery>();
  m_pENQuery = std::make_unique<ENQuery>();
  // The candidate list is what the destructor, Init and MapInstalledDictionaries test to tell
  // whether the engine is started. It is made after every manager has been initialised.
  m_pSelectCandNodes = std::make_unique<CandList>();
  m_pSplitPinYins = std::make_unique<std::vector<SplitPinYinVector>>();
  ReportReadOnlyDictionaries();
  return 1;
}

void CDBTableQuery::ReportReadOnlyDictionaries() const {
  std::string reason;
  const std::string path = TakeReadOnlyNotice(reason);
  if (path.empty()) return;
  // Keeps the path up to and including its last slash: "dict/py.s.dat" gives "dict/". A path with
  // no slash gives an empty folder, because npos plus one is zero.
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  std::fprintf(stderr, "tavrini: %s cannot be written (%s): picks are not learned into the dictionaries\n",
               folder.c_str(), reason.c_str());
}

// Re-initialises the six read-only dictionary managers from the stored dictionary folder unless
// each one already maps the installed files. Before Init, or after Release, it does nothing.
void CDBTableQuery::MapInstalledDictionaries() {
  if (m_pSelectCandNodes == nullptr) return;  // not started
  const std::string& dict = m_strDictFolder;
  CSingleWordManager* table = SolSingleton<CSingleWordManager>::Singleton();
  CPinYinSingleManager* single = SolSingleton<CPinYinSingleManager>::Singleton();
  CPinYinDataManager* phrases = SolSingleton<CPinYinDataManager>::Singleton();
  CWuBiDataManager* wubi = SolSingleton<CWuBiDataManager>::Singleton();
  CYingYuDataManager* english = SolSingleton<CYingYuDataManager>::Singleton();
  CLianXiangDataManager* association = SolSingleton<CLianXiangDataManager>::Singleton();
  if (table->IsTableAt(dict + "py.s.dat") && single->MapsInstalledFiles() && phrases->MapsInstalledFiles() &&
      wubi->MapsInstalledFiles() && english->MapsInstalledFiles() && association->MapsInstalledFiles()) {
    return;
  }
  // When any check fails, all six managers are initialised again, not just the one that failed,
  // and both kinds of problem are reported afterwards.
  table->Init((dict + "py.s.dat").c_str());
  single->Init(dict.c_str());
  phrases->Init(dict.c_str());
  wubi->Init(dict.c_str());
  english->Init(dict.c_str());
  association->Init(dict.c_str());
  ReportUnloadedDictionaries();
  ReportReadOnlyDictionaries();
}

// Frees things in an order that keeps each step's inputs alive. Pending pick writes and the hooks
// are dropped first, then the split record, the candidate list and the query objects, and only
// then the managers. Resetting the candidate list is what marks the engine as no longer started.
void CDBTableQuery::Release() {
  // What is still kept cannot be written without the tables and the hooks.
  m_pickWrites.Forget();
  InstallHooks() = {};
  m_bUserStoreOpen = false;
  m_pSplitPinYins.reset();
  // Runs while the list still exists, before the list itself is reset.
  DeleteSelectCandNodes();
  m_pSelectCandNodes.reset();
  m_pPinYinQuery.reset();
  m_pWuBiQuery.reset();
  m_pENQuery.reset();
  // A clear of the contacts that no import followed still empties the table.
  if (CPhoneBookManager* phoneBook = SolSingleton<CPhoneBookManager>::Peek()) phoneBook->ApplyPendingClear();
  SolSingleton<SqliteDBManager>::Release();
  SolSingleton<CPinYinManager>::Release();
  SolSingleton<CPinYinFuzzyManager>::Release();
  SolSingleton<CPinYinQueryManager>::Release();
  SolSingleton<CSingleWordManager>::Release();
  SolSingleton<CWuBiDataManager>::Release();
  SolSingleton<CPinYinDataManager>::Release();
  SolSingleton<CPinYinUserPhraseManager>::Release();
  SolSingleton<CWuBiUserPhraseManager>::Release();
  SolSingleton<CPinYinSingleManager>::Release();
  SolSingleton<CYingYuDataManager>::Release();
  SolSingleton<CLianXiangDataManager>::Release();
  SolSingleton<CWuBiCustomPhraseManager>::Release();
  SolSingleton<CDuanYuUserPhraseManager>::Release();
  SolSingleton<CLatelyUserPhraseManager>::Release();
  SolSingleton<CAutoMakeManager>::Release();
  CommonUtil::ClosePointer();
  SolSingleton<CPinYin9GUserPhraseManager>::Release();
  SolSingleton<CPinYinCellDictManager>::Release();
  SolSingleton<CPhoneBookManager>::Release();
  SolSingleton<CEnglishUserPhraseManager>::Release();
}

// Static so that it can be stored in the global procedure pointer; it forwards to the engine
// singleton.
void CDBTableQuery::SetSplitPinYinProc(SplitPinYinVector* split) {
  SolSingleton<CDBTableQuery>::Singleton()->SetSplitPinYin(split);
}

// Ignores null and empty splits. Otherwise it gives the pinyin query the latest split's syllable
// count and appends a copy of the split to the record, which each new query clears.
void CDBTableQuery::SetSplitPinYin(SplitPinYinVector* split) {
  if (split == nullptr || split->empty()) return;
  if (m_pPinYinQuery != nullptr) m_pPinYinQuery->SetSplitSize(static_cast<int32_t>(split->size()));
  if (m_pSplitPinYins != nullptr) m_pSplitPinYins->push_back(*split);
}

namespace {

// What a refused code is answered as.
const std::string kNoCode;

}  // namespace

// Counts keys as the characters other than apostrophes in fixed and code together. For example,
// fixed "ni'" and code "hao" are six characters with one apostrophe, so five keys. The raw length
// is also capped at twice the key limit, which bounds how many apostrophes a code can carry.
bool CDBTableQuery::IsCodeAccepted(const std::string& fixed, const std::string& code) {
  const size_t keys = fixed.size() + code.size() - std::count(fixed.begin(), fixed.end(), '\'') -
                      std::count(code.begin(), code.end(), '\'');
  return keys <= kMaxCodeKeys && fixed.size() + code.size() <= 2 * kMaxCodeKeys;
}

int CDBTableQuery::QueryNormal(const std::string& typed) {
  // Past the keyboard's limit a code buys nothing but time and memory, both
  // growing with the square of its length in the composer.
  const bool accepted = IsCodeAccepted("", typed);
  // A refused code is queried as empty rather than skipped, so the previous candidates are still
  // replaced, and the call returns 0.
  const std::string& code = accepted ? typed : kNoCode;
  m_strQueryCode.clear();
  if (m_pSplitPinYins != nullptr) m_pSplitPinYins->clear();
  // Before Init, the call clears the code and record and returns 1 without querying.
  if (m_pPinYinQuery == nullptr) return 1;  // not initialised
  switch (m_eInputMethod) {
    case PY_26:
      m_pPinYinQuery->QueryData(code);
      break;
    case PY_9G:
      m_pPinYinQuery->Query9GData(code);
      break;
    case WB_26:
      m_pWuBiQuery->QueryData(code);
      break;
    case WB_9G:
      m_pWuBiQuery->Query9GData(code);
      break;
    case EN_26:
    case EN_9G:
      // Only the English methods keep the code in m_strQueryCode; for every other method it stays
      // cleared.
      m_strQueryCode = code;
      m_pENQuery->QueryData(code);
      break;
    default:
      break;
  }
  return accepted ? 1 : 0;
}

// Only the nine-key pinyin and English methods have a select query. Any other method, and a call
// before Init, gets 0, after the query code and the split record have been cleared.
int CDBTableQuery::QuerySelect(const std::string& typedFixed, const std::string& typedCode) {
  const bool accepted = IsCodeAccepted(typedFixed, typedCode);
  const std::string& fixed = accepted ? typedFixed : kNoCode;
  const std::string& code = accepted ? typedCode : kNoCode;
  m_strQueryCode.clear();
  if (m_pSplitPinYins != nullptr) m_pSplitPinYins->clear();
  if (m_pPinYinQuery == nullptr) return 0;
  if (m_eInputMethod == PY_9G) {
    m_pPinYinQuery->QuerySelect9GData(fixed, code);
    // The pinyin code is kept only while nothing is fixed yet.
    if (fixed.empty()) m_strQueryCode = code;
    return accepted ? 1 : 0;
  }
  if (m_eInputMethod == EN_9G) {
    m_pENQuery->QuerySelect9GData(fixed, code);
    // English keeps fixed and code together, with DeleteQuotes applied to the joined text.
    m_strQueryCode = fixed + code;
    CommonUtil::DeleteQuotes(m_strQueryCode);
    return accepted ? 1 : 0;
  }
  return 0;
}

// Drops the query code, the split record and the result of each query object that exists.
void CDBTableQuery::ForgetAnswer() {
  m_strQueryCode.clear();
  if (m_pSplitPinYins != nullptr) m_pSplitPinYins->clear();
  if (m_pPinYinQuery != nullptr) m_pPinYinQuery->ClearResult();
  if (m_pWuBiQuery != nullptr) m_pWuBiQuery->ClearResult();
  if (m_pENQuery != nullptr) m_pENQuery->ClearResult();
}

// Returns the candidate list of the query object for the current input method, or null before Init
// or for an unknown method.
CandList* CDBTableQuery::GetVectorCandNode() {
  switch (m_eInputMethod) {
    case PY_26:
    case PY_9G:
      return m_pPinYinQuery ? m_pPinYinQuery->GetVectorCandNode() : nullptr;
    case WB_26:
    case WB_9G:
      return m_pWuBiQuery ? m_pWuBiQuery->GetVectorCandNode() : nullptr;
    case EN_26:
    case EN_9G:
      return m_pENQuery ? m_pENQuery->GetVectorCandNode() : nullptr;
    default:
      return nullptr;
  }
}

CandList* CDBTableQuery::QueryThinkVectorCandNode(const std::string& text) {
  // The association dictionary holds simplified phrases; a text committed in
  // traditional characters is looked up in its simplified form, and the words
  // found are shown converted as the candidates are.
  const std::string key = m_eCharacterSet == CS_TRADITIONAL ? CommonUtil::TradConvertSimpl(text) : text;
  // The English methods have no association lookup and get null.
  switch (m_eInputMethod) {
    case PY_26:
    case PY_9G:
      return m_pPinYinQuery ? m_pPinYinQuery->QueryLXCandNode(key) : nullptr;
    case WB_26:
    case WB_9G:
      return m_pWuBiQuery ? m_pWuBiQuery->QueryLXCandNode(key) : nullptr;
    default:
      return nullptr;
  }
}

// Only the two nine-key methods have a first parse; every other method gets null.
std::vector<std::string>* CDBTableQuery::GetFirst9GPyParse() {
  if (m_eInputMethod == PY_9G) return m_pPinYinQuery ? m_pPinYinQuery->GetFirst9GPyParse() : nullptr;
  if (m_eInputMethod == EN_9G) return m_pENQuery ? m_pENQuery->GetFirst9GPyParse() : nullptr;
  return nullptr;
}

// Sets the limit on all three query objects, not only the current method's, so the limit still
// holds after the method is switched.
void CDBTableQuery::SetMaxCandSize(int32_t size) {
  if (m_pPinYinQuery != nullptr) m_pPinYinQuery->SetMaxCandSize(size);
  if (m_pWuBiQuery != nullptr) m_pWuBiQuery->SetMaxCandSize(size);
  if (m_pENQuery != nullptr) m_pENQuery->SetMaxCandSize(size);
}

int CDBTableQuery::ClearPhoneBook() {
  return SolSingleton<CPhoneBookManager>::Singleton()->DeleteAll();
}

// A null name list is imported as an empty one. Whether any name was new is discarded; only
// success is returned, as 1 or 0.
int CDBTableQuery::DoImportPhoneBook(const std::vector<std::string>* names) {
  bool anyNew = false;
  return SolSingleton<CPhoneBookManager>::Singleton()->ImportNames(
             names != nullptr ? *names : std::vector<std::string>{}, anyNew)
             ? 1
             : 0;
}

void CDBTableQuery::SetFuzzyConfig(const std::list<std::string>& options) {
  SolSingleton<CPinYinManager>::Singleton()->SetFuzzyConfig(options);
}
