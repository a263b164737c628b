// Routing of one pinyin query's splits to the dictionaries and into the
// seven buckets, and the choice of the one composed sentence that survives.
#include "engine/pinyin/PinYinQueryManager.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "engine/base/CommonUtil.h"
#include "engine/base/Order.h"
#include "engine/base/SolSingleton.h"
#include "engine/pinyin/PinYinCellDictManager.h"
#include "engine/pinyin/PinYinFuzzyManager.h"
#include "engine/pinyin/PinYinManager.h"
#include "engine/pinyin/PinYinMultipleManager.h"
#include "engine/pinyin/PinYinSingleManager.h"

namespace {

// Smallest split size before any split is seen.
constexpr int32_t kNoSplitSize = 100;

bool HasType(const CandList& list, int32_t type) {
  return std::any_of(list.begin(), list.end(),
                     [type](const CCandNode* c) { return c && c->m_nType == type; });
}

void SetCompletion(bool on) {
  SolSingleton<CPinYinFuzzyManager>::Singleton()->SetIsUsedSuperShortning(on);
}

// Removes (does not delete) every entry for which `drop` holds.
template <typename Predicate>
void RemoveIf(CandList& list, Predicate drop) {
  list.erase(std::remove_if(list.begin(), list.end(), drop), list.end());
}

// What the single matches of a split depend on: its first syllable and
// whether partial syllables stand for their completions.
std::string FirstSyllableKey(const CSplitPinYin& syllable) {
  std::string key = syllable.m_szPinYin;
  key += SolSingleton<CPinYinFuzzyManager>::Singleton()->GetIsUsedSuperShortning() ? '+' : '-';
  key += std::to_string(syllable.m_nSMIndex);
  key += '/';
  key += std::to_string(syllable.m_nYMIndex);
  return key;
}

}  // namespace

CPinYinQueryManager::CPinYinQueryManager()
    : m_pSingleSame(nullptr),
      m_pSingleMatch(nullptr),
      m_pPhraseSame(nullptr),
      m_pPhraseMatch(nullptr),
      m_pPhraseLong(nullptr),
      m_pPhraseAbnormal(nullptr),
      m_pPhraseAbnormalMatch(nullptr),
      m_nMinSplitSize(kNoSplitSize) {}

CPinYinQueryManager::~CPinYinQueryManager() {
  DeleteVectorObject(m_pSingleSame);
  DeleteVectorObject(m_pSingleMatch);
  DeleteVectorObject(m_pPhraseLong);
  delete m_pPhraseSame;
  delete m_pPhraseMatch;
  delete m_pPhraseAbnormal;
  delete m_pPhraseAbnormalMatch;
  SolSingleton<CPinYinMultipleManager>::Release();
}

int CPinYinQueryManager::Init() {
  for (CandList** bucket : {&m_pSingleSame, &m_pSingleMatch, &m_pPhraseSame, &m_pPhraseMatch, &m_pPhraseLong,
                            &m_pPhraseAbnormal, &m_pPhraseAbnormalMatch}) {
    if (*bucket == nullptr) *bucket = new CandList();
  }
  SolSingleton<CPinYinMultipleManager>::Singleton()->Init("");
  return 1;
}

void CPinYinQueryManager::ForgetBorrowed() {
  for (CandList* bucket : {m_pPhraseSame, m_pPhraseMatch, m_pPhraseAbnormal, m_pPhraseAbnormalMatch}) {
    if (bucket != nullptr) bucket->clear();
  }
}

void CPinYinQueryManager::ClearBuckets() {
  ClearVectorObject2(m_pSingleSame);
  ClearVectorObject2(m_pSingleMatch);
  ClearVectorObject2(m_pPhraseLong);
  ForgetBorrowed();
}

int CPinYinQueryManager::QueryData(const char* code, bool clearFirst) {
  m_nMinSplitSize = kNoSplitSize;
  if (m_pSingleSame == nullptr) return 1;  // not initialised
  if (clearFirst) {
    ClearBuckets();
    SolSingleton<CPinYinCellDictManager>::Singleton()->ClearResult();
    // Nothing borrows the composer's candidates now: the caches may shrink.
    SolSingleton<CPinYinMultipleManager>::Singleton()->LimitCaches();
  }

  std::vector<SplitPinYinVector> splits;
  SolSingleton<CPinYinManager>::Singleton()->DoQueryForNewVersion(code ? code : "", &splits);
  CPinYinSingleManager* singles = SolSingleton<CPinYinSingleManager>::Singleton();
  CPinYinMultipleManager* composer = SolSingleton<CPinYinMultipleManager>::Singleton();
  composer->BeginInput(code ? code : "");
  CPinYinCellDictManager* cells = SolSingleton<CPinYinCellDictManager>::Singleton();

  for (size_t i = 0; i < splits.size(); ++i) {
    SplitPinYinVector& split = splits[i];
    m_nMinSplitSize = std::min(m_nMinSplitSize, static_cast<int32_t>(split.size()));
    singles->QueryWord(split, m_pSingleSame, i == 0 ? m_pSingleMatch : nullptr);
    // Completion serves only while the code does not read as a syllable with characters.
    SetCompletion(m_pSingleSame->empty());
    if (!m_pSingleSame->empty()) {
      composer->QueryDictionary(split, m_pPhraseAbnormal, m_pPhraseAbnormalMatch, true);
    } else if (i > 0 && HasType(*m_pPhraseSame, MB_PY_PHRASE)) {
      composer->QueryDictionary(split, m_pPhraseAbnormal, m_pPhraseAbnormalMatch, true);
    } else {
      composer->QueryDictionary(split, m_pPhraseSame, m_pPhraseMatch, false);
    }
    cells->DoQueryPYCellDictionary(split, m_pSingleSame->empty() ? m_pPhraseSame : m_pPhraseAbnormal,
                                   m_pPhraseLong);
  }

  OnlyOneCheck(code ? code : "");
  if (!m_pSingleSame->empty()) {
    m_pPhraseAbnormal->insert(m_pPhraseAbnormal->end(), m_pPhraseSame->begin(), m_pPhraseSame->end());
    m_pPhraseSame->clear();
    m_pPhraseMatch->clear();
    ClearVectorObject2(m_pSingleMatch);
  }
  CheckIsLegal();
  SetCompletion(true);
  return 1;
}

void CPinYinQueryManager::Query9GData(std::vector<std::string>* readings) {
  m_nMinSplitSize = kNoSplitSize;
  if (m_pSingleSame == nullptr || readings == nullptr) return;
  const bool nothingBorrowed = m_pPhraseSame->empty() && m_pPhraseMatch->empty() &&
                               m_pPhraseAbnormal->empty() && m_pPhraseAbnormalMatch->empty();
  if (nothingBorrowed) {
    // The cell results of earlier readings would otherwise pile up until a choice.
    SolSingleton<CPinYinCellDictManager>::Singleton()->ClearResult();
    SolSingleton<CPinYinMultipleManager>::Singleton()->LimitCaches();
  }

  CPinYinManager* model = SolSingleton<CPinYinManager>::Singleton();
  CPinYinSingleManager* singles = SolSingleton<CPinYinSingleManager>::Singleton();
  CPinYinMultipleManager* composer = SolSingleton<CPinYinMultipleManager>::Singleton();
  CPinYinCellDictManager* cells = SolSingleton<CPinYinCellDictManager>::Singleton();

  const auto words = static_cast<size_t>(std::max(m_nShownLimit, 0));
  // The last candidate a cut of the single matches kept in the order they are
  // shown in; it stays in the list until the next cut.
  const CCandNode* boundary = nullptr;
  std::unordered_set<std::string> firstSyllables;
  for (const std::string& reading : *readings) {
    // Each syllable stands for one character of three UTF-8 bytes.
    m_nMinSplitSize = std::min(m_nMinSplitSize, 3 * (Order::CountChar(reading, '\'') + 1));
    if (reading.size() == 1) SetCompletion(false);
    std::vector<SplitPinYinVector> splits;
    model->DoQueryForNewVersion(reading, &splits);
    if (splits.empty()) continue;
    SplitPinYinVector& split = splits.front();
    const size_t before = m_pSingleMatch->size();
    // The single matches of a longer split are the characters of its first
    // syllable alone: a reading that begins as an earlier one did would add
    // the very same candidates again, which the shown list, one entry per
    // word, passes over. Dozens of readings share their first syllable.
    if (split.size() == 1 || firstSyllables.insert(FirstSyllableKey(split.front())).second) {
      singles->QueryWord(split, m_pSingleSame, m_pSingleMatch);
    } else if (pGlobalsProcessSetSplitPinYinProc != nullptr) {
      pGlobalsProcessSetSplitPinYinProc(&split);
    }
    // What sorts after the last cut's boundary can never be shown: dropped at once.
    CandList late = TakeAfter(*m_pSingleMatch, before, MatchPinYinSinglePhraseCandNodeOrder, boundary);
    singles->Recycle(&late);
    // Only once the list has grown well past the limit: the cut costs a sort.
    if (words != 0 && m_pSingleMatch->size() > kCutAfterWords * words) {
      CandList unreachable =
          TakeUnreachable(*m_pSingleMatch, MatchPinYinSinglePhraseCandNodeOrder, words, &boundary);
      singles->Recycle(&unreachable);
    }
    composer->QueryDictionary(split, m_pPhraseSame, m_pPhraseMatch, false);
    cells->DoQueryPYCellDictionary(split, m_pSingleSame->empty() ? m_pPhraseSame : m_pPhraseAbnormal,
                                   m_pPhraseLong);
  }
  if (!readings->empty()) OnlyOneCheck(readings->front().c_str());
  SetCompletion(true);
}

void CPinYinQueryManager::OnlyOneCheck(const char* code) {
  if (m_pPhraseSame == nullptr || m_pPhraseSame->size() < 2) return;
  CandList sentences;
  for (CCandNode* candidate : *m_pPhraseSame) {
    if (candidate != nullptr && candidate->m_nType == MB_PY_SENTENCE) sentences.push_back(candidate);
  }
  RemoveIf(*m_pPhraseSame, [](const CCandNode* c) { return c != nullptr && c->m_nType == MB_PY_SENTENCE; });
  // A phrase or a character that spells the input wins over any sentence; the
  // sentences stay with the composer, which owns them.
  if (HasType(*m_pPhraseSame, MB_PY_PHRASE) || HasType(*m_pPhraseSame, MB_PY_SINGLE) ||
      !m_pSingleSame->empty()) {
    return;
  }
  if (sentences.size() < 2) {
    if (!sentences.empty()) m_pPhraseSame->push_back(sentences.front());
    return;
  }

  const bool someWithoutLetters = std::any_of(sentences.begin(), sentences.end(), [](const CCandNode* c) {
    return !CommonUtil::IsContainAToZ(c->m_sWord);
  });
  if (someWithoutLetters) {
    RemoveIf(sentences, [](const CCandNode* c) { return CommonUtil::IsContainAToZ(c->m_sWord); });
  }
  DeleteLongerSplit(&sentences);
  if (sentences.size() >= 2) {
    const std::string typed(code ? code : "");
    if (std::any_of(sentences.begin(), sentences.end(),
                    [&](const CCandNode* c) { return c->m_sPinYin == typed; })) {
      RemoveIf(sentences, [&](const CCandNode* c) { return c->m_sPinYin != typed; });
    }
    const uint16_t lightest =
        (*std::min_element(sentences.begin(), sentences.end(), [](const CCandNode* a, const CCandNode* b) {
          return a->m_nWeight < b->m_nWeight;
        }))->m_nWeight;
    RemoveIf(sentences, [lightest](const CCandNode* c) { return c->m_nWeight > lightest; });
  }
  if (sentences.size() < 2) {
    if (!sentences.empty()) m_pPhraseSame->push_back(sentences.front());
    return;
  }
  CCandNode* best = sentences.front();
  for (CCandNode* candidate : sentences) {
    if (candidate->GetMaxFre() > best->GetMaxFre()) best = candidate;
  }
  m_pPhraseSame->insert(m_pPhraseSame->begin(), best);
}

void CPinYinQueryManager::CheckIsLegal() {
  if (m_pSingleSame == nullptr || m_pSingleSame->empty() || m_pPhraseAbnormal == nullptr) return;
  RemoveIf(*m_pPhraseAbnormal,
           [](const CCandNode* c) { return c != nullptr && c->m_nType == MB_PY_SENTENCE; });
}

void CPinYinQueryManager::DeleteLongerSplit(CandList* list) {
  if (list == nullptr || list->size() < 2) return;
  int32_t shortest = kNoSplitSize;
  for (const CCandNode* candidate : *list) {
    if (candidate != nullptr) shortest = std::min(shortest, static_cast<int32_t>(candidate->m_sWord.size()));
  }
  const int32_t length = std::max(m_nMinSplitSize, shortest);
  RemoveIf(*list, [length](const CCandNode* c) {
    return c == nullptr || static_cast<int32_t>(c->m_sWord.size()) != length;
  });
}

void CPinYinQueryManager::SelectData() {
  SolSingleton<CPinYinMultipleManager>::Singleton()->SelectData();
  SolSingleton<CPinYinCellDictManager>::Singleton()->ClearResult();
  // The borrowed buckets pointed at what was just freed.
  ForgetBorrowed();
}
