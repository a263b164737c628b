/*
 * Holds the syllable model: records for each syllable, initial and final keyed by text, two tries
 * for letter and nine-key input, and the fuzzy relation. Until Init runs, the maps and tries are
 * null, and lookups give null, empty strings or false. Typed letters go through
 * DoQueryForNewVersion, which takes candidate splits from the letter trie and turns each segment
 * into indexes with ConvertSplit. GetPYIndex and GetSplitIndex pack those indexes into byte codes,
 * and SetFuzzyConfig rebuilds the relation that CheckIsLegalFuzzy answers.
 */
#include "engine/pinyin/PinYinManager.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Order.h"
#include "engine/digittrie/DoubleTire.h"
#include "engine/pinyin/PinYinLexiconServices.h"
#include "engine/pinyin/PinYinTables.h"
#include "engine/syllabletrie/DoublePYTire.h"

SplitPinYinProc pGlobalsProcessSetSplitPinYinProc = nullptr;

// Keeps at most six bytes, the array's size less the terminator, and always terminates, so a
// seven-letter segment keeps its first six letters.
void CSplitPinYin::SetText(const std::string& text) {
  const size_t length = std::min(text.size(), sizeof(m_szPinYin) - 1);
  std::memcpy(m_szPinYin, text.data(), length);
  m_szPinYin[length] = '\0';
}

CPinYinManager::CPinYinManager() = default;

CPinYinManager::~CPinYinManager() {
  if (m_bServicesInstalled) RemovePinYinLexiconServices();
}

// Each call rebuilds every map, record list and trie and clears the fuzzy table, so SetFuzzyConfig
// must run again to restore fuzzy pairs. A record whose text Insert refuses is freed at once.
int CPinYinManager::Init() {
  m_pSinglePYList = std::make_unique<std::vector<std::unique_ptr<CSinglePYInfo>>>();
  m_pSinglePYMap = std::make_unique<MapParameter<CSinglePYInfo>>();
  m_pDoubleTire = std::make_unique<DoubleTire>();
  m_pDoublePYTire = std::make_unique<DoublePYTire>();
  m_pFuzzyMap = std::make_unique<std::map<uint32_t, std::vector<uint32_t>>>();
  for (auto& row : m_fuzzyTable) row.reset();

  for (const char* text : g_pRankPY) {
    auto record = std::make_unique<CSinglePYInfo>();
    record->Init(text);
    if (m_pSinglePYMap->Insert(text, record.get())) m_pSinglePYList->push_back(std::move(record));
  }
  m_pSingleSMMap = std::make_unique<MapParameter<CSingleSMInfo>>();
  m_vSMInfo.clear();
  for (int index = kFirstInitialIndex; index <= kLastInitialIndex; ++index) {
    auto record = std::make_unique<CSingleSMInfo>();
    record->SetSMCode(gl_vSM[index]);
    record->SetSMIndex(static_cast<uint32_t>(index));
    if (m_pSingleSMMap->Insert(gl_vSM[index], record.get())) m_vSMInfo.push_back(std::move(record));
  }
  m_pSingleYMMap = std::make_unique<MapParameter<CSingleYMInfo>>();
  m_vYMInfo.clear();
  for (size_t row = 0; row < kFinalCount; ++row) {
    auto record = std::make_unique<CSingleYMInfo>();
    record->SetYMCode(gl_vYM[row]);
    // Finals are numbered from 1. ConvertSplit's fallback and SetFuzzyConfig add 100 to this index
    // when they code a final.
    record->SetYMIndex(static_cast<uint32_t>(row + 1));
    if (m_pSingleYMMap->Insert(gl_vYM[row], record.get())) m_vYMInfo.push_back(std::move(record));
  }
  m_pDoubleTire->Init();
  m_pDoublePYTire->Init();
  // The services are installed only after the tables and tries are built, so forwarded calls see a
  // complete model.
  InstallPinYinLexiconServices();
  m_bServicesInstalled = true;
  return 1;
}

CSinglePYInfo* CPinYinManager::GetSinglePYInfo(const char* text) const {
  return m_pSinglePYMap && text ? m_pSinglePYMap->Get(text) : nullptr;
}

CSingleSMInfo* CPinYinManager::GetSingleSMInfo(const char* text) const {
  return m_pSingleSMMap && text ? m_pSingleSMMap->Get(text) : nullptr;
}

CSingleYMInfo* CPinYinManager::GetSingleYMInfo(const char* text) const {
  return m_pSingleYMMap && text ? m_pSingleYMMap->Get(text) : nullptr;
}

// Tries the whole text as a syllable, then as a bare initial (final 100). The NUL check matters
// because the lookups read c_str: without it, text with an embedded NUL would match whatever comes
// before that NUL.
void CPinYinManager::ConvertSplit(const std::string& text, CSplitPinYin& out) const {
  if (const CSinglePYInfo* syllable = GetSinglePYInfo(text.c_str());
      syllable && text.find('\0') == std::string::npos) {
    out.m_nSMIndex = syllable->GetSMIndex();
    out.m_nYMIndex = syllable->GetYMIndex();
    return;
  }
  if (const CSingleSMInfo* initial = GetSingleSMInfo(text.c_str());
      initial && text.find('\0') == std::string::npos) {
    out.m_nSMIndex = initial->GetSMIndex();
    out.m_nYMIndex = 100;
    return;
  }
  // Tries the longest proper prefix as an initial first. For "zhon", "zho" is tried, then "zh"; if
  // "zh" is an initial, "on" is looked up as a final, giving 100 plus its index, or 100 when it is
  // not a final. Empty text skips the loop.
  for (size_t length = text.empty() ? 0 : text.size() - 1; length >= 1; --length) {
    const CSingleSMInfo* initial = GetSingleSMInfo(text.substr(0, length).c_str());
    if (initial == nullptr) continue;
    const CSingleYMInfo* final = GetSingleYMInfo(text.substr(length).c_str());
    out.m_nSMIndex = initial->GetSMIndex();
    out.m_nYMIndex = final ? 100 + final->GetYMIndex() : 100;
    return;
  }
  out.m_nSMIndex = 0;
  out.m_nYMIndex = 100;
}

// Correction changes only the indexes; without the letter trie the segment is used as typed.
void CPinYinManager::GetSplitPYByPinYin(const std::string& segment, CSplitPinYin& out) const {
  out.SetText(segment);
  const std::string corrected = m_pDoublePYTire ? m_pDoublePYTire->GetCorrectPY(segment) : segment;
  ConvertSplit(corrected, out);
}

// Appends to `splits` without clearing it and leaves it unchanged when the trie returns no text;
// each text becomes one split, its segments separated by underscores.
void CPinYinManager::DoQueryForNewVersion(const std::string& letters,
                                          std::vector<SplitPinYinVector>* splits) const {
  if (splits == nullptr || !m_pDoublePYTire) return;
  std::vector<std::string> texts;
  m_pDoublePYTire->QueryNum(letters, texts);
  if (texts.empty()) return;
  // Splits whose later segments begin with a, o or e go last; the order within each group stays.
  std::stable_sort(texts.begin(), texts.end(), Order::my_aoe);
  for (const std::string& text : texts) {
    std::vector<std::string> segments;
    Order::Split(text, "_", &segments);
    SplitPinYinVector split;
    for (const std::string& segment : segments) {
      CSplitPinYin syllable;
      GetSplitPYByPinYin(segment, syllable);
      split.push_back(syllable);
    }
    splits->push_back(std::move(split));
  }
}

std::string CPinYinManager::GetPYIndex(const char* pinyin) const {
  std::string ignored;
  return GetPYIndex(pinyin, ignored);
}

// Only the first split is coded, as two bytes per syllable: the low eight bits of the initial
// index, then of the final index. `pattern` is appended to, not cleared, and gets "%" after each
// syllable whose final is 100.
std::string CPinYinManager::GetPYIndex(const char* pinyin, std::string& pattern) const {
  std::vector<SplitPinYinVector> splits;
  DoQueryForNewVersion(pinyin ? pinyin : "", &splits);
  if (splits.empty()) return {};
  std::string code;
  for (const CSplitPinYin& syllable : splits.front()) {
    code.push_back(static_cast<char>(syllable.m_nSMIndex & 0xff));
    code.push_back(static_cast<char>(syllable.m_nYMIndex & 0xff));
    pattern += syllable.m_szPinYin;
    if (syllable.m_nYMIndex == 100) pattern += '%';
  }
  return code;
}

// Unlike GetPYIndex, there is no trie query or correction: each piece goes straight to
// ConvertSplit.
std::string CPinYinManager::GetSplitIndex(const std::string& split) const {
  std::vector<std::string> pieces;
  Order::Split(split, "'", &pieces);
  std::string code;
  for (const std::string& piece : pieces) {
    CSplitPinYin syllable;
    ConvertSplit(piece, syllable);
    code.push_back(static_cast<char>(syllable.m_nSMIndex & 0xff));
    code.push_back(static_cast<char>(syllable.m_nYMIndex & 0xff));
  }
  return code;
}

// Leaves both vectors untouched when the digits are empty, `readings` is null or any digit lies
// outside 2 to 9. `singles` is cleared only after those checks, and `readings` is appended to.
void CPinYinManager::GetPYCodeBy9Gong(const std::string& digits, std::vector<std::string>* readings,
                                      std::vector<std::string>* singles) const {
  if (digits.empty() || readings == nullptr || !m_pDoubleTire) return;
  for (char c : digits) {
    if (c < '2' || c > '9') return;
  }
  if (singles != nullptr) singles->clear();
  m_pDoubleTire->QueryNum(digits, *readings, true);
  if (singles == nullptr) return;
  // Climbs from the node of the whole digit string through its parents and stops at the first one
  // with no values. Fuzzy-typed values are skipped.
  for (const DoubleTireNode* node = m_pDoubleTire->GetDoubleTrie(digits);
       node != nullptr && node->m_nValueCount > 0; node = node->m_pParent) {
    for (int slot = 0; slot < node->m_nValueCount && slot < DoubleTireNode::kValueSlots; ++slot) {
      const DoubleTireValue* value = node->m_pValue[slot].get();
      if (value != nullptr && value->m_nType != kTireValueFuzzy) singles->push_back(value->m_strPinYin);
    }
  }
}

std::string CPinYinManager::Get9GSplitByPinYin(const std::string& pinyin) const {
  return m_pDoubleTire ? m_pDoubleTire->Get9GCodeByPinYin(pinyin, true) : std::string();
}

bool CPinYinManager::Check9GMatch(char digit, char letter) const {
  return m_pDoubleTire && m_pDoubleTire->Get9GNumByChar(letter) == digit;
}

// Starts from an empty relation, so the options replace earlier ones. The six named pairs set the
// tries' flags whether or not their sides resolve. An option starting with a or e, or whose left
// side is not an initial, is read as two finals coded 100 plus index. An option whose other side
// does not resolve is skipped.
void CPinYinManager::SetFuzzyConfig(const std::list<std::string>& options) {
  if (!m_pFuzzyMap) return;
  m_pFuzzyMap->clear();
  for (auto& row : m_fuzzyTable) row.reset();
  bool fh = false, rl = false, cch = false, ssh = false, zzh = false, uanUang = false;
  for (const std::string& option : options) {
    if (option == "r=l" || option == "l=r") rl = true;
    if (option == "f=h" || option == "h=f") fh = true;
    if (option == "c=ch" || option == "ch=c") cch = true;
    if (option == "s=sh" || option == "sh=s") ssh = true;
    if (option == "z=zh" || option == "zh=z") zzh = true;
    if (option == "uan=uang" || option == "uang=uan") uanUang = true;

    const size_t equals = option.find('=');
    if (equals == std::string::npos || equals + 1 >= option.size()) continue;
    const std::string left = option.substr(0, equals);
    const std::string right = option.substr(equals + 1);
    uint32_t first = 0;
    uint32_t second = 0;
    const CSingleSMInfo* leftInitial = GetSingleSMInfo(left.c_str());
    if (leftInitial != nullptr && option[0] != 'a' && option[0] != 'e') {
      const CSingleSMInfo* rightInitial = GetSingleSMInfo(right.c_str());
      if (rightInitial == nullptr) continue;
      first = leftInitial->GetSMIndex();
      second = rightInitial->GetSMIndex();
    } else {
      const CSingleYMInfo* leftFinal = GetSingleYMInfo(left.c_str());
      const CSingleYMInfo* rightFinal = GetSingleYMInfo(right.c_str());
      if (leftFinal == nullptr || rightFinal == nullptr) continue;
      first = 100 + leftFinal->GetYMIndex();
      second = 100 + rightFinal->GetYMIndex();
    }
    (*m_pFuzzyMap)[first].push_back(second);
    (*m_pFuzzyMap)[second].push_back(first);
    // Codes of 256 or more are kept only in the map, which CheckIsLegalFuzzy falls back to for
    // them.
    if (first < static_cast<uint32_t>(kFuzzyTableSize) && second < static_cast<uint32_t>(kFuzzyTableSize)) {
      m_fuzzyTable[first].set(second);
      m_fuzzyTable[second].set(first);
    }
  }
  if (m_pDoublePYTire) m_pDoublePYTire->SetPYFuzzyConfig(fh, rl, cch, ssh, zzh, uanUang);
  if (m_pDoubleTire) m_pDoubleTire->SetPYFuzzyConfig(fh, rl, cch, ssh, zzh, uanUang);
}

// Searches a's partner list linearly; negative codes or an unset map give false.
bool CPinYinManager::CheckIsLegalFuzzyInMap(int a, int b) const {
  if (!m_pFuzzyMap || a < 0 || b < 0) return false;
  auto it = m_pFuzzyMap->find(static_cast<uint32_t>(a));
  if (it == m_pFuzzyMap->end()) return false;
  return std::find(it->second.begin(), it->second.end(), static_cast<uint32_t>(b)) != it->second.end();
}

void CPinYinManager::Save9GSpilt(std::string split) {
  if (m_pDoubleTire) m_pDoubleTire->Save9GSpilt(split);
}

void CPinYinManager::Clear() {
  if (m_pDoubleTire) m_pDoubleTire->Clear();
}
