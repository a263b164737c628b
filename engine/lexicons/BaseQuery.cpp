// Ordering of gathered candidates into the result, and association lookup.
#include "engine/lexicons/BaseQuery.h"

#include <algorithm>
#include <memory>

#include "engine/base/CommonUtil.h"
#include "engine/base/SolSingleton.h"
#include "engine/lexicons/LianXiangDataManager.h"

namespace {

// Usage frequency of a node that is never shown.
constexpr int32_t kHiddenUsage = 65535;
// English words examined, and the result index they are placed at.
constexpr size_t kEnglishExamined = 3;
// The English candidates go in at index 3, the fourth place; a result shorter than four gets them
// appended instead.
constexpr size_t kEnglishIndex = 3;

}  // namespace

BaseQuery::BaseQuery() = default;

BaseQuery::~BaseQuery() {
  // Only the five source lists are cleared; the result list and word map only receive pointers to
  // nodes that DoOrderVectorCandNode and DoOrderYYSamePhraseVectorCandNode take from other lists.
  for (auto* list : {m_pLatelyList.get(), m_pPhraseList.get(), m_pPhraseList2.get(), m_pLXList.get(),
                     m_pEnglishList.get()}) {
    ClearVectorCandNode(list);
  }
}

int BaseQuery::QueryPYBySplitPYParse(std::vector<CSplitPinYin>*) {
  return 0;
}

int BaseQuery::DoSelectData(CCandNode*, const std::string&) {
  return 0;
}

void BaseQuery::Init() {
  m_pLatelyList = std::make_unique<CandList>();
  m_pPhraseList = std::make_unique<CandList>();
  m_pPhraseList2 = std::make_unique<CandList>();
  m_pLXList = std::make_unique<CandList>();
  m_pEnglishList = std::make_unique<CandList>();
  m_pResultList = std::make_unique<CandList>();
  m_pWordMap = std::make_unique<std::unordered_map<std::string, CCandNode*>>();
  // Sized once for a full result, so filling it never rehashes.
  m_pWordMap->reserve(static_cast<size_t>(m_nMaxCandSize) * 2);
  m_p9GPyParse = std::make_unique<std::vector<std::string>>();
}

void BaseQuery::DeleteVectorCandNode(CandList* list) {
  DeleteVectorObject(list);
}

void BaseQuery::ClearVectorCandNode(CandList* list) {
  ClearVectorObject2(list);
}

// The association list, the result list and the word map are left as they are; ClearResult empties
// the latter two.
void BaseQuery::ResetObject() {
  ClearVectorCandNode(m_pLatelyList.get());
  ClearVectorCandNode(m_pPhraseList.get());
  ClearVectorCandNode(m_pPhraseList2.get());
  ClearVectorCandNode(m_pEnglishList.get());
  m_nSplitSize = 0;
}

void BaseQuery::ClearResult() {
  if (m_pResultList != nullptr) m_pResultList->clear();
  if (m_pWordMap != nullptr) m_pWordMap->clear();
  if (m_p9GPyParse != nullptr) m_p9GPyParse->clear();
}

bool BaseQuery::IsFindCandNode(const char* code, const char* word, const CandList* list) {
  if (code == nullptr || word == nullptr || list == nullptr) return false;
  return std::any_of(list->begin(), list->end(), [&](const CCandNode* node) {
    return node != nullptr && node->m_sCode == code && node->m_sWord == word;
  });
}

void BaseQuery::DoOrderVectorCandNode(CandList* list, CandComparator comparator, bool keepRecent) {
  if (list == nullptr || m_pWordMap == nullptr || m_pResultList == nullptr) return;
  // stable_sort keeps equal-ranked nodes in list order; a null comparator keeps the order as
  // given.
  if (comparator != nullptr) std::stable_sort(list->begin(), list->end(), comparator);
  for (CCandNode* node : *list) {
    if (node == nullptr || node->m_nFreq == kHiddenUsage) continue;
    // Unless recent nodes are kept, a node also in the recent list is left out, and
    // IsFindLatelyCandNode copies its counts onto the recent one.
    if (!keepRecent && IsFindLatelyCandNode(node)) continue;
    if (static_cast<int32_t>(m_pWordMap->size()) >= m_nMaxCandSize) return;
    // The first node of a word wins. Worked: with a cap of 2 and words A, B, A, C the result is A,
    // B, and the loop returns at C.
    if (m_pWordMap->emplace(node->m_sWord, node).second) m_pResultList->push_back(node);
  }
}

bool BaseQuery::IsFindLatelyCandNode(const CCandNode* node) {
  if (node == nullptr || m_pLatelyList == nullptr) return false;
  for (CCandNode* recent : *m_pLatelyList) {
    if (recent == nullptr || recent->m_sCode != node->m_sCode || recent->m_sWord != node->m_sWord) continue;
    // The recent node takes the fresh node's counts and position, and its m_bPart is set to 1.
    recent->m_bPart = 1;
    recent->m_nBaseFreq = node->m_nBaseFreq;
    recent->m_nFreq = node->m_nFreq;
    recent->m_nTotalFreq = node->m_nTotalFreq;
    recent->m_nPos = node->m_nPos;
    return true;
  }
  return false;
}

void BaseQuery::FillVectorCandNode(const CandList* source, CandList* target) {
  if (source == nullptr || target == nullptr) return;
  // Only pointers are appended, so both lists then refer to the same nodes.
  target->insert(target->end(), source->begin(), source->end());
}

void BaseQuery::DoOrderYYSamePhraseVectorCandNode() {
  if (m_pEnglishList == nullptr || m_pWordMap == nullptr || m_pResultList == nullptr) return;
  std::stable_sort(m_pEnglishList->begin(), m_pEnglishList->end(), MatchWuBiCandNodeOrder);
  const size_t examined = std::min(kEnglishExamined, m_pEnglishList->size());
  for (size_t i = 0; i < examined; ++i) {
    CCandNode* node = (*m_pEnglishList)[i];
    // One-byte words are skipped and count toward the three examined.
    if (node == nullptr || node->m_sWord.size() == 1) continue;
    if (m_pWordMap->emplace(node->m_sWord, node).second) {
      if (m_pResultList->size() < kEnglishIndex + 1) {
        m_pResultList->push_back(node);
      } else {
        // Worked: with five results, new words E1 then E2 go in at 3 in turn, leaving E2 at index
        // 3 and E1 at 4.
        m_pResultList->insert(m_pResultList->begin() + kEnglishIndex, node);
      }
    } else if (!m_pResultList->empty() && m_pResultList->front() != nullptr &&
               m_pResultList->front()->m_sWord == node->m_sWord) {
      // A word already in the result replaces the front node only when the front has that word;
      // elsewhere the node already there stays.
      m_pResultList->front() = node;
    }
  }
}

std::string BaseQuery::GetCandSplit() const {
  if (m_pResultList == nullptr || m_pResultList->empty() || m_pResultList->front() == nullptr) return {};
  return m_pResultList->front()->m_sCode;
}

void BaseQuery::SetSplitSize(int32_t size) {
  // Keeps the smallest nonzero size, zero meaning unset: 5, then 3, then 4 leave 3.
  if (m_nSplitSize == 0 || m_nSplitSize > size) m_nSplitSize = size;
}

int BaseQuery::FindLX(const std::string& text) {
  if (m_pLXList == nullptr) return 0;
  ClearVectorCandNode(m_pLXList.get());
  // The text's byte length must be a multiple of 3 and within kMaxAssociationTextBytes.
  if (text.empty() || text.size() % 3 != 0 || text.size() > kMaxAssociationTextBytes) return 0;

  // The key is the whole text, character by character, whatever byte length
  // each character has in UTF-8.
  std::string keyBytes;
  if (!CommonUtil::Utf8ToUcs2LE(text, keyBytes)) return 0;
  const LXBytes key(keyBytes.begin(), keyBytes.end());

  std::vector<LXBytes> hits;
  if (!SolSingleton<CLianXiangDataManager>::Singleton()->QueryLX(&key, hits)) return 0;

  std::string converted;
  for (const LXBytes& hit : hits) {
    if (hit.size() >= kMaxAssociationHitBytes) continue;
    CommonUtil::Ucs2LEToUtf8(std::string_view(reinterpret_cast<const char*>(hit.data()), hit.size()),
                             converted);
    // A hit no longer than the text cannot extend it; one such hit empties the list gathered so
    // far and ends the lookup with 1.
    if (converted.size() <= text.size()) {
      ClearVectorCandNode(m_pLXList.get());
      return 1;
    }
    auto node = std::make_unique<CCandNode>();
    // The candidate is what the hit adds after the text's bytes.
    node->m_sWord = converted.substr(text.size());
    AddCandidate(m_pLXList.get(), std::move(node));
    // The list stops growing at the candidate cap, returning 1 with the hits left unread.
    if (static_cast<int32_t>(m_pLXList->size()) >= m_nMaxCandSize) return 1;
  }
  return 1;
}

CandList* BaseQuery::QueryLXCandNode(const std::string& text) {
  // The list is returned even when FindLX found nothing; it is then empty.
  FindLX(std::string(text));
  return m_pLXList.get();
}

CCandNode* BaseQuery::GetCandNodeByCandWord(const std::string& word) const {
  if (word.empty() || m_pWordMap == nullptr) return nullptr;
  const auto found = m_pWordMap->find(word);
  return found == m_pWordMap->end() ? nullptr : found->second;
}
