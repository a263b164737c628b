// The pinyin query on the letter keyboard and on the nine-key pad: what is
// gathered for one input, and the orderings that merge it into the result.
#include "engine/pinyin/PinYinQuery.h"

#include <algorithm>

#include "engine/base/Order.h"
#include "engine/base/SolSingleton.h"
#include "engine/lexicons/YingYuDataManager.h"
#include "engine/pinyin/PinYinDataManager.h"
#include "engine/pinyin/PinYinManager.h"
#include "engine/pinyin/PinYinMultipleManager.h"
#include "engine/pinyin/PinYinQueryManager.h"
#include "engine/pinyin/PinYinSingleManager.h"
#include "engine/pinyin/PinYinTables.h"
#include "engine/store/LatelyUserPhraseManager.h"
#include "engine/store/PhoneBookManager.h"
#include "engine/store/PinYin9GUserPhraseManager.h"
#include "engine/store/PinYinUserPhraseManager.h"

namespace {

// Usage frequency of a candidate that is never shown.
constexpr int32_t kHiddenUsage = 65535;
// Where the placement routines start and how far apart they place.
constexpr size_t kPlaceStart = 3;
// Consecutive placements land three slots apart in the list as it grows. Inserting at 3 and then
// at 6 leaves two earlier entries between the placed ones, because the first insert has already
// shifted everything after index 3.
constexpr size_t kPhraseStep = 3;
// FillMultipleToSingle uses this wider step. Each sentence-manager phrase it places then has three
// merged entries between it and the next.
constexpr size_t kMultipleStep = 4;

// An index at or past the end appends instead of failing. On a two-entry list, placements at 3 and
// 6 both go to the back, one right after the other.
void InsertAt(CandList& list, size_t index, CCandNode* node) {
  if (index < list.size()) {
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), node);
  } else {
    list.push_back(node);
  }
}

// A stable sort by keys read once per candidate into one block: the nine-key
// lists hold hundreds of candidates, and a comparison through the candidates'
// pointers costs a cache miss per side. `before` must order the keys as the
// candidates' comparator orders the candidates.
template <typename Key, typename KeyOf, typename Before>
void StableSortByKey(CandList& list, KeyOf keyOf, Before before) {
  // Empty and one-entry lists are already sorted, so no key block is built for them.
  if (list.size() < 2) return;
  // Keys are read once per candidate here, so the sort itself never dereferences a candidate.
  std::vector<std::pair<Key, CCandNode*>> keyed;
  keyed.reserve(list.size());
  for (CCandNode* node : list) keyed.emplace_back(keyOf(node), node);
  // The sort is stable, so candidates with equal keys keep their list order, as a stable sort with
  // the candidates' comparator would.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [&](const auto& a, const auto& b) { return before(a.first, b.first); });
  // The sorted pointers are written back in place. The list keeps its size and owns nothing new.
  for (size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
}

// The keys of MatchSinglePinYinOrderLength: use count and frequency falling,
// pinyin length rising.
struct SingleOrderKey {
  // The use count, compared first and falling.
  int32_t freq;
  // The pinyin length, compared second and rising: among equal use counts, "ma" comes before
  // "man".
  size_t pinyinSize;
  // The total frequency, the last tiebreak, falling.
  int32_t totalFreq;
};

void SortLikeSinglePinYinOrderLength(CandList& list) {
  StableSortByKey<SingleOrderKey>(
      list,
      [](const CCandNode* c) {
        return SingleOrderKey{c->m_nFreq, c->m_sPinYin.size(), c->m_nTotalFreq};
      },
      [](const SingleOrderKey& a, const SingleOrderKey& b) {
        if (a.freq != b.freq) return a.freq > b.freq;
        if (a.pinyinSize != b.pinyinSize) return a.pinyinSize < b.pinyinSize;
        return a.totalFreq > b.totalFreq;
      });
}

// MatchPinYinOrderForComp: composite frequency falling.
void SortLikePinYinOrderForComp(CandList& list) {
  // Sorts on the composite frequency alone, higher first. Equal values keep their order.
  StableSortByKey<int32_t>(
      list, [](const CCandNode* c) { return c->m_nCompFreq; }, [](int32_t a, int32_t b) { return a > b; });
}

// An empty prefix matches any text. A prefix longer than the text never matches.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Copies pointers only, so the target borrows the candidates. A null list on either side does
// nothing.
void Append(CandList* to, const CandList* from) {
  if (to != nullptr && from != nullptr) to->insert(to->end(), from->begin(), from->end());
}

}  // namespace

// Init allocates only the lists that are still null, so it can run again without replacing the
// owned lists.
PinYinQuery::PinYinQuery() {
  Init();
}

// The merge list only holds pointers appended from other lists, so just the vector is deleted. The
// phrase and single lists come from the query manager and are not deleted here.
PinYinQuery::~PinYinQuery() {
  DeleteVectorObject(m_pUserList);
  DeleteVectorObject(m_pPhoneList1);
  DeleteVectorObject(m_pPhoneList2);
  DeleteVectorObject(m_pAssociationList);
  delete m_pMergeList;
}

void PinYinQuery::Init() {
  if (m_pMergeList == nullptr) m_pMergeList = new CandList();
  if (m_pUserList == nullptr) m_pUserList = new CandList();
  if (m_pPhoneList1 == nullptr) m_pPhoneList1 = new CandList();
  if (m_pPhoneList2 == nullptr) m_pPhoneList2 = new CandList();
  if (m_pAssociationList == nullptr) m_pAssociationList = new CandList();
  // The same and match lists are the query manager's own. This query only reads and clears them.
  CPinYinQueryManager* manager = SolSingleton<CPinYinQueryManager>::Singleton();
  m_pSingleSame = manager->GetPYSingleSameVectorCandNode();
  m_pSingleMatch = manager->GetPYSingleMatchVectorCandNode();
  m_pPhraseSame = manager->GetPYPhraseSameVectorCandNode();
  m_pPhraseMatch = manager->GetPYPhraseMatchVectorCandNode();
  m_pPhraseLong = manager->GetPYPhraseLongVectorCandNode();
  m_pPhraseAbnormal = manager->GetPYPhraseAbnormalVectorCandNode();
  m_pPhraseAbnormalMatch = manager->GetPYPhraseAbnormalMatchVectorCandNode();
  BaseQuery::Init();
}

// Single candidates go back to the single manager. The owned lists are emptied with
// ClearVectorObject2. The borrowed lists only lose their pointers, since their candidates belong
// elsewhere.
void PinYinQuery::ResetObject() {
  CPinYinSingleManager* singles = SolSingleton<CPinYinSingleManager>::Singleton();
  singles->Recycle(m_pSingleSame);
  singles->Recycle(m_pSingleMatch);
  for (CandList* owned : {m_pPhraseLong, m_pUserList, m_pPhoneList1, m_pPhoneList2, m_pAssociationList}) {
    ClearVectorObject2(owned);
  }
  for (CandList* borrowed : {m_pPhraseSame, m_pPhraseMatch, m_pPhraseAbnormal, m_pPhraseAbnormalMatch}) {
    if (borrowed != nullptr) borrowed->clear();
  }
  BaseQuery::ResetObject();
}

// Returns true only for the first candidate of a word. A later duplicate is not placed again, but
// the map then points to it if its code is longer.
bool PinYinQuery::EnterWord(CCandNode* node) {
  auto [entry, entered] = m_pWordMap->emplace(node->m_sWord, node);
  if (!entered && entry->second != nullptr && node->m_sCode.size() > entry->second->m_sCode.size()) {
    entry->second = node;
  }
  return entered;
}

// ---- letter keyboard -----------------------------------------------------

int PinYinQuery::QueryData(const std::string& code) {
  // ResetObject runs before any manager appends to this query's lists, so nothing of the previous
  // input remains.
  m_b9G = false;
  ResetObject();
  // Both managers read at most the shown count on the letter keyboard. The nine-key pad narrows
  // this per reading in DoQuery9GData.
  SolSingleton<CPinYinDataManager>::Singleton()->SetQueryMaxSize(m_nMaxCandSize);
  SolSingleton<CPinYinSingleManager>::Singleton()->SetQueryMaxSize(m_nMaxCandSize);
  // The query manager begins the composer's input with the code.
  SolSingleton<CPinYinMultipleManager>::Singleton()->SetShownLimit(m_nMaxCandSize, true);
  SolSingleton<CLatelyUserPhraseManager>::Singleton()->QueryData(MB_PY_PHRASE, code.c_str(),
                                                                 m_pLatelyList.get());
  SolSingleton<CYingYuDataManager>::Singleton()->QueryData(code.c_str(), m_pEnglishList.get(), nullptr);
  SolSingleton<CPinYinQueryManager>::Singleton()->QueryData(code.c_str(), true);
  SolSingleton<CPinYinUserPhraseManager>::Singleton()->QueryData(code.c_str(), m_pUserList);
  SolSingleton<CPhoneBookManager>::Singleton()->QueryData(code.c_str(), m_pPhoneList1, m_pPhoneList2);
  // Merging runs only after every manager has filled its list.
  FillResult();
  return 1;
}

int PinYinQuery::FillResult() {
  // Without the result, word map or merge list, nothing is cleared or filled.
  if (m_pResultList == nullptr || m_pWordMap == nullptr || m_pMergeList == nullptr) return 1;
  m_pResultList->clear();
  m_pMergeList->clear();
  m_pWordMap->clear();
  // A non-empty abnormal phrase list chooses one of the three merge paths below.
  m_bAbnormal = !m_pPhraseAbnormal->empty();

  DoOrderVectorCandNode(m_pLatelyList.get(), MatchCandNodeOrder, true);
  // A composed sentence gives way to the user's own phrases.
  const bool phraseSameUsed =
      m_pUserList->empty() || m_pPhraseSame->empty() || m_pPhraseSame->front()->m_nType != MB_PY_SENTENCE;

  if (!m_bAbnormal) {
    Append(m_pMergeList, m_pUserList);
    if (phraseSameUsed) Append(m_pMergeList, m_pPhraseSame);
    DoOrderVectorCandNode(m_pMergeList, MatchPinYinCandNodeOrder, false);
    DoOrderVectorCandNode(m_pPhraseLong, MatchPinYinCandNodeOrder, false);
    DoFillPhoneData(m_pPhoneList1, 0);
    DoFillPhoneData(m_pPhoneList2, 1);
    DoOrderVectorCandNode(m_pSingleSame, MatchPinYinCandNodeOrder, false);
  } else if (m_nSplitSize == 1) {
    DoOrderVectorCandNode(m_pSingleSame, MatchPinYinCandNodeOrder, false);
    DoFillPhraseToSingleVectorCandNode(m_pPhraseAbnormal);
  } else {
    // The phrase-same list is held back when it is only a composed sentence while the first
    // abnormal phrase is a real phrase.
    const bool loneSentence = m_pPhraseSame->size() == 1 &&
                              m_pPhraseSame->front()->m_nType == MB_PY_SENTENCE &&
                              m_pPhraseAbnormal->front()->m_nType != MB_PY_SENTENCE;
    if (phraseSameUsed && !loneSentence) Append(m_pMergeList, m_pPhraseSame);
    // Abnormal phrases are placed into the merge list before the user list is appended, so user
    // phrases go after them until the ordering below.
    DoFillAbnormalUsePinYinPhraseToAllPinYinPhraseVectorCandNode(m_pPhraseAbnormal);
    Append(m_pMergeList, m_pUserList);
    DoOrderVectorCandNode(m_pMergeList, MatchSimpleFrePinYinCandNodeOrder, false);
    DoFillPhoneData(m_pPhoneList1, 0);
    DoFillPhoneData(m_pPhoneList2, 1);
    DoOrderVectorCandNode(m_pSingleSame, MatchPinYinCandNodeOrder, false);
  }
  if (!m_pEnglishList->empty()) DoOrderYYSamePhraseVectorCandNode();
  DoOrderVectorCandNode(m_pPhraseMatch, MatchPinYinCandNodeOrder, false);
  DoOrderVectorCandNode(m_pSingleMatch, MatchCandNodeAddupOrder, false);
  DoOrderCustomPhraseVectorCandNode();
  if (!m_pEnglishList->empty()) DoOrderYYSamePhraseVectorCandNode();
  return 1;
}

// ---- placement -----------------------------------------------------------

void PinYinQuery::DoFillPhraseToSingleVectorCandNode(CandList* list) {
  // Hidden and recent candidates are skipped. A word already entered does not advance the
  // position, so duplicates leave no gaps.
  if (list == nullptr) return;
  std::stable_sort(list->begin(), list->end(), MatchPinYinSinglePhraseCandNodeOrder);
  size_t position = kPlaceStart;
  for (CCandNode* node : *list) {
    if (node == nullptr || node->m_nFreq == kHiddenUsage || IsFindLatelyCandNode(node)) continue;
    if (EnterWord(node)) {
      InsertAt(*m_pResultList, position, node);
      position += kPhraseStep;
    }
  }
}

// Unlike the single-syllable placement, this does not consult the word map. Duplicates are left to
// the later merge ordering.
void PinYinQuery::DoFillAbnormalUsePinYinPhraseToAllPinYinPhraseVectorCandNode(CandList* list) {
  if (list == nullptr) return;
  std::stable_sort(list->begin(), list->end(), MatchPinYinSinglePhraseCandNodeOrder);
  size_t position = kPlaceStart;
  for (CCandNode* node : *list) {
    // Only phrases the user never chose: a chosen one is ranked by its use.
    if (node == nullptr || node->m_nType == MB_PY_SENTENCE || node->m_nFreq != 0) continue;
    InsertAt(*m_pMergeList, position, node);
    position += kPhraseStep;
  }
}

// Keeps the list's own order, which Fill9GResult has already sorted by composite frequency.
// Sentences and hidden candidates are skipped.
void PinYinQuery::FillMultipleToSingle(CandList* list) {
  if (list == nullptr) return;
  size_t position = kPlaceStart;
  for (CCandNode* node : *list) {
    if (node == nullptr || node->m_nType == MB_PY_SENTENCE || node->m_nFreq == kHiddenUsage) continue;
    InsertAt(*m_pMergeList, position, node);
    position += kMultipleStep;
  }
}

// The index advances for every entry, nulls included, so the n-th contact targets start + n. With
// start 0 and start 1, the two contact lists interleave.
void PinYinQuery::DoFillPhoneData(CandList* list, int32_t start) {
  if (list == nullptr || start < 0) return;
  auto index = static_cast<size_t>(start);
  for (CCandNode* node : *list) {
    if (node != nullptr) {
      auto entry = m_pWordMap->find(node->m_sWord);
      if (entry == m_pWordMap->end()) {
        m_pWordMap->emplace(node->m_sWord, node);
        InsertAt(*m_pResultList, index, node);
      } else {
        // Already shown: the contact takes that entry's place at its own index.
        auto shown = std::find_if(m_pResultList->begin(), m_pResultList->end(), [&](const CCandNode* c) {
          return c != nullptr && c->m_sWord == node->m_sWord;
        });
        // A word that is in the map but not in the result list, such as one only merged so far, is
        // left as it is and the contact is dropped.
        if (shown != m_pResultList->end()) {
          m_pResultList->erase(shown);
          entry->second = node;
          InsertAt(*m_pResultList, index, node);
        }
      }
    }
    ++index;
  }
}

// ---- nine-key pad --------------------------------------------------------

int PinYinQuery::Query9GData(const std::string& digits) {
  m_b9G = true;
  ResetObject();
  m_p9GPyParse->clear();
  std::vector<std::string> readings;
  // Fills the readings of the digits and the syllable parse. The parse's first entry guides which
  // reading is queried first.
  SolSingleton<CPinYinManager>::Singleton()->GetPYCodeBy9Gong(digits, &readings, m_p9GPyParse.get());
  if (m_p9GPyParse->empty()) {
    // No syllable: nothing of the previous query may stay visible.
    m_pResultList->clear();
    m_pWordMap->clear();
    return 1;
  }
  // The composer must know the code before the query manager composes sentences for the readings.
  BeginComposition(digits);
  DoQuery9GData(m_p9GPyParse->front(), &readings);
  Fill9GResult();
  return 1;
}

void PinYinQuery::BeginComposition(const std::string& code) const {
  CPinYinMultipleManager* composer = SolSingleton<CPinYinMultipleManager>::Singleton();
  // The nine-key list shows no recent words first.
  composer->SetShownLimit(m_nMaxCandSize, false);
  composer->BeginInput(code);
  SolSingleton<CPinYinQueryManager>::Singleton()->SetShownLimit(m_nMaxCandSize);
}

int PinYinQuery::QuerySelect9GData(const std::string& chosen, const std::string& digits) {
  m_b9G = true;
  ResetObject();
  // The readings beside the pad are those of these digits only.
  m_p9GPyParse->clear();
  std::vector<std::string> digitReadings;
  CPinYinManager* model = SolSingleton<CPinYinManager>::Singleton();
  model->GetPYCodeBy9Gong(digits, &digitReadings, m_p9GPyParse.get());
  const std::string firstOfSingles = m_p9GPyParse->empty() ? std::string() : m_p9GPyParse->front();

  std::vector<std::string> readings;
  std::string firstSingle;
  // There are three cases. With no digit readings, the fixed text is the only reading. With
  // nothing fixed, the digit readings are used unchanged. Otherwise each reading is prefixed: "ni"
  // and "hao" give "ni'hao".
  if (digitReadings.empty()) {
    readings.push_back(chosen);
    firstSingle = chosen;
  } else if (chosen.empty()) {
    readings = std::move(digitReadings);
    firstSingle = firstOfSingles;
  } else {
    readings.reserve(digitReadings.size());
    for (const std::string& reading : digitReadings) readings.push_back(chosen + "'" + reading);
    firstSingle = chosen + "'" + firstOfSingles;
  }

  // User phrases, English words and associations are looked up only while no syllable has been
  // fixed.
  if (chosen.empty()) {
    SolSingleton<CPinYin9GUserPhraseManager>::Singleton()->QueryData(digits.c_str(), m_pUserList);
    SolSingleton<CYingYuDataManager>::Singleton()->QueryData(digits.c_str(), m_pEnglishList.get(), nullptr);
    if (m_pUserList->empty() && !readings.empty()) {
      // For example, "ni'hao'ma" counts 2 breaks. Only readings of three syllables or more look
      // for association phrases.
      const int syllableBreaks = Order::CountChar(readings.front(), '\'');
      if (syllableBreaks > 1) {
        SolSingleton<CPinYin9GUserPhraseManager>::Singleton()->QueryDataForLX(digits.c_str(),
                                                                              m_pAssociationList);
        // A phrase of exactly as many syllables as the first reading reads as a user phrase.
        auto whole =
            std::find_if(m_pAssociationList->begin(), m_pAssociationList->end(), [&](const CCandNode* c) {
              // A code of six characters gives 3, which matches 2 breaks plus one.
              return c != nullptr && static_cast<int>(c->m_sCode.size() / 2) == syllableBreaks + 1;
            });
        if (whole != m_pAssociationList->end()) {
          // The matching phrase moves to the user list and the remaining associations are freed.
          // When none matches, the list stays and Fill9GResult may show its first entry.
          m_pUserList->push_back(*whole);
          m_pAssociationList->erase(whole);
          ClearVectorObject2(m_pAssociationList);
        }
      }
    }
    // Each user phrase's pinyin is split, and the first split is handed to the global hook when
    // one is set.
    for (const CCandNode* phrase : *m_pUserList) {
      std::vector<SplitPinYinVector> splits;
      model->DoQueryForNewVersion(phrase->m_sPinYin, &splits);
      if (!splits.empty() && pGlobalsProcessSetSplitPinYinProc != nullptr) {
        pGlobalsProcessSetSplitPinYinProc(&splits.front());
      }
    }
  }
  // The same code as Query9GData's while nothing is fixed.
  BeginComposition(chosen.empty() ? digits : chosen + "'" + digits);
  // The readings are capped at kMaxReadingsAfterOddFixed only when some fixed piece is neither a
  // known syllable nor an initial.
  DoQuery9GData(firstSingle, &readings, IsKeyboardFixedPinYin(chosen) ? SIZE_MAX : kMaxReadingsAfterOddFixed);
  Fill9GResult();
  return 1;
}

bool PinYinQuery::IsKeyboardFixedPinYin(const std::string& fixed) {
  const CPinYinManager* model = SolSingleton<CPinYinManager>::Singleton();
  size_t start = 0;
  // Pieces are split at apostrophes. Empty pieces, such as between "''", are skipped, so an empty
  // fixed text gives true. When no apostrophe is left, end is the size and start passes it, which
  // ends the loop.
  while (start <= fixed.size()) {
    const size_t end = std::min(fixed.find('\'', start), fixed.size());
    const std::string piece = fixed.substr(start, end - start);
    if (!piece.empty() && model->GetSinglePYInfo(piece.c_str()) == nullptr &&
        FindInitialIndex(piece.c_str()) == 0) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

// For example, 60 candidates and 4 readings give min(60, 15 + 10) = 25, while one reading gives
// 60. A count below one leaves the maximum as it is.
int32_t PinYinQuery::NineKeyQueryCap(int32_t maxCandidates, int32_t readings) {
  if (readings < 1) return maxCandidates;
  // Room for every reading, and a few more for the first ones.
  return std::min(maxCandidates, maxCandidates / readings + 10);
}

void PinYinQuery::DoQuery9GData(const std::string& firstSingle, std::vector<std::string>* readings,
                                size_t maxReadings) {
  if (readings == nullptr) return;
  if (!firstSingle.empty()) {
    // The reading of the first single is queried first: it decides which sentence survives.
    auto first = std::find_if(readings->begin(), readings->end(),
                              [&](const std::string& r) { return StartsWith(r, firstSingle); });
    // Only the first reading that starts with the single moves to the front. [a, b, c] with b
    // matching gives [b, a, c].
    if (first != readings->end()) std::rotate(readings->begin(), first, first + 1);
  }
  // A cap of 0 still keeps one reading. The cap below is then computed from the trimmed count.
  if (readings->size() > maxReadings) readings->resize(std::max<size_t>(maxReadings, 1));
  if (!readings->empty()) {
    const int32_t cap = NineKeyQueryCap(m_nMaxCandSize, static_cast<int32_t>(readings->size()));
    SolSingleton<CPinYinDataManager>::Singleton()->SetQueryMaxSize(cap);
    SolSingleton<CPinYinSingleManager>::Singleton()->SetQueryMaxSize(cap);
  }
  SolSingleton<CPinYinQueryManager>::Singleton()->Query9GData(readings);

  CPhoneBookManager* phoneBook = SolSingleton<CPhoneBookManager>::Singleton();
  // This is read after Query9GData has filled the singles. When single characters exist, the phone
  // book is searched only with one-syllable readings.
  const bool singlesFound = !m_pSingleSame->empty();
  for (const std::string& reading : *readings) {
    if (singlesFound && reading.find('\'') != std::string::npos) continue;
    phoneBook->Query9GData(reading.c_str(), m_pUserList);
  }
}

int PinYinQuery::Fill9GResult() {
  if (m_pResultList == nullptr || m_pWordMap == nullptr || m_pMergeList == nullptr) return 1;
  m_pResultList->clear();
  m_pMergeList->clear();
  m_pWordMap->clear();
  // The phrase-same list is sorted before merging, so both the plain merge and
  // FillMultipleToSingle see it by composite frequency.
  SortLikePinYinOrderForComp(*m_pPhraseSame);

  Append(m_pMergeList, m_pUserList);
  if (m_pSingleSame->empty()) {
    // As on the letter keyboard, a composed sentence gives way to user phrases.
    if (m_pUserList->empty() || m_pPhraseSame->empty() || m_pPhraseSame->front()->m_nType != MB_PY_SENTENCE) {
      Append(m_pMergeList, m_pPhraseSame);
    }
    Append(m_pMergeList, m_pPhraseAbnormal);
    DoOrderVectorCandNode(m_pMergeList, MatchPinYinCandNodeOrder, false);
    DoOrderVectorCandNode(m_pPhraseLong, nullptr, false);
  } else {
    // With single characters present, they lead the merge and phrases are spread among them every
    // fourth slot.
    SortLikeSinglePinYinOrderLength(*m_pSingleSame);
    Append(m_pMergeList, m_pSingleSame);
    FillMultipleToSingle(m_pPhraseSame);
    DoOrderVectorCandNode(m_pMergeList, nullptr, false);
  }
  if (!m_pEnglishList->empty()) DoOrderYYSamePhraseVectorCandNode();
  DoOrderVectorCandNode(m_pPhraseMatch, MatchPinYinCandNodeOrder, false);
  DoOrderVectorCandNode(m_pSingleMatch, MatchPinYinSinglePhraseCandNodeOrder, false);
  DoOrderCustomPhraseVectorCandNode();

  // The first association phrase goes at index 1, right after the top candidate, unless its word
  // is already shown.
  if (!m_pAssociationList->empty() && m_pAssociationList->front() != nullptr &&
      m_pWordMap->count(m_pAssociationList->front()->m_sWord) == 0) {
    CCandNode* phrase = m_pAssociationList->front();
    m_pWordMap->emplace(phrase->m_sWord, phrase);
    InsertAt(*m_pResultList, 1, phrase);
  }
  return 1;
}
