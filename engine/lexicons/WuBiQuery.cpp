// Gathering, ordering and learning of the Wubi query.
#include "engine/lexicons/WuBiQuery.h"

#include <memory>
#include <vector>

#include "engine/base/SolSingleton.h"
#include "engine/lexicons/AutoMakeManager.h"
#include "engine/lexicons/WuBiDataManager.h"
#include "engine/lexicons/YingYuDataManager.h"
#include "engine/store/LatelyUserPhraseManager.h"
#include "engine/store/WuBiCustomPhraseManager.h"
#include "engine/store/WuBiUserPhraseManager.h"

// Every list exists once construction ends, so the query methods dereference them without null
// checks.
WuBiQuery::WuBiQuery() {
  Init();
}

WuBiQuery::~WuBiQuery() {
  // The views are emptied before the owned lists free their nodes, the same order ResetObject
  // keeps, so no view outlives the nodes it points at.
  ClearViews();
  // ClearVectorCandNode runs only on the eight owned lists; the two group views never have their
  // nodes freed here.
  for (auto* list :
       {m_pAutoMakeList.get(), m_pExactSingleList.get(), m_pExactPhraseList.get(), m_pPartSingleList.get(),
        m_pPartPhraseList.get(), m_pUserList.get(), m_pUserPartList.get(), m_pCustomList.get()}) {
    ClearVectorCandNode(list);
  }
}

void WuBiQuery::Init() {
  m_pAutoMakeList = std::make_unique<CandList>();
  m_pExactGroup = std::make_unique<CandList>();
  m_pPartGroup = std::make_unique<CandList>();
  m_pExactSingleList = std::make_unique<CandList>();
  m_pExactPhraseList = std::make_unique<CandList>();
  m_pPartSingleList = std::make_unique<CandList>();
  m_pPartPhraseList = std::make_unique<CandList>();
  m_pUserList = std::make_unique<CandList>();
  m_pUserPartList = std::make_unique<CandList>();
  m_pCustomList = std::make_unique<CandList>();
  BaseQuery::Init();
}

// Each container is tested before use, so the call skips any that does not exist yet.
void WuBiQuery::ClearViews() {
  if (m_pResultList) m_pResultList->clear();
  if (m_pWordMap) m_pWordMap->clear();
  if (m_pExactGroup) m_pExactGroup->clear();
  if (m_pPartGroup) m_pPartGroup->clear();
}

void WuBiQuery::ResetObject() {
  // The views go first: once the nodes are freed nothing may point at them.
  ClearViews();
  for (auto* list :
       {m_pAutoMakeList.get(), m_pExactSingleList.get(), m_pExactPhraseList.get(), m_pPartSingleList.get(),
        m_pPartPhraseList.get(), m_pUserList.get(), m_pUserPartList.get(), m_pCustomList.get()}) {
    ClearVectorCandNode(list);
  }
  BaseQuery::ResetObject();
}

// Every call starts from an empty state, then each source fills its own list from the same code.
// Auto-made words are gathered after all the others because they are checked against them, and
// FillResult merges and orders last. The result is always 1.
int WuBiQuery::QueryData(const std::string& code) {
  ResetObject();
  m_strQueryCode = code;
  const char* typed = code.c_str();
  SolSingleton<CLatelyUserPhraseManager>::Singleton()->QueryData(MB_WB_DICT, typed, m_pLatelyList.get());
  // The dictionary splits its matches four ways: single characters and phrases whose code is the
  // typed one, and those whose code is longer.
  SolSingleton<CWuBiDataManager>::Singleton()->QueryData(typed, m_pExactSingleList.get(),
                                                         m_pExactPhraseList.get(), m_pPartSingleList.get(),
                                                         m_pPartPhraseList.get());
  SolSingleton<CYingYuDataManager>::Singleton()->QueryData(typed, m_pEnglishList.get(), nullptr);
  SolSingleton<CWuBiUserPhraseManager>::Singleton()->QueryData(typed, m_pUserList.get(),
                                                               m_pUserPartList.get());
  SolSingleton<CWuBiCustomPhraseManager>::Singleton()->QueryData(typed, m_pCustomList.get());
  SolSingleton<CDuanYuUserPhraseManager>::Singleton()->QueryData(typed, m_pPhraseList.get());
  GatherAutoMade(code);
  FillResult();
  return 1;
}

// A made word is dropped when a user, dictionary or short-phrase list already offers it for this
// code; the recent, English and custom lists are not checked. Each survivor becomes a user-type
// candidate carrying the typed code, so Learn sends a pick of it to the Wubi user phrase table.
void WuBiQuery::GatherAutoMade(const std::string& code) {
  std::vector<std::string> words;
  SolSingleton<CAutoMakeManager>::Singleton()->QueryCand(code.c_str(), words);
  const CandList* others[] = {m_pUserList.get(),        m_pUserPartList.get(),   m_pExactSingleList.get(),
                              m_pExactPhraseList.get(), m_pPartSingleList.get(), m_pPartPhraseList.get(),
                              m_pPhraseList.get(),      m_pPhraseList2.get()};
  for (const std::string& word : words) {
    bool held = false;
    for (const CandList* list : others) {
      // The first list that holds the word ends the scan.
      if (IsFindCandNode(code.c_str(), word.c_str(), list)) {
        held = true;
        break;
      }
    }
    if (held) continue;
    auto node = std::make_unique<CCandNode>();
    node->m_nType = MB_WB_USER;
    node->m_sCode = code;
    node->m_sWord = word;
    AddCandidate(m_pAutoMakeList.get(), std::move(node));
  }
}

int WuBiQuery::Query9GData(const std::string&) {
  return 1;
}

int WuBiQuery::QuerySelect9GData(const std::string&, const std::string&) {
  return 1;
}

// The views are emptied first, so calling this twice does not duplicate entries. The exact group
// takes single characters, user phrases, short phrases and exact phrases before it is ordered by
// MatchWuBiCandNodeOrder; the longer-code group is ordered by MatchCandNodeOrder.
int WuBiQuery::FillResult() {
  ClearViews();
  DoOrderVectorCandNode(m_pLatelyList.get(), MatchCandNodeOrder, true);
  DoOrderVectorCandNode(m_pAutoMakeList.get(), MatchCandNodeOrder, false);

  FillVectorCandNode(m_pExactSingleList.get(), m_pExactGroup.get());
  FillVectorCandNode(m_pUserList.get(), m_pExactGroup.get());
  FillVectorCandNode(m_pPhraseList.get(), m_pExactGroup.get());
  FillVectorCandNode(m_pExactPhraseList.get(), m_pExactGroup.get());
  DoOrderVectorCandNode(m_pExactGroup.get(), MatchWuBiCandNodeOrder, false);

  FillVectorCandNode(m_pUserPartList.get(), m_pPartGroup.get());
  FillVectorCandNode(m_pPartSingleList.get(), m_pPartGroup.get());
  FillVectorCandNode(m_pPartPhraseList.get(), m_pPartGroup.get());
  FillVectorCandNode(m_pPhraseList2.get(), m_pPartGroup.get());
  DoOrderVectorCandNode(m_pPartGroup.get(), MatchCandNodeOrder, false);

  // Custom phrases go in after all ordering, since they take fixed positions in the result list.
  DoOrderCustomPhraseVectorCandNode();
  if (!m_pEnglishList->empty()) DoOrderYYSamePhraseVectorCandNode();
  return 1;
}

// A custom word whose text is already in m_pWordMap is skipped, so among duplicate custom entries
// the first wins. Positions refer to the list as it has grown so far: with 5 results, position 3
// gives index 2 and the word becomes third, while position 5 is not below the count of 5 and
// appends as sixth.
void WuBiQuery::DoOrderCustomPhraseVectorCandNode() {
  for (CCandNode* node : *m_pCustomList) {
    if (node == nullptr || !m_pWordMap->emplace(node->m_sWord, node).second) continue;
    // Positions count from 1; 0 also means the front, and a position at or past
    // the end appends.
    const size_t count = m_pResultList->size();
    const size_t position = node->m_nPos;
    if (count == 0 || position >= count) {
      m_pResultList->push_back(node);
    } else {
      const size_t index = position == 0 ? 0 : position - 1;
      m_pResultList->insert(m_pResultList->begin() + static_cast<std::ptrdiff_t>(index), node);
    }
  }
}

int WuBiQuery::SelectCand(const std::string& word) {
  return SelectCand(word, &WuBiQuery::Learn);
}

// An unknown word changes nothing and still returns 1. For a found word the auto-make manager is
// told of the pick before `learn` runs, whatever `learn` then does.
int WuBiQuery::SelectCand(const std::string& word, const std::function<void(CCandNode&)>& learn) {
  CCandNode* node = GetCandNodeByCandWord(word);
  if (node == nullptr) return 1;
  SolSingleton<CAutoMakeManager>::Singleton()->SetWord(node->m_sWord.c_str());
  learn(*node);
  return 1;
}

// Only the three types in the switch reach a table; any other type is ignored after the
// recent-store update.
void WuBiQuery::Learn(CCandNode& picked) {
  CCandNode* node = &picked;
  if (node->m_nType == MB_LATELY) SolSingleton<CLatelyUserPhraseManager>::Singleton()->SelectData(node);
  // A candidate with an empty code gets no table write below.
  if (node->m_sCode.empty()) return;
  switch (node->m_nType) {
    case MB_DUANYU:
      SolSingleton<CDuanYuUserPhraseManager>::Singleton()->SelectData(node);
      break;
    case MB_WB_USER:
      SolSingleton<CWuBiUserPhraseManager>::Singleton()->SelectData(node);
      break;
    case MB_WB_DICT:
      SolSingleton<CWuBiDataManager>::Singleton()->SelectData(node);
      break;
    default:
      break;
  }
}
