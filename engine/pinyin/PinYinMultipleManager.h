// The sentence composer: for a split of two or more syllables, the dictionary
// phrases that spell it wholly or, failing those, one sentence joined from the
// best phrase or character of each run of one to five syllables. Two caches
// live here: the sentence cache (one record per composed split, whose
// candidates the query buckets borrow until the next choice) and the lookup
// cache (one record per run read from a dictionary, found or not).
//
// Both caches are bounded by the bytes they hold and give up their oldest
// records first. What a query answers never depends on what they still hold:
// a lookup record holds what reading the run again would give, and a sentence
// that a longer split builds on is composed again, as it was, when it is gone.
// Which sentences a longer split may build on is kept apart from the cache:
// the splits composed for the codes that the current code extends.
//
// Ownership: every record owns its candidates; lists handed in by a caller
// only borrow what QueryDictionary appends to them. SelectData frees it all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/CandNode.h"
#include "engine/pinyin/BasePinYinManager.h"
#include "engine/pinyin/PinYinManager.h"

class CSinglePYInfo;

// One split and the candidates found for it.
struct SQueryVectorSplitPYParse {
  SQueryVectorSplitPYParse();
  ~SQueryVectorSplitPYParse();
  SQueryVectorSplitPYParse(const SQueryVectorSplitPYParse&) = delete;
  SQueryVectorSplitPYParse& operator=(const SQueryVectorSplitPYParse&) = delete;

  CandList* m_pVectorCandNode;  // whole-split answers, owned
  // Partial matches, owned with their candidates. Repetitive input takes the
  // partial matches of all but its last two syllables as they are, so a record
  // shares that list instead of holding thousands of copies of it.
  std::shared_ptr<CandList> m_pVectorMatchCandNode;
  SplitPinYinVector* m_pVectorSplitPY;  // the syllables, owned
  // A lookup record of a run that the phrase dictionary does not spell: a hit
  // answers 0, as reading the run again would.
  bool m_bMissed = false;
  // RecordBytes when the record entered its cache; the lists only get sorted
  // afterwards, so trimming the cache need not count them again.
  size_t m_nCachedBytes = 0;
  // The key its cache's index finds it by; empty when the index does not
  // hold it (an older record had the key, or it is never to be found).
  std::string m_sIndexKey;
};

// Bytes a candidate holds on the heap, its texts and sentence parts included.
size_t CandidateBytes(const CCandNode* candidate);
// Bytes a record holds: itself, its syllables and its candidates.
size_t RecordBytes(const SQueryVectorSplitPYParse* record);

using SplitRecordList = std::vector<SQueryVectorSplitPYParse*>;

// True for a record whose syllable texts equal the key's, position by
// position (the indexes are not compared).
struct FindQuery {
  explicit FindQuery(const SplitPinYinVector* key) : m_pKey(key) {}
  bool operator()(const SQueryVectorSplitPYParse* record) const;

  const SplitPinYinVector* m_pKey;
};

// Particles that may follow a phrase; numerals; adverbs. Rows of 7 bytes.
extern const char g_pToneEntity[8][7];
extern const char g_pQuantifierEntity[11][7];
extern const char g_pAdverbEntity[10][7];
// The run lengths a split may be cut into.
extern const int32_t Init_Vector_PY[5];

// A lookup reads at most this many completion combinations.
constexpr size_t kMaxReadingCombinations = 32;
// What each cache may hold, in bytes: the lookup cache at any time, the
// sentence cache at the start of a query (a query adds its own records on
// top until the next one starts). Larger budgets save instructions on long
// nine-key inputs but measured slower: a hit copies every candidate the run
// read.
constexpr size_t kSentenceCacheBudget = 512 * 1024;
constexpr size_t kLookupCacheBudget = 512 * 1024;

class CPinYinMultipleManager : public CBasePinYinManager {
 public:
  CPinYinMultipleManager();
  ~CPinYinMultipleManager() override;
  CPinYinMultipleManager(const CPinYinMultipleManager&) = delete;
  CPinYinMultipleManager& operator=(const CPinYinMultipleManager&) = delete;

  int32_t Init(const char* text);
  // Starts the queries of a typed code. A split builds on the sentences of
  // splits composed for this code or for the codes it extends; those composed
  // for any other code are forgotten here (typing goes back to them only by
  // typing their keys again, which composes them again).
  void BeginInput(const std::string& code);
  // How many words the query shows (0: no limit), and whether the list may
  // pass over partial matches that are recent words (the letter keyboard
  // shows those first; the nine-key pad has none). Partial matches that such
  // a list cannot reach are not kept: see KeepReachable.
  void SetShownLimit(int32_t words, bool recentPassedOver);
  // Whole-split candidates into `results`, partial matches into `partials`;
  // both lists borrow them from the sentence cache.
  void QueryDictionary(SplitPinYinVector& split, CandList* results, CandList* partials, bool wholeOnly);
  // Frees every record of both caches.
  void SelectData();
  // Gives up the oldest records of each cache until it fits its budget, and
  // every record when the dictionaries were mapped again since they were
  // read (another process installed a newer set): those answer as the
  // replaced files did. Only call it while no list borrows candidates of the
  // sentence cache (at the start of a query).
  void LimitCaches();
  // Budgets in bytes (the defaults are kSentenceCacheBudget and kLookupCacheBudget).
  void SetCacheBudgets(size_t sentenceBytes, size_t lookupBytes);
  size_t GetSentenceCacheBytes() const { return m_sentenceIndex.bytes; }
  size_t GetLookupCacheBytes() const { return m_lookupIndex.bytes; }

  void DoQueryDictionary(const SplitPinYinVector& split, CandList* results, CandList* partials, bool useCache,
                         bool wholeOnly);
  bool DoQuery(const std::vector<int32_t>& lengths, const SplitPinYinVector& split, CandList* results,
               CandList* partials);
  void GetResult(int32_t n, const std::vector<int32_t>& tried, std::vector<int32_t>& lengths) const;
  void InsertQueryResult(CandList* source, CandList* source2, CandList* results, CandList* partials,
                         bool clear);

  int32_t CheckWhole(const SplitPinYinVector& split, CandList* results, CandList* partials, bool useCache,
                     int32_t start, int32_t count);
  void GetPinYinList(const CSplitPinYin& syllable, std::vector<SplitPinYinVector>& combinations,
                     bool allReadings) const;
  void CombinePinYin(std::vector<SplitPinYinVector>& combinations,
                     const std::vector<CSinglePYInfo*>& readings, bool allReadings) const;
  int32_t CheckPinYin(const char* text, const char* unused = nullptr) const;
  int32_t Check3Frequency(const SplitPinYinVector& split, int32_t frequency);
  int32_t Check4Frequency(const SplitPinYinVector& split, int32_t frequency);
  int32_t CheckSimilarity(const SplitPinYinVector* split) const;

  // For tests and diagnostics.
  const SplitRecordList* GetSentenceCache() const { return m_pSentenceCache; }
  const SplitRecordList* GetLookupCache() const { return m_pLookupCache; }

 private:
  // A cache of records with an index from keys to the oldest record of each
  // key, so that a search costs one hash lookup, not a walk.
  struct CacheIndex {
    // The keys are the records' own m_sIndexKey texts.
    std::unordered_map<std::string_view, SQueryVectorSplitPYParse*> firstOfKey;
    size_t bytes = 0;  // held by the records and the index, for the budget
  };

  // What a caller needs of a lookup's candidates. The cut search only looks
  // at the first candidate as found and at the most frequent one, so a cache
  // hit copies just those two instead of every candidate of the run.
  enum class Need { kAll, kFirstAndBest };
  int32_t Lookup(const SplitPinYinVector& split, CandList* results, CandList* partials, bool useCache,
                 int32_t start, int32_t count, Need need);

  static std::string CacheKey(const SplitPinYinVector& split);
  // What a lookup reads also depends on whether partial syllables stand for
  // their completions and on how many entries of a dictionary node a query
  // reads, so those settings are part of its key.
  std::string LookupKey(const SplitPinYinVector& run, bool singles) const;
  // What a composition reads depends on the same settings.
  struct Settings {
    bool completing = true;
    int32_t singleCap = 0;
    int32_t phraseCap = 0;
    int32_t shownLimit = 0;
  };
  Settings CurrentSettings() const;
  void Apply(const Settings& settings);
  static std::string SentenceKey(const SplitPinYinVector& split, const Settings& settings);
  static SQueryVectorSplitPYParse* Find(const CacheIndex& index, const std::string& key);
  // Appends the record; `key` empty leaves it out of the index (it is then
  // never found, only owned until it is given up).
  static void Append(SplitRecordList* cache, CacheIndex& index,
                     std::unique_ptr<SQueryVectorSplitPYParse> record, std::string key);
  static void Trim(SplitRecordList* cache, CacheIndex& index, size_t budget);
  // Appends a lookup record and keeps the lookup cache within its budget.
  void AppendLookup(std::unique_ptr<SQueryVectorSplitPYParse> record, std::string key);
  void StoreLookup(const std::string& key, const SplitPinYinVector& run, const CandList& found);
  // Stores a run just read and leaves in `found` what `need` asks of it.
  // `found` holds only that run's candidates.
  void StoreFound(const std::string& key, const SplitPinYinVector& run, CandList* found, Need need);

  // A new record of `split` as QueryDictionary answers it.
  std::unique_ptr<SQueryVectorSplitPYParse> Compose(const SplitPinYinVector& split, bool wholeOnly);
  // The sentence record of `split` for a longer split to build on, or null
  // when `split` was not composed for the current input or its first
  // composition gave no whole-split answer (wholeOnly). The record is the
  // cached one, or one composed again with the settings of that first
  // composition, so it is the same whether or not the cache gave it up.
  SQueryVectorSplitPYParse* SentenceOf(const SplitPinYinVector& split);
  // Copies of the first candidate and of the one a stable sort would put first.
  static void CopyFirstAndBest(const CandList& all, CandList* results);

  // Keeps only the most frequent candidate (stable: the first of equals).
  static void ReduceToBest(CandList& list);
  // Drops, keeping the order of the rest, the partial matches that come
  // after `words` distinct words in the order the query shows partial
  // matches in. The query fills its list from a stable sort of every split's
  // partial matches, so none of those can reach the list; on the nine-key
  // pad they were tens of thousands per keystroke.
  static void KeepReachable(CandList& partials, int32_t words);
  // Frees every record of both caches; what the current input composed stays known.
  void DropRecords();
  // The serials of the mapped single-character and phrase trees.
  static std::pair<uint32_t, uint32_t> DictionariesMapped();

  // A candidate that stands for a syllable with no reading: its letters.
  static std::unique_ptr<CCandNode> NewLettersCandidate(const CSplitPinYin& syllable);
  static bool IsTone(const char* text);

  SplitRecordList* m_pSentenceCache;
  SplitRecordList* m_pLookupCache;
  // The sentence index holds only records composed with wholeOnly off (or
  // whose whole-split answers are what that would give).
  CacheIndex m_sentenceIndex;
  CacheIndex m_lookupIndex;
  // DictionariesMapped() when the records of the caches were read.
  std::pair<uint32_t, uint32_t> m_recordsReadFrom;
  size_t m_nSentenceBudget = kSentenceCacheBudget;
  size_t m_nLookupBudget = kLookupCacheBudget;
  // Distinct partial words a record keeps (0: all): the shown limit, twice
  // that where recent words may be passed over. Part of a sentence's key.
  int32_t m_nShownLimit = 0;

  // The first composition of each split for the current input: whether it
  // can serve a longer split, and the settings it was made with. Each input
  // frame lists the splits first composed for its code; a code that does not
  // extend a frame's code ends that frame.
  struct Composed {
    bool serves = false;
    Settings settings;
  };
  struct InputFrame {
    std::string code;
    std::vector<std::string> splits;
  };
  std::vector<InputFrame> m_inputFrames;
  std::unordered_map<std::string, Composed> m_composed;
};
