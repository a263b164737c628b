// The base of the engine's query objects (the Wubi query and the pinyin
// query): the candidate lists they gather into, the ordering that turns those
// lists into the one result list the keyboard shows (no word twice, at most
// m_nMaxCandSize words), and the association lookup offered after a commit.
//
// Ownership: the gathering lists (recent words, the two general lists, the
// English list, the association list, and a subclass's own lists) own their
// nodes; the result list and the word map only point to nodes of those lists,
// so they stay valid until the next reset of the gathering lists.
//
// It lives with the lexicons rather than in engine/base because the
// association lookup needs the association dictionary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/CandNode.h"

struct CSplitPinYin;

using CandComparator = bool (*)(const CCandNode*, const CCandNode*);

class BaseQuery {
 public:
  BaseQuery();
  virtual ~BaseQuery();
  BaseQuery(const BaseQuery&) = delete;
  BaseQuery& operator=(const BaseQuery&) = delete;

  // Supplied by every query: 1 on success.
  virtual int FillResult() = 0;
  virtual int QueryData(const std::string& code) = 0;
  virtual int Query9GData(const std::string& digits) = 0;
  virtual int QuerySelect9GData(const std::string& chosen, const std::string& digits) = 0;
  virtual void DoOrderCustomPhraseVectorCandNode() = 0;
  virtual int SelectCand(const std::string& word) = 0;
  // Hooks a query may take over; the base does nothing.
  virtual int QueryPYBySplitPYParse(std::vector<CSplitPinYin>* split);
  virtual int DoSelectData(CCandNode* node, const std::string& text);

  // Creates the containers; must run before any other operation.
  void Init();

  // Deletes every node of `list` and the list itself.
  static void DeleteVectorCandNode(CandList* list);
  // Deletes every node of `list` and empties it.
  static void ClearVectorCandNode(CandList* list);

  // Empties the recent-word, both general and the English lists (deleting
  // their nodes) and the split size. The association list, the result and
  // the word map are left as they are.
  void ResetObject();

  // Empties the result, the word map and the nine-key readings (the nodes
  // stay with their lists): what a query that ran out of memory leaves is
  // never shown nor picked.
  void ClearResult();
  // True when a node of `list` has exactly this code and word.
  static bool IsFindCandNode(const char* code, const char* word, const CandList* list);
  // Orders `list` (stable, when a comparator is given) and admits its words to
  // the result, skipping words already admitted and nodes whose recent word
  // stands for them (unless `keepRecent`); stops once the map holds the maximum.
  void DoOrderVectorCandNode(CandList* list, CandComparator comparator, bool keepRecent);
  // True when a recent word has the node's code and word; that recent word then
  // takes over the node's frequencies and position key.
  bool IsFindLatelyCandNode(const CCandNode* node);
  static void FillVectorCandNode(const CandList* source, CandList* target);

  CandList* GetVectorCandNode() { return m_pResultList.get(); }
  void SetMaxCandSize(int32_t size) { m_nMaxCandSize = size; }
  // Places up to three English words near the front of the result.
  void DoOrderYYSamePhraseVectorCandNode();
  // Code of the first result node; empty when there is none.
  std::string GetCandSplit() const;
  // Keeps the smallest non-zero syllable count reported since the last reset.
  void SetSplitSize(int32_t size);
  std::vector<std::string>* GetFirst9GPyParse() { return m_p9GPyParse.get(); }

  // Fills the association list with the continuations of the committed
  // `text` (UTF-8); 1 on success, 0 when the text is refused or unknown.
  int FindLX(const std::string& text);
  // Runs FindLX and returns the association list whatever it reported.
  CandList* QueryLXCandNode(const std::string& text);
  // The node the result holds for `word`; null for an empty or unknown word.
  CCandNode* GetCandNodeByCandWord(const std::string& word) const;

 protected:
  // Texts of more bytes than this are not looked up for association.
  static constexpr size_t kMaxAssociationTextBytes = 512;
  // Continuations of this many UCS-2 bytes (10 characters) or more are not offered.
  static constexpr size_t kMaxAssociationHitBytes = 20;

  std::unique_ptr<CandList> m_pLatelyList;
  std::unique_ptr<CandList> m_pPhraseList;
  std::unique_ptr<CandList> m_pPhraseList2;
  std::unique_ptr<CandList> m_pLXList;
  std::unique_ptr<CandList> m_pEnglishList;
  std::unique_ptr<CandList> m_pResultList;  // not owning its nodes
  // Only looked up, never walked: the result list keeps the order.
  std::unique_ptr<std::unordered_map<std::string, CCandNode*>> m_pWordMap;  // not owning its nodes
  int32_t m_nMaxCandSize = 100;
  int32_t m_nSplitSize = 0;
  std::unique_ptr<std::vector<std::string>> m_p9GPyParse;
  bool m_b9G = false;
};
