// Sentence composition: the cut search over runs of syllables, the joining
// of run candidates into one sentence, and the two caches that make a
// keystroke reuse the work of the keystrokes before it.
#include "engine/pinyin/PinYinMultipleManager.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "engine/base/SolSingleton.h"
#include "engine/pinyin/PinYinDataManager.h"
#include "engine/pinyin/PinYinFuzzyManager.h"
#include "engine/pinyin/PinYinRecords.h"
#include "engine/pinyin/PinYinSingleManager.h"

const char g_pToneEntity[8][7] = {"ba", "de", "ne", "ma", "me", "le", "ya", "a"};
const char g_pQuantifierEntity[11][7] = {"yi",  "er", "liang", "san", "si", "wu",
                                         "liu", "qi", "ba",    "jiu", "shi"};
const char g_pAdverbEntity[10][7] = {"cai", "zhi", "tai", "hen", "gang", "geng", "jiu", "bie", "bing", "ye"};
const int32_t Init_Vector_PY[5] = {1, 2, 3, 4, 5};

namespace {

// Weight of a letters candidate: a sentence holding one ranks behind any
// sentence made of dictionary pieces only.
constexpr uint16_t kLettersWeight = 100;

bool IsAllowedLength(int32_t length) {
  return std::find(std::begin(Init_Vector_PY), std::end(Init_Vector_PY), length) != std::end(Init_Vector_PY);
}

SplitPinYinVector SubSplit(const SplitPinYinVector& split, size_t start, size_t count) {
  start = std::min(start, split.size());
  count = std::min(count, split.size() - start);
  return SplitPinYinVector(split.begin() + static_cast<std::ptrdiff_t>(start),
                           split.begin() + static_cast<std::ptrdiff_t>(start + count));
}

bool TextIs(const CSplitPinYin& syllable, const char* text) {
  return std::strcmp(syllable.m_szPinYin, text) == 0;
}

std::unique_ptr<CCandNode> DeepCopy(const CCandNode* source) {
  auto copy = std::make_unique<CCandNode>();
  copy->Copy(source, true);
  return copy;
}

// True when DeepCopy would reproduce every part of the sentence tree below
// `node` as it is: no part is null or carries a dictionary text or a row id,
// which Copy leaves out. The joins build only such trees, so they can hand a
// tree on instead of copying it; a copy per join made a long sentence cost
// time and allocations growing with the square of its length.
bool PartsCopyAsTheyAre(const CCandNode* node) {
  const CandList* parts = node->Parts();
  if (parts == nullptr) return true;
  for (const CCandNode* part : *parts) {
    if (part == nullptr || !part->m_sDictText.empty() || part->m_nID != 0 || !PartsCopyAsTheyAre(part))
      return false;
  }
  return true;
}

// A copy made by DeepCopy equals its original in every field unless the
// original carries a dictionary text or a row id, which Copy does not take
// over, or holds a sentence part that a copy would change.
bool CopyEqualsOriginal(const CCandNode* node) {
  return node->m_sDictText.empty() && node->m_nID == 0 && PartsCopyAsTheyAre(node);
}

// What DeepCopy(node) returns, made by moving the node's parts into the new
// node instead of copying them; `node` keeps its own fields and no parts.
std::unique_ptr<CCandNode> CopyTakingParts(CCandNode* node) {
  if (!PartsCopyAsTheyAre(node)) return DeepCopy(node);
  auto copy = std::make_unique<CCandNode>();
  copy->Copy(node, false);
  if (node->Parts() != nullptr) {
    copy->m_pData = node->m_pData;
    node->m_pData = nullptr;
  }
  return copy;
}

// The i-th candidate of `list` for another list: when `take` (the list is
// about to be freed) and a copy would equal it, the candidate itself moves
// and its slot is emptied, which spares a copy and a free per candidate.
std::unique_ptr<CCandNode> TakeOrCopy(CandList& list, size_t i, bool take) {
  CCandNode* node = list[i];
  if (take && node != nullptr && CopyEqualsOriginal(node)) {
    list[i] = nullptr;
    return std::unique_ptr<CCandNode>(node);
  }
  return DeepCopy(node);
}

// Sets the pinyin model's completion of partial syllables for a scope and
// puts back what it was when the scope is left, by an exception too.
class CompletionSetting {
 public:
  CompletionSetting(CPinYinFuzzyManager* fuzzy, bool completing)
      : m_fuzzy(fuzzy), m_before(fuzzy->GetIsUsedSuperShortning()) {
    m_fuzzy->SetIsUsedSuperShortning(completing);
  }
  ~CompletionSetting() { m_fuzzy->SetIsUsedSuperShortning(m_before); }
  CompletionSetting(const CompletionSetting&) = delete;
  CompletionSetting& operator=(const CompletionSetting&) = delete;

 private:
  CPinYinFuzzyManager* m_fuzzy;
  bool m_before;
};

// Heap bytes of a string beyond the object itself (short texts live inside it).
size_t TextBytes(const std::string& text) {
  return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

size_t ListBytes(const CandList* list) {
  if (list == nullptr) return 0;
  size_t bytes = sizeof(CandList) + list->capacity() * sizeof(CCandNode*);
  for (const CCandNode* candidate : *list) bytes += CandidateBytes(candidate);
  return bytes;
}

// An index entry: the hash node and the key text its record keeps.
size_t IndexEntryBytes(const std::string& key) {
  return sizeof(std::pair<const std::string_view, void*>) + 2 * sizeof(void*) + TextBytes(key);
}

}  // namespace

size_t CandidateBytes(const CCandNode* candidate) {
  if (candidate == nullptr) return 0;
  size_t bytes = sizeof(CCandNode) + TextBytes(candidate->m_sCode) + TextBytes(candidate->m_sWord) +
                 TextBytes(candidate->m_sPinYin) + TextBytes(candidate->m_sDictText);
  // Only a sentence owns what its record pointer points at.
  if (const CandList* parts = candidate->Parts()) bytes += ListBytes(parts);
  return bytes;
}

size_t RecordBytes(const SQueryVectorSplitPYParse* record) {
  if (record == nullptr) return 0;
  size_t bytes = sizeof(SQueryVectorSplitPYParse) + sizeof(SQueryVectorSplitPYParse*);
  // A shared partial list counts in full in every record that holds it: the
  // budget errs on the side of less memory.
  bytes += ListBytes(record->m_pVectorCandNode) + ListBytes(record->m_pVectorMatchCandNode.get());
  if (record->m_pVectorSplitPY != nullptr)
    bytes += sizeof(SplitPinYinVector) + record->m_pVectorSplitPY->capacity() * sizeof(CSplitPinYin);
  return bytes;
}

SQueryVectorSplitPYParse::SQueryVectorSplitPYParse() : m_pVectorCandNode(nullptr), m_pVectorSplitPY(nullptr) {
  // Each part held until all are made: a record that memory runs out for
  // halfway frees the parts it had.
  auto candidates = std::make_unique<CandList>();
  auto split = std::make_unique<SplitPinYinVector>();
  m_pVectorMatchCandNode.reset(new CandList(), [](CandList* list) { DeleteVectorObject(list); });
  m_pVectorCandNode = candidates.release();
  m_pVectorSplitPY = split.release();
}

SQueryVectorSplitPYParse::~SQueryVectorSplitPYParse() {
  DeleteVectorObject(m_pVectorCandNode);
  delete m_pVectorSplitPY;
  m_pVectorSplitPY = nullptr;
}

bool FindQuery::operator()(const SQueryVectorSplitPYParse* record) const {
  if (record == nullptr || record->m_pVectorSplitPY == nullptr || m_pKey == nullptr) return false;
  const SplitPinYinVector& split = *record->m_pVectorSplitPY;
  if (split.size() != m_pKey->size()) return false;
  for (size_t i = 0; i < split.size(); ++i) {
    if (std::strcmp(split[i].m_szPinYin, (*m_pKey)[i].m_szPinYin) != 0) return false;
  }
  return true;
}

CPinYinMultipleManager::CPinYinMultipleManager() : m_pSentenceCache(nullptr), m_pLookupCache(nullptr) {}

CPinYinMultipleManager::~CPinYinMultipleManager() {
  DeleteVectorObject(m_pSentenceCache);
  DeleteVectorObject(m_pLookupCache);
  m_pSentenceCache = nullptr;
  m_pLookupCache = nullptr;
}

int32_t CPinYinMultipleManager::Init(const char*) {
  if (m_pSentenceCache == nullptr) m_pSentenceCache = new SplitRecordList();
  if (m_pLookupCache == nullptr) m_pLookupCache = new SplitRecordList();
  return 1;
}

void CPinYinMultipleManager::SelectData() {
  DropRecords();
  m_inputFrames.clear();
  m_composed.clear();
}

void CPinYinMultipleManager::DropRecords() {
  ClearVectorObject(m_pSentenceCache);
  ClearVectorObject(m_pLookupCache);
  m_sentenceIndex = CacheIndex();
  m_lookupIndex = CacheIndex();
}

std::pair<uint32_t, uint32_t> CPinYinMultipleManager::DictionariesMapped() {
  return {SolSingleton<CPinYinSingleManager>::Singleton()->MappingSerial(),
          SolSingleton<CPinYinDataManager>::Singleton()->MappingSerial()};
}

void CPinYinMultipleManager::LimitCaches() {
  // Once the installed files are mapped, a sentence that a longer split
  // builds on is composed again from them.
  const std::pair<uint32_t, uint32_t> mapped = DictionariesMapped();
  if (mapped != m_recordsReadFrom) {
    DropRecords();
    m_recordsReadFrom = mapped;
  }
  Trim(m_pSentenceCache, m_sentenceIndex, m_nSentenceBudget);
  Trim(m_pLookupCache, m_lookupIndex, m_nLookupBudget);
}

void CPinYinMultipleManager::SetCacheBudgets(size_t sentenceBytes, size_t lookupBytes) {
  m_nSentenceBudget = sentenceBytes;
  m_nLookupBudget = lookupBytes;
}

// ---- cache plumbing ------------------------------------------------------

std::string CPinYinMultipleManager::CacheKey(const SplitPinYinVector& split) {
  std::string key;
  key.reserve(split.size() * 4);
  for (const CSplitPinYin& syllable : split) {
    key += syllable.m_szPinYin;
    key += '\'';
  }
  return key;
}

std::string CPinYinMultipleManager::LookupKey(const SplitPinYinVector& run, bool singles) const {
  const Settings settings = CurrentSettings();
  std::string key = CacheKey(run);
  key += settings.completing ? '+' : '-';
  key += std::to_string(singles ? settings.singleCap : settings.phraseCap);
  return key;
}

CPinYinMultipleManager::Settings CPinYinMultipleManager::CurrentSettings() const {
  Settings settings;
  settings.completing = SolSingleton<CPinYinFuzzyManager>::Singleton()->GetIsUsedSuperShortning();
  settings.singleCap = SolSingleton<CPinYinSingleManager>::Singleton()->GetQueryMaxSize();
  settings.phraseCap = SolSingleton<CPinYinDataManager>::Singleton()->GetQueryMaxSize();
  settings.shownLimit = m_nShownLimit;
  return settings;
}

void CPinYinMultipleManager::Apply(const Settings& settings) {
  SolSingleton<CPinYinFuzzyManager>::Singleton()->SetIsUsedSuperShortning(settings.completing);
  SolSingleton<CPinYinSingleManager>::Singleton()->SetQueryMaxSize(settings.singleCap);
  SolSingleton<CPinYinDataManager>::Singleton()->SetQueryMaxSize(settings.phraseCap);
  m_nShownLimit = settings.shownLimit;
}

std::string CPinYinMultipleManager::SentenceKey(const SplitPinYinVector& split, const Settings& settings) {
  std::string key = CacheKey(split);
  key += settings.completing ? '+' : '-';
  key += std::to_string(settings.singleCap);
  key += '/';
  key += std::to_string(settings.phraseCap);
  key += '/';
  key += std::to_string(settings.shownLimit);
  return key;
}

SQueryVectorSplitPYParse* CPinYinMultipleManager::Find(const CacheIndex& index, const std::string& key) {
  const auto found = index.firstOfKey.find(key);
  return found == index.firstOfKey.end() ? nullptr : found->second;
}

void CPinYinMultipleManager::Append(SplitRecordList* cache, CacheIndex& index,
                                    std::unique_ptr<SQueryVectorSplitPYParse> owned, std::string key) {
  if (cache == nullptr) return;
  SQueryVectorSplitPYParse* record = owned.get();
  cache->push_back(record);
  owned.release();
  record->m_nCachedBytes = RecordBytes(record);
  index.bytes += record->m_nCachedBytes;
  if (!key.empty() && !index.firstOfKey.contains(key)) {  // the oldest stays
    record->m_sIndexKey = std::move(key);
    index.firstOfKey.emplace(record->m_sIndexKey, record);
    index.bytes += IndexEntryBytes(record->m_sIndexKey);
  }
}

void CPinYinMultipleManager::Trim(SplitRecordList* cache, CacheIndex& index, size_t budget) {
  if (cache == nullptr || index.bytes <= budget) return;
  // Down to three quarters of the budget, so that a trim gives up a run of
  // records now and then, not one at every keystroke.
  const size_t goal = budget / 4 * 3;
  size_t dropped = 0;
  while (dropped < cache->size() && index.bytes > goal) {
    SQueryVectorSplitPYParse* record = (*cache)[dropped++];
    size_t bytes = record->m_nCachedBytes;
    if (!record->m_sIndexKey.empty()) {
      index.firstOfKey.erase(record->m_sIndexKey);
      bytes += IndexEntryBytes(record->m_sIndexKey);
    }
    index.bytes -= std::min(index.bytes, bytes);
    delete record;
  }
  cache->erase(cache->begin(), cache->begin() + static_cast<std::ptrdiff_t>(dropped));
  if (cache->empty()) index = CacheIndex();
}

void CPinYinMultipleManager::StoreLookup(const std::string& key, const SplitPinYinVector& run,
                                         const CandList& found) {
  auto record = std::make_unique<SQueryVectorSplitPYParse>();
  *record->m_pVectorSplitPY = run;
  record->m_pVectorCandNode->reserve(found.size());
  for (const CCandNode* candidate : found) AddCandidate(record->m_pVectorCandNode, DeepCopy(candidate));
  AppendLookup(std::move(record), key);
}

void CPinYinMultipleManager::AppendLookup(std::unique_ptr<SQueryVectorSplitPYParse> record, std::string key) {
  Append(m_pLookupCache, m_lookupIndex, std::move(record), std::move(key));
  // A lookup hands out copies, never its own candidates: its cache may
  // shrink at any time, and does so at once instead of growing all query long.
  Trim(m_pLookupCache, m_lookupIndex, m_nLookupBudget);
}

void CPinYinMultipleManager::CopyFirstAndBest(const CandList& all, CandList* results) {
  // The earliest of the most frequent, as a stable sort would put first.
  const CCandNode* best = all.front();
  for (const CCandNode* candidate : all) {
    if (MatchPinYinCandNodeOriginalOrder(candidate, best)) best = candidate;
  }
  AddCandidate(results, DeepCopy(all.front()));
  if (best != all.front()) AddCandidate(results, DeepCopy(best));
}

void CPinYinMultipleManager::StoreFound(const std::string& key, const SplitPinYinVector& run, CandList* found,
                                        Need need) {
  if (need == Need::kAll || found->size() <= 2) {
    StoreLookup(key, run, *found);
    return;
  }
  // The caller gets what a later cache hit would give it, and the cache takes
  // the candidates just read instead of copies of them: a run of a partial
  // syllable reads hundreds of characters, and copying and freeing them all
  // cost more than the walk.
  auto record = std::make_unique<SQueryVectorSplitPYParse>();
  *record->m_pVectorSplitPY = run;
  record->m_pVectorCandNode->swap(*found);
  found->clear();
  CopyFirstAndBest(*record->m_pVectorCandNode, found);
  AppendLookup(std::move(record), key);
}

// ---- small helpers -------------------------------------------------------

void CPinYinMultipleManager::ReduceToBest(CandList& list) {
  if (list.size() < 2) return;
  std::stable_sort(list.begin(), list.end(), MatchPinYinCandNodeOriginalOrder);
  for (size_t i = 1; i < list.size(); ++i) delete list[i];
  list.erase(list.begin() + 1, list.end());
}

void CPinYinMultipleManager::KeepReachable(CandList& partials, int32_t limit) {
  // A record's list is cut once, when it is made.
  const auto words = static_cast<size_t>(std::max(limit, 0));
  if (words == 0 || partials.size() <= words) return;
  CandList unreachable = TakeUnreachable(partials, MatchPinYinCandNodeOrder, words);
  if (unreachable.empty()) return;
  ClearVectorObject2(&unreachable);
  partials.shrink_to_fit();
}

std::unique_ptr<CCandNode> CPinYinMultipleManager::NewLettersCandidate(const CSplitPinYin& syllable) {
  auto candidate = std::make_unique<CCandNode>();
  candidate->m_sCode = SolSingleton<CPinYinManager>::Singleton()->GetPYIndex(syllable.m_szPinYin);
  candidate->m_sWord = syllable.m_szPinYin;
  candidate->m_sPinYin = syllable.m_szPinYin;
  candidate->m_nWeight = kLettersWeight;
  return candidate;
}

bool CPinYinMultipleManager::IsTone(const char* text) {
  for (const char* row : g_pToneEntity) {
    if (std::strcmp(row, text) == 0) return true;
  }
  return false;
}

// ---- composition ---------------------------------------------------------

void CPinYinMultipleManager::QueryDictionary(SplitPinYinVector& split, CandList* results, CandList* partials,
                                             bool wholeOnly) {
  if (split.size() < 2) return;
  if (pGlobalsProcessSetSplitPinYinProc != nullptr) pGlobalsProcessSetSplitPinYinProc(&split);

  if (m_inputFrames.empty()) m_inputFrames.push_back(InputFrame());
  const Settings settings = CurrentSettings();
  std::unique_ptr<SQueryVectorSplitPYParse> composed = Compose(split, wholeOnly);
  SQueryVectorSplitPYParse* record = composed.get();
  // Without wholeOnly, or with a phrase that spells the split, the answers are
  // those of a composition and may serve a longer split.
  const bool complete = !wholeOnly || !record->m_pVectorCandNode->empty();
  // The cache owns the record before the lists below borrow its candidates
  // (with no cache, it lives to the end of this call).
  if (m_pSentenceCache != nullptr) {
    Append(m_pSentenceCache, m_sentenceIndex, std::move(composed),
           complete ? SentenceKey(split, settings) : std::string());
  }
  if (results != nullptr) {
    results->insert(results->end(), record->m_pVectorCandNode->begin(), record->m_pVectorCandNode->end());
  }
  if (partials != nullptr) {
    partials->insert(partials->end(), record->m_pVectorMatchCandNode->begin(),
                     record->m_pVectorMatchCandNode->end());
  }
  // The first composition of a split decides whether it serves.
  std::string texts = CacheKey(split);
  if (m_composed.emplace(texts, Composed{complete, settings}).second) {
    m_inputFrames.back().splits.push_back(std::move(texts));
  }
}

void CPinYinMultipleManager::BeginInput(const std::string& code) {
  while (!m_inputFrames.empty() && !code.starts_with(m_inputFrames.back().code)) {
    for (const std::string& texts : m_inputFrames.back().splits) m_composed.erase(texts);
    m_inputFrames.pop_back();
  }
  if (m_inputFrames.empty() || m_inputFrames.back().code != code)
    m_inputFrames.push_back(InputFrame{code, {}});
}

void CPinYinMultipleManager::SetShownLimit(int32_t shown, bool recentPassedOver) {
  // A partial match passed over as a recent word does not fill the list; as
  // many recent words as the list shows are allowed for.
  int32_t words = std::max(shown, 0);
  if (recentPassedOver) words *= 2;
  // Sentences whose partial matches were cut for a shorter list must not
  // serve a longer one.
  if (m_nShownLimit != 0 && (words == 0 || words > m_nShownLimit)) {
    m_inputFrames.clear();
    m_composed.clear();
  }
  m_nShownLimit = words;
}

SQueryVectorSplitPYParse* CPinYinMultipleManager::SentenceOf(const SplitPinYinVector& split) {
  const auto composed = m_composed.find(CacheKey(split));
  if (composed == m_composed.end() || !composed->second.serves) return nullptr;
  const Settings& settings = composed->second.settings;
  std::string key = SentenceKey(split, settings);
  if (SQueryVectorSplitPYParse* cached = Find(m_sentenceIndex, key)) return cached;
  const Settings now = CurrentSettings();
  Apply(settings);
  std::unique_ptr<SQueryVectorSplitPYParse> made;
  try {
    made = Compose(split, false);
  } catch (...) {
    Apply(now);  // the query that memory ran out in leaves the settings as they were
    throw;
  }
  Apply(now);
  SQueryVectorSplitPYParse* record = made.get();
  Append(m_pSentenceCache, m_sentenceIndex, std::move(made), std::move(key));
  return record;
}

std::unique_ptr<SQueryVectorSplitPYParse> CPinYinMultipleManager::Compose(const SplitPinYinVector& split,
                                                                          bool wholeOnly) {
  auto record = std::make_unique<SQueryVectorSplitPYParse>();
  *record->m_pVectorSplitPY = split;

  if (split.size() >= 2 && CheckSimilarity(&split) == 1) {
    // Repetitive input: take the sentence of all but the last two syllables
    // and compose only the last two.
    const SQueryVectorSplitPYParse* earlier = SentenceOf(SubSplit(split, 0, split.size() - 2));
    if (earlier != nullptr && !earlier->m_pVectorCandNode->empty()) {
      // The earlier sentence's first answer, copied, and its partial matches
      // in the order of their total frequency, shared.
      CandList first{earlier->m_pVectorCandNode->front()};
      InsertQueryResult(&first, nullptr, record->m_pVectorCandNode, nullptr, false);
      std::stable_sort(earlier->m_pVectorMatchCandNode->begin(), earlier->m_pVectorMatchCandNode->end(),
                       MatchPinYinCandNodeOriginalOrder);
      record->m_pVectorMatchCandNode = earlier->m_pVectorMatchCandNode;
      CandList tail;
      const CandListGuard tailGuard(&tail);
      DoQueryDictionary(SubSplit(split, split.size() - 2, 2), &tail, nullptr, true, false);
      std::stable_sort(tail.begin(), tail.end(), MatchCandNodeAddupOrder);
      if (tail.size() > 1) {
        for (size_t i = 1; i < tail.size(); ++i) delete tail[i];
        tail.erase(tail.begin() + 1, tail.end());
      }
      InsertQueryResult(&tail, nullptr, record->m_pVectorCandNode, nullptr, true);
      return record;
    }
  }
  DoQueryDictionary(split, record->m_pVectorCandNode, record->m_pVectorMatchCandNode.get(), false, wholeOnly);
  KeepReachable(*record->m_pVectorMatchCandNode, m_nShownLimit);
  return record;
}

void CPinYinMultipleManager::DoQueryDictionary(const SplitPinYinVector& split, CandList* results,
                                               CandList* partials, bool useCache, bool wholeOnly) {
  if (results == nullptr || split.empty()) return;
  const size_t n = split.size();
  CandList found;
  const CandListGuard foundGuard(&found);

  if (CheckWhole(split, &found, partials, useCache, 0, 0) == 1) {
    // Everything that spells the whole split (every character of one syllable).
    if (found.empty()) AddCandidate(&found, NewLettersCandidate(split.front()));
    InsertQueryResult(&found, nullptr, results, partials, true);
    return;
  }
  if (wholeOnly) return;

  // Prefix reuse: the sentence of the first five (or six) syllables, composed
  // at an earlier keystroke, is kept and only the rest is composed, so that
  // the start of a long sentence stays as it was shown.
  size_t prefix = 0;
  if (n >= 6) {
    SQueryVectorSplitPYParse* earlier = SentenceOf(SubSplit(split, 0, 5));
    size_t length = 5;
    if (earlier != nullptr && !earlier->m_pVectorCandNode->empty() &&
        earlier->m_pVectorCandNode->front()->m_nWeight == 1) {
      // Two dictionary pieces over five syllables: the cut may move with the sixth.
      earlier = n == 6 ? nullptr : SentenceOf(SubSplit(split, 0, 6));
      length = 6;
    }
    if (earlier != nullptr && !earlier->m_pVectorCandNode->empty() &&
        earlier->m_pVectorCandNode->front()->m_sWord.size() == 3 * length) {
      InsertQueryResult(earlier->m_pVectorCandNode, nullptr, results, partials, false);
      prefix = length;
    }
  }
  const SplitPinYinVector rest = prefix == 0 ? split : SubSplit(split, prefix, n - prefix);
  const auto m = static_cast<int32_t>(rest.size());

  std::vector<int32_t> tried{m};
  std::vector<int32_t> length;
  GetResult(m, tried, length);

  bool whole = false;
  if (prefix != 0 && CheckWhole(rest, &found, nullptr, useCache, 0, 0) == 1) {
    if (found.empty() && m == 1) AddCandidate(&found, NewLettersCandidate(rest.front()));
    whole = true;
  }
  while (!whole && !length.empty()) {
    const int32_t k = length.front();
    if (DoQuery(length, rest, &found, nullptr)) break;
    if (k < 2) break;  // a single syllable always reads; never loop on it
    tried.push_back(k);
    length.clear();
    GetResult(m, tried, length);
  }

  ReduceToBest(found);
  if (found.empty()) AddCandidate(&found, NewLettersCandidate(split.front()));
  InsertQueryResult(&found, nullptr, results, partials, true);
}

bool CPinYinMultipleManager::DoQuery(const std::vector<int32_t>& lengths, const SplitPinYinVector& split,
                                     CandList* results, CandList* partials) {
  if (lengths.empty() || results == nullptr) return false;
  const int32_t k = lengths.front();
  const auto n = static_cast<int32_t>(split.size());
  if (k < 1 || k >= n) return false;

  CandList head;
  const CandListGuard headGuard(&head);
  const int32_t found = Lookup(split, &head, nullptr, true, 0, k, Need::kFirstAndBest);
  bool tryBackward = found == 0;

  // A numeral, "de" or an adverb before a two-syllable phrase: the function
  // syllable stands alone and the phrase after it is kept whole.
  if (found == 1 && k == 2 && n != 4 && n != 6 && CheckPinYin(split[0].m_szPinYin) == 1 &&
      !IsTone(split[2].m_szPinYin) && CheckPinYin(split[2].m_szPinYin) == 0) {
    CandList probe;
    const CandListGuard probeGuard(&probe);
    const int32_t overlapping = Lookup(split, &probe, nullptr, true, 1, 2, Need::kFirstAndBest);
    ClearVectorObject2(&probe);
    if (overlapping == 1) {
      ClearVectorObject2(&head);
      Lookup(split, &head, nullptr, true, 0, 1, Need::kFirstAndBest);
      if (!head.empty()) {
        ReduceToBest(head);
        InsertQueryResult(&head, nullptr, results, partials, true);
      }
      CandList rest;
      const CandListGuard restGuard(&rest);
      DoQueryDictionary(SubSplit(split, 1, n - 1), &rest, nullptr, true, false);
      InsertQueryResult(&rest, nullptr, results, partials, true);
      return true;
    }
  }

  if (found == 1 && k == 2 && n != 4 && n != 6 && !TextIs(split[2], "a") &&
      Check3Frequency(split, head.empty() ? 0 : head.front()->m_nCompFreq) == 0) {
    ClearVectorObject2(&head);
    tryBackward = true;
  } else if (found == 1 && k == 3 && !TextIs(split[3], "a") &&
             Check4Frequency(split, head.empty() ? 0 : head.front()->m_nCompFreq) == 0) {
    ClearVectorObject2(&head);
    tryBackward = true;
  }

  if (!tryBackward) {
    // Forward cut: the head run, then the rest composed.
    if (head.empty()) {
      AddCandidate(&head, NewLettersCandidate(split[0]));
    } else {
      ReduceToBest(head);
    }
    InsertQueryResult(&head, nullptr, results, partials, true);
    CandList rest;
    const CandListGuard restGuard(&rest);
    DoQueryDictionary(SubSplit(split, static_cast<size_t>(k), static_cast<size_t>(n - k)), &rest, nullptr,
                      true, false);
    if (rest.empty()) {
      AddCandidate(&rest, NewLettersCandidate(split[static_cast<size_t>(k)]));
    } else {
      ReduceToBest(rest);
    }
    InsertQueryResult(&rest, nullptr, results, partials, true);
    return true;
  }

  // Backward cut: the last k syllables as one run, the front composed.
  CandList tail;
  const CandListGuard tailGuard(&tail);
  const int32_t found2 = Lookup(split, &tail, nullptr, true, n - k, k, Need::kFirstAndBest);
  if (found2 == 1 && k == 2 && !TextIs(split[2], "a") &&
      Check3Frequency(split, tail.empty() ? 0 : tail.front()->m_nCompFreq) == 0) {
    ClearVectorObject2(&tail);
    return false;
  }
  if (found2 == 1 && k == 3 && n > 3 && !TextIs(split[3], "a") &&
      Check4Frequency(split, tail.empty() ? 0 : tail.front()->m_nCompFreq) == 0) {
    ClearVectorObject2(&tail);
    return false;
  }
  if (found2 == 0) return false;

  CandList front;
  CandList frontPartials;
  const CandListGuard frontGuard(&front);
  const CandListGuard frontPartialsGuard(&frontPartials);
  // The front's partial matches only reach a caller that asks for partials;
  // read for no one, they would be thousands of candidates freed unseen.
  DoQueryDictionary(SubSplit(split, 0, static_cast<size_t>(n - k)), &front,
                    partials != nullptr ? &frontPartials : nullptr, true, false);
  ReduceToBest(front);
  InsertQueryResult(&front, &frontPartials, results, partials, true);
  ClearVectorObject2(&front);  // the join empties both unless the front read as nothing
  ClearVectorObject2(&frontPartials);
  if (!tail.empty()) {
    ReduceToBest(tail);
    InsertQueryResult(&tail, nullptr, results, partials, true);
  }
  return true;
}

void CPinYinMultipleManager::GetResult(int32_t n, const std::vector<int32_t>& tried,
                                       std::vector<int32_t>& lengths) const {
  for (int32_t k = n; k >= 0; --k) {
    if (std::find(tried.begin(), tried.end(), k) != tried.end() || !IsAllowedLength(k)) continue;
    lengths.push_back(k);
    return;
  }
}

void CPinYinMultipleManager::InsertQueryResult(CandList* source, CandList* source2, CandList* results,
                                               CandList* partials, bool clear) {
  if (source == nullptr || source->empty() || results == nullptr) return;
  std::stable_sort(source->begin(), source->end(), MatchPinYinCandNodeOriginalOrder);
  if (source2 != nullptr)
    std::stable_sort(source2->begin(), source2->end(), MatchPinYinCandNodeOriginalOrder);

  if (results->empty()) {
    for (size_t i = 0; i < source->size(); ++i) AddCandidate(results, TakeOrCopy(*source, i, clear));
    if (source2 != nullptr && partials != nullptr) {
      for (size_t i = 0; i < source2->size(); ++i) AddCandidate(partials, TakeOrCopy(*source2, i, clear));
    }
  } else {
    // All that the join allocates is made before the head gives up its
    // parts, and from the moment it holds the new ones it is a sentence that
    // frees them: memory that runs out halfway leaves every node owned once.
    auto parts = std::make_unique<CandList>();
    parts->reserve(2);
    std::unique_ptr<CCandNode> taken = TakeOrCopy(*source, 0, clear);
    CCandNode* head = results->front();
    std::unique_ptr<CCandNode> left = CopyTakingParts(head);
    const CCandNode* right = taken.get();
    parts->push_back(left.release());
    parts->push_back(taken.release());
    head->ClearExtraData();
    head->m_nType = MB_PY_SENTENCE;
    head->m_nChildType = MB_SENTENCE_CHILD;
    head->m_pData = parts.release();
    head->m_sCode += right->m_sCode;
    head->m_sWord += right->m_sWord;
    head->m_sPinYin += right->m_sPinYin;
    head->m_nBaseFreq = 0;
    head->m_nTotalFreq = 0;
    head->m_nCompFreq = 0;
    head->m_nWeight = static_cast<uint16_t>(head->m_nWeight + right->m_nWeight + 1);
  }
  if (clear) {
    ClearVectorObject2(source);
    ClearVectorObject2(source2);
  }
}

// ---- lookups -------------------------------------------------------------

int32_t CPinYinMultipleManager::CheckWhole(const SplitPinYinVector& split, CandList* results,
                                           CandList* partials, bool useCache, int32_t start, int32_t count) {
  return Lookup(split, results, partials, useCache, start, count, Need::kAll);
}

int32_t CPinYinMultipleManager::Lookup(const SplitPinYinVector& split, CandList* results, CandList* partials,
                                       bool useCache, int32_t start, int32_t count, Need need) {
  if (results == nullptr || start < 0 || count < 0) return 0;
  if (split.size() < static_cast<size_t>(start) + static_cast<size_t>(count)) return 0;
  const SplitPinYinVector run = count == 0
                                    ? SubSplit(split, static_cast<size_t>(start), split.size())
                                    : SubSplit(split, static_cast<size_t>(start), static_cast<size_t>(count));
  if (run.empty()) return 0;  // nothing to read; the dictionaries would answer everything

  CPinYinFuzzyManager* fuzzy = SolSingleton<CPinYinFuzzyManager>::Singleton();
  const bool singles = count == 1 || (count == 0 && split.size() == 1);
  std::string key;
  if (useCache) {
    key = LookupKey(run, singles);
    if (const SQueryVectorSplitPYParse* hit = Find(m_lookupIndex, key)) {
      if (hit->m_bMissed) return 0;
      const CandList& cached = *hit->m_pVectorCandNode;
      if (need == Need::kAll || cached.size() <= 2) {
        for (const CCandNode* candidate : cached) AddCandidate(results, DeepCopy(candidate));
      } else {
        CopyFirstAndBest(cached, results);
      }
      return 1;
    }
  }

  std::vector<SplitPinYinVector> combinations(1);
  if (singles) {
    {
      // A lone vowel stands for itself, not for every syllable it begins.
      const bool vowel = TextIs(run.front(), "a") || TextIs(run.front(), "e") || TextIs(run.front(), "o");
      const CompletionSetting completion(fuzzy, !vowel && fuzzy->GetIsUsedSuperShortning());
      for (const CSplitPinYin& syllable : run) GetPinYinList(syllable, combinations, true);
      CPinYinSingleManager* singles = SolSingleton<CPinYinSingleManager>::Singleton();
      singles->GetWords(combinations, results);
    }
    if (useCache) StoreFound(key, run, results, need);
    return 1;
  }

  for (size_t i = 0; i < run.size(); ++i) GetPinYinList(run[i], combinations, i < 4);
  CPinYinDataManager* phrases = SolSingleton<CPinYinDataManager>::Singleton();
  // Partial matches are kept only as far as the record's cut will keep them.
  phrases->GetWords(combinations, results, partials, static_cast<size_t>(std::max(m_nShownLimit, 0)));
  if (results->empty()) {
    // A run that the dictionary does not spell is asked for again at every
    // keystroke by the cut search; remembering that spares the walk. A hit
    // adds no partial match, which is what every cached lookup asks for.
    if (useCache) {
      auto missed = std::make_unique<SQueryVectorSplitPYParse>();
      *missed->m_pVectorSplitPY = run;
      missed->m_bMissed = true;
      AppendLookup(std::move(missed), std::move(key));
    }
    return 0;
  }
  if (useCache) StoreFound(key, run, results, need);
  return 1;
}

void CPinYinMultipleManager::GetPinYinList(const CSplitPinYin& syllable,
                                           std::vector<SplitPinYinVector>& combinations,
                                           bool allReadings) const {
  const CPinYinFuzzyList* completions =
      SolSingleton<CPinYinFuzzyManager>::Singleton()->GetPinYinFuzzyList(syllable.m_szPinYin);
  if (completions != nullptr && completions->GetVectorFuzzySinglePYInfo() != nullptr) {
    CombinePinYin(combinations, *completions->GetVectorFuzzySinglePYInfo(), allReadings);
    return;
  }
  if (combinations.empty()) combinations.emplace_back();
  for (SplitPinYinVector& combination : combinations) combination.push_back(syllable);
}

void CPinYinMultipleManager::CombinePinYin(std::vector<SplitPinYinVector>& combinations,
                                           const std::vector<CSinglePYInfo*>& readings,
                                           bool allReadings) const {
  if (readings.empty()) return;
  auto toSyllable = [](const CSinglePYInfo* reading) {
    CSplitPinYin syllable;
    syllable.m_nSMIndex = reading->GetSMIndex();
    syllable.m_nYMIndex = reading->GetYMIndex();
    syllable.SetText(reading->GetPYCode());
    return syllable;
  };
  // Past the first syllables of a run only the first completion is read, and
  // the cross product never exceeds kMaxReadingCombinations: without these
  // bounds a run of partial syllables multiplies the dictionary walks.
  const size_t used = allReadings ? readings.size() : 1;
  if (combinations.empty()) {
    for (size_t r = 0; r < used && combinations.size() < kMaxReadingCombinations; ++r) {
      combinations.push_back(SplitPinYinVector{toSyllable(readings[r])});
    }
    return;
  }
  if (used == 1) {
    const CSplitPinYin syllable = toSyllable(readings.front());
    for (SplitPinYinVector& combination : combinations) combination.push_back(syllable);
    return;
  }
  std::vector<SplitPinYinVector> product;
  product.reserve(std::min(combinations.size() * used, kMaxReadingCombinations));
  for (const SplitPinYinVector& old : combinations) {
    for (size_t r = 0; r < used && product.size() < kMaxReadingCombinations; ++r) {
      product.push_back(old);
      product.back().push_back(toSyllable(readings[r]));
    }
  }
  combinations = std::move(product);
}

int32_t CPinYinMultipleManager::CheckPinYin(const char* text, const char*) const {
  if (text == nullptr) return 0;
  if (std::strcmp(text, "de") == 0) return 1;
  for (const char* row : g_pQuantifierEntity) {
    if (std::strcmp(row, text) == 0) return 1;
  }
  for (const char* row : g_pAdverbEntity) {
    if (std::strcmp(row, text) == 0) return 1;
  }
  return 0;
}

int32_t CPinYinMultipleManager::Check3Frequency(const SplitPinYinVector& split, int32_t frequency) {
  if (split.size() < 3) return 1;
  CandList found;
  Lookup(split, &found, nullptr, true, 1, 2, Need::kFirstAndBest);
  if (found.empty()) return 1;
  std::stable_sort(found.begin(), found.end(), MatchPinYinCandNodeOriginalOrder);
  const int32_t answer = found.front()->m_nCompFreq <= frequency ? 1 : 0;
  ClearVectorObject2(&found);
  return answer;
}

int32_t CPinYinMultipleManager::Check4Frequency(const SplitPinYinVector& split, int32_t frequency) {
  if (split.size() != 4) return 1;
  CandList found;
  Lookup(split, &found, nullptr, true, 0, 2, Need::kFirstAndBest);
  if (found.empty()) return 1;
  std::stable_sort(found.begin(), found.end(), MatchPinYinCandNodeOriginalOrder);
  const bool rejects = found.front()->m_nCompFreq > frequency && CheckPinYin(split[0].m_szPinYin) == 0 &&
                       !IsTone(split[3].m_szPinYin);
  ClearVectorObject2(&found);
  return rejects ? 0 : 1;
}

int32_t CPinYinMultipleManager::CheckSimilarity(const SplitPinYinVector* split) const {
  if (split == nullptr || split->size() < 4) return 0;
  const SplitPinYinVector& s = *split;
  const auto n = static_cast<int32_t>(s.size());

  int32_t repeats = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    int32_t count = 0;
    for (size_t j = i + 1; j < s.size(); ++j)
      count += std::strcmp(s[i].m_szPinYin, s[j].m_szPinYin) == 0 ? 1 : 0;
    repeats = std::max(repeats, count);
  }
  if (n >= 5 && repeats * 100 / n > 60) return 1;

  int32_t letters = 0;
  for (const CSplitPinYin& syllable : s) letters += static_cast<int32_t>(std::strlen(syllable.m_szPinYin));
  if (n >= 5 && letters > 0 && n * 100 / letters > 60) return 1;

  const CSplitPinYin& last = s.back();
  if (std::strlen(last.m_szPinYin) == 1 && letters >= 9) {
    for (size_t i = 1; i + 1 < s.size(); ++i) {
      if (std::strcmp(s[i].m_szPinYin, last.m_szPinYin) == 0) return 1;
    }
  }
  return 0;
}
