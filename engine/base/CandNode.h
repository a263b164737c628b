// The candidate record of the engine, its kinds, the orderings over it and the
// clean-up routines of candidate lists.
//
// Ownership contract of candidate lists: a `std::vector<CCandNode*>` that a
// producer appends nodes to owns them and frees them with `DeleteVectorObject`
// or `ClearVectorObject2`; lists that only gather pointers for ordering or
// grouping (result lists, views) never delete them. A composed sentence
// (type 5) owns its parts list through `m_pData`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Kinds of candidate; the same numbers name the kind of a user-table row.
enum EnumMBType : int32_t {
  MB_NONE = 0,
  MB_PY_SINGLE = 1,        // single character
  MB_PY_PHRASE = 2,        // pinyin dictionary phrase
  MB_PY_USER = 3,          // pinyin user phrase (either pad)
  MB_PY_SENTENCE = 5,      // composed sentence
  MB_WB_DICT = 6,          // Wubi dictionary word
  MB_WB_USER = 7,          // Wubi user phrase or auto-made phrase
  MB_EN_DICT = 9,          // English dictionary word
  MB_EN_USER = 10,         // English user word
  MB_CODE_TABLE = 15,      // code-table kind treated like Wubi by wildcards
  MB_LATELY = 19,          // recent word
  MB_WB_CUSTOM = 24,       // Wubi custom phrase, one symbol of a symbol list
  MB_DUANYU = 25,          // short phrase
  MB_WB_SYMBOL = 27,       // Wubi symbol-category entry
  MB_SENTENCE_CHILD = 30,  // child type of every composed sentence
  MB_PHONE_BOOK = 35,      // phone-book name
  MB_EN_QUERY = 36,        // English query result
};

class CCandNode {
 public:
  CCandNode();
  ~CCandNode();
  CCandNode(const CCandNode&) = delete;
  CCandNode& operator=(const CCandNode&) = delete;

  // A keystroke makes and frees nodes by the thousand, and the general
  // allocator serves a block of this size slowly: freed nodes wait on a short
  // list of their thread for the next ones to be made. (Not under
  // AddressSanitizer, which must see every node freed.)
  static void* operator new(std::size_t size);
  static void operator delete(void* node, std::size_t size) noexcept;

  void clear();
  // Frees the parts of a composed sentence; any other node is left alone.
  void ClearExtraData();
  // Copies `source` into this (new) node; `deep` copies a composed sentence's parts.
  void Copy(const CCandNode* source, bool deep);
  int32_t GetMaxFre() const;

  // Parts of a composed sentence (null for any other node or when it has none).
  std::vector<CCandNode*>* Parts() const;

  uint8_t m_cMark;
  uint8_t m_bPart;
  uint16_t m_nPos;
  uint16_t m_nWeight;
  int32_t m_nType;
  int32_t m_nChildType;
  int32_t m_nBaseFreq;
  int32_t m_nFreq;
  int32_t m_nTotalFreq;
  int32_t m_nCompFreq;
  // Into a mapped dictionary file (types 1, 2, 6, 9; not owned), or the owned
  // parts list of a composed sentence (type 5).
  void* m_pData;
  std::string m_sCode;
  std::string m_sWord;
  std::string m_sPinYin;
  std::string m_sDictText;
  int32_t m_nID;
  // The serial of the mapping m_pData points into (CMappedFile::Serial), 0
  // for none. A reader that mapped its file again since (a newer set was
  // installed) writes nothing through m_pData, which may then lie in the new
  // mapping at another entry: it finds the entry again by code and word.
  uint32_t m_nMapSerial;
};

using CandList = std::vector<CCandNode*>;

// Puts `node` at the end of `list`, which owns it from then on; freed when
// there is no memory to put it there.
inline void AddCandidate(CandList* list, std::unique_ptr<CCandNode> node) {
  list->push_back(node.get());
  node.release();
}

// Comparators: true when a stands before b. Always used with a stable sort.
bool MatchCandNodeOrder(const CCandNode* a, const CCandNode* b);
bool MatchPinYinCandNodeOriginalOrder(const CCandNode* a, const CCandNode* b);
bool MatchWuBiCandNodeOrder(const CCandNode* a, const CCandNode* b);
bool MatchCandNodeAddupOrder(const CCandNode* a, const CCandNode* b);
bool MatchPinYinOrderForComp(const CCandNode* a, const CCandNode* b);
bool MatchPinYinCandNodeOrder(const CCandNode* a, const CCandNode* b);
bool MatchSimpleFrePinYinCandNodeOrder(const CCandNode* a, const CCandNode* b);
bool MatchPinYinSinglePhraseCandNodeOrder(const CCandNode* a, const CCandNode* b);
bool MatchSimplenessPinYinSingleCandNodeOrder(const CCandNode* a, const CCandNode* b);
bool MatchPinYinPowerWeightOrder(const CCandNode* a, const CCandNode* b);
bool MatchSinglePinYinOrderLength(const CCandNode* a, const CCandNode* b);

// A usage count that the queries never show a candidate with.
constexpr int32_t kHiddenUsageCount = 65535;

// The candidates of `list` that a list of `words` shown words, filled in the
// stable order of `comparator` with one entry per word and candidates of
// kHiddenUsageCount passed over, can never reach: those after `words`
// distinct words of shown candidates. They are taken out of `list` (the rest
// keeps its order) and handed back for the caller to free. Their removal
// changes no shown list as long as whatever else the list is filled from is
// merged with this one by the same stable sort. When `list` holds that many
// words, `boundary` (if given) is set to the last candidate that can be shown.
CandList TakeUnreachable(CandList& list, bool (*comparator)(const CCandNode*, const CCandNode*), size_t words,
                         const CCandNode** boundary = nullptr);
// The candidates from index `from` on that do not come strictly before
// `boundary` in the order of `comparator`, taken out as TakeUnreachable does.
// Candidates added to a list after a cut whose boundary this is sort after
// that boundary (a stable sort keeps equals in their order), so they can
// never be shown: the list can drop them as they come instead of sorting
// again. Nothing is taken when `boundary` is null.
CandList TakeAfter(CandList& list, size_t from, bool (*comparator)(const CCandNode*, const CCandNode*),
                   const CCandNode* boundary);
// The cut sorts the whole list: callers make it once a list holds this many
// times `words` candidates, not at every addition.
constexpr size_t kCutAfterWords = 4;

// Deletes every element, empties the list and deletes the list itself.
template <typename T>
void DeleteVectorObject(std::vector<T*>* list) {
  if (list == nullptr) return;
  for (T* element : *list) delete element;
  list->clear();
  delete list;
}

// Deletes every element and empties the list; the list stays.
template <typename T>
void ClearVectorObject(std::vector<T*>* list) {
  if (list == nullptr) return;
  for (T* element : *list) delete element;
  list->clear();
}

// The same as ClearVectorObject, for candidate lists.
template <typename T>
void ClearVectorObject2(std::vector<T*>* list) {
  ClearVectorObject(list);
}

// Frees the nodes of a list that owns them when the scope it guards is left,
// by its end or by an exception (memory that ran out), unless Release() said
// the nodes were handed on. A list that is emptied as its nodes are handed on
// needs no Release. A node moved from the list to another must leave its
// slot (nulled or erased) before the other list owns it.
class CandListGuard {
 public:
  explicit CandListGuard(CandList* list) noexcept : m_list(list) {}
  ~CandListGuard() { ClearVectorObject2(m_list); }
  CandListGuard(const CandListGuard&) = delete;
  CandListGuard& operator=(const CandListGuard&) = delete;
  void Release() noexcept { m_list = nullptr; }

 private:
  CandList* m_list;
};

// The same for the lists of a walk that gathers one list for each input.
class CandListsGuard {
 public:
  explicit CandListsGuard(std::vector<CandList>* lists) noexcept : m_lists(lists) {}
  ~CandListsGuard() {
    for (CandList& list : *m_lists) ClearVectorObject2(&list);
  }
  CandListsGuard(const CandListsGuard&) = delete;
  CandListsGuard& operator=(const CandListsGuard&) = delete;

 private:
  std::vector<CandList>* m_lists;
};

// Appends the nodes of `lists`, one list after the other, to `list`, which
// owns them from then on. Each list is emptied once its nodes are in: when
// memory runs out halfway, every node is still owned by exactly one list.
inline void MoveCandidates(std::vector<CandList>& lists, CandList* list) {
  for (CandList& one : lists) {
    list->insert(list->end(), one.begin(), one.end());
    one.clear();
  }
}
