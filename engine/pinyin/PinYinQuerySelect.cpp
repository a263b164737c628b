// What a pinyin choice does to the query object: the chosen word's candidate
// is handed to DoSelectData, and every choice ends by freeing the composer's
// candidates together with every list that still points at them.
#include "engine/base/SolSingleton.h"
#include "engine/pinyin/PinYinQuery.h"
#include "engine/pinyin/PinYinQueryManager.h"

int PinYinQuery::SelectCand(const std::string& word) {
  CCandNode* node = GetCandNodeByCandWord(word);
  if (node != nullptr) DoSelectData(node, std::string());
  return 1;
}

int PinYinQuery::DoSelectData(CCandNode* node, const std::string&) {
  if (node == nullptr) return 0;
  ReleaseAfterChoice();
  return 1;
}

void PinYinQuery::ReleaseAfterChoice() {
  SolSingleton<CPinYinQueryManager>::Singleton()->SelectData();
  // The result, the word map and the merge list pointed at freed candidates too.
  if (m_pResultList) m_pResultList->clear();
  if (m_pWordMap) m_pWordMap->clear();
  if (m_pMergeList) m_pMergeList->clear();
}
