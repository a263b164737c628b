// Gathering, ordering and learning of the English query.
#include "engine/lexicons/ENQuery.h"

#include <algorithm>
#include <cctype>

#include "engine/base/CommonUtil.h"
#include "engine/base/SolSingleton.h"
#include "engine/lexicons/YingYuDataManager.h"
#include "engine/store/EnglishUserPhraseManager.h"

namespace {

// Usage frequency of a candidate that is never shown.
constexpr int32_t kHiddenUsage = 65535;

// One key of the nine-key pad and the letters printed on it. Only the digits 2 to 9 get a group,
// so a lookup of '0' or '1' in m_p9GMap finds nothing.
struct KeyGroup {
  char digit;
  const char* letters;
};
constexpr KeyGroup kKeyGroups[] = {{'2', "abc"}, {'3', "def"},  {'4', "ghi"}, {'5', "jkl"},
                                   {'6', "mno"}, {'7', "pqrs"}, {'8', "tuv"}, {'9', "wxyz"}};

}  // namespace

// The constructor allocates every list and map through Init, and the destructor frees them. The
// other methods dereference these containers without checking them.
ENQuery::ENQuery() {
  Init();
}

ENQuery::~ENQuery() {
  DeleteVectorCandNode();
}

// m_p9GMap must exist before Init9G runs, because Init9G writes straight into it.
void ENQuery::Init() {
  m_pExactList = std::make_unique<CandList>();
  m_pPartList = std::make_unique<CandList>();
  m_pUserList = std::make_unique<CandList>();
  m_pLetterList = std::make_unique<CandList>();
  m_pResultList = std::make_unique<CandList>();
  m_pWordMap = std::make_unique<std::map<std::string, CCandNode*>>();
  m_p9GMap = std::make_unique<std::map<char, std::vector<char>>>();
  m_pFirst9GPyParse = std::make_unique<std::vector<std::string>>();
  Init9G();
}

// assign replaces whatever a digit held before, so running this again still leaves the same eight
// groups, for example '7' -> p, q, r, s.
void ENQuery::Init9G() {
  for (const KeyGroup& group : kKeyGroups) {
    std::vector<char>& letters = (*m_p9GMap)[group.digit];
    letters.assign(group.letters, group.letters + std::char_traits<char>::length(group.letters));
  }
}

// MB_EN_QUERY marks the candidate as the typed text itself rather than a dictionary or user word.
// When such a candidate is picked, Learn stores it as a new user word.
std::unique_ptr<CCandNode> ENQuery::MakeQueryCandidate(const std::string& text) {
  auto node = std::make_unique<CCandNode>();
  node->m_nType = MB_EN_QUERY;
  node->m_sCode = text;
  node->m_sPinYin = text;
  node->m_sWord = text;
  return node;
}

// Partial matches do not block the echo. When only partial dictionary words match, the echo still
// goes into the user list, so FillResult ranks it ahead of them.
void ENQuery::AddEchoWhenEmpty(const std::string& text) {
  if (m_pUserList == nullptr || m_pExactList == nullptr) return;  // lists already deleted
  if (m_pUserList->empty() && m_pExactList->empty())
    AddCandidate(m_pUserList.get(), MakeQueryCandidate(text));
}

// The order of steps matters. The old candidates are freed first, then the user words and the
// exact and partial dictionary words are gathered. The echo is added only after both lookups,
// because it depends on their being empty. The call returns 1 even when nothing matched; the
// result then holds just the echo.
int ENQuery::QueryData(const std::string& code) {
  ClearVectorCandNode();
  SolSingleton<CEnglishUserPhraseManager>::Singleton()->QueryData(code.c_str(), m_pUserList.get(), false);
  SolSingleton<CYingYuDataManager>::Singleton()->QueryData(code.c_str(), m_pExactList.get(),
                                                           m_pPartList.get());
  AddEchoWhenEmpty(code);
  FillResult();
  return 1;
}

// For example, chosen "ab" and digits "43" query the dictionary with "ab43". The echo becomes
// "abgd". The letter candidates are g, G, h, H, i and I, taken from the key of '4'.
int ENQuery::QuerySelect9GData(const std::string& chosen, const std::string& digits) {
  ClearVectorCandNode();
  std::string query = chosen + digits;
  CommonUtil::DeleteQuotes(query);
  SolSingleton<CYingYuDataManager>::Singleton()->QueryData(query.c_str(), m_pExactList.get(),
                                                           m_pPartList.get());
  // User words are looked up by the bare digits only while no letter has been chosen yet, and with
  // the flag set to true.
  if (chosen.empty()) {
    SolSingleton<CEnglishUserPhraseManager>::Singleton()->QueryData(digits.c_str(), m_pUserList.get(), true);
  }
  std::string echo = chosen + GetPinYinBy9G(digits);
  CommonUtil::DeleteQuotes(echo);
  AddEchoWhenEmpty(echo);

  // Only the first unread digit gets letter candidates. A digit without a group, such as '1', adds
  // none and leaves the nine-key readings as the previous query left them.
  if (!digits.empty()) {
    const auto group = m_p9GMap->find(digits.front());
    if (group != m_p9GMap->end()) {
      GenerateCandNode(group->second);
      m_pFirst9GPyParse->clear();
      for (const char letter : group->second) {
        m_pFirst9GPyParse->emplace_back(1, letter);
        m_pFirst9GPyParse->emplace_back(1,
                                        static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
      }
    }
  }
  FillResult();
  return 1;
}

// "43" gives "gd", taking the first letter of each key. A '1' or '0' is skipped, so "413" gives
// "gd".
std::string ENQuery::GetPinYinBy9G(const std::string& digits) const {
  std::string letters;
  for (const char digit : digits) {
    const auto group = m_p9GMap->find(digit);
    if (group != m_p9GMap->end() && !group->second.empty()) letters.push_back(group->second.front());
  }
  return letters;
}

void ENQuery::GenerateCandNode(const std::vector<char>& letters) {
  if (m_pLetterList == nullptr) return;
  for (const char letter : letters) {
    AddCandidate(m_pLetterList.get(), MakeQueryCandidate(std::string(1, letter)));
    AddCandidate(m_pLetterList.get(),
                 MakeQueryCandidate(
                     std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))))));
  }
}

// The lists are merged in priority order: user words, then exact, then partial, then letters. A
// word met again later is dropped, so the earlier list's node is the one shown and picked. The
// letter list is not sorted and keeps its g, G, h, H order.
int ENQuery::FillResult() {
  m_pResultList->clear();
  m_pWordMap->clear();
  DoOrderVectorCandNode(m_pUserList.get(), MatchWuBiCandNodeOrder);
  DoOrderVectorCandNode(m_pExactList.get(), MatchWuBiCandNodeOrder);
  DoOrderVectorCandNode(m_pPartList.get(), MatchWuBiCandNodeOrder);
  DoOrderVectorCandNode(m_pLetterList.get(), nullptr);
  return 1;
}

// The cap is checked before each admission, so the map never exceeds m_nMaxCandSize. With a cap of
// 100, the 101st distinct visible word stops this list, and every later list returns at its first
// visible node.
void ENQuery::DoOrderVectorCandNode(CandList* list, Comparator comparator) {
  if (list == nullptr) return;
  if (comparator != nullptr) std::stable_sort(list->begin(), list->end(), comparator);
  for (CCandNode* node : *list) {
    if (node == nullptr || node->m_nFreq == kHiddenUsage) continue;
    if (static_cast<int64_t>(m_pWordMap->size()) >= m_nMaxCandSize) return;
    if (m_pWordMap->emplace(node->m_sWord, node).second) m_pResultList->push_back(node);
  }
}

void ENQuery::ClearVectorCandNode() {
  // The views first: they must never outlive the candidates they point to.
  m_pResultList->clear();
  // Candidates with the hidden usage value are skipped and never counted toward the cap.
  m_pWordMap->clear();
  for (CandList* list : {m_pExactList.get(), m_pPartList.get(), m_pUserList.get(), m_pLetterList.get()}) {
    ClearVectorObject2(list);
  }
}

void ENQuery::ClearResult() {
  if (m_pResultList != nullptr) m_pResultList->clear();
  if (m_pWordMap != nullptr) m_pWordMap->clear();
  if (m_pFirst9GPyParse != nullptr) m_pFirst9GPyParse->clear();
}

// After this the owning pointers are null. AddEchoWhenEmpty and GenerateCandNode check for that.
void ENQuery::DeleteVectorCandNode() {
  if (m_pResultList) m_pResultList->clear();
  if (m_pWordMap) m_pWordMap->clear();
  for (auto* owner : {&m_pExactList, &m_pPartList, &m_pUserList, &m_pLetterList}) {
    ClearVectorObject2(owner->get());
    owner->reset();
  }
}

int ENQuery::SelectCand(const std::string& word) {
  return SelectCand(word, &ENQuery::Learn);
}

int ENQuery::SelectCand(const std::string& word,
                        const std::function<void(const std::string&, CCandNode*)>& learn) {
  // A stored empty word would come back as a blank candidate for every code.
  if (word.empty()) return 1;
  // Only words of the last result are found. Any other word reaches Learn with a null node and is
  // stored as a new user word.
  const auto found = m_pWordMap->find(word);
  learn(word, found == m_pWordMap->end() ? nullptr : found->second);
  return 1;
}

// A pick is routed by the candidate's type. An unknown word or an echo or letter candidate is
// inserted as a user word. A dictionary word is passed to the dictionary, and a user word to the
// user store. Any other type writes nothing.
void ENQuery::Learn(const std::string& word, CCandNode* node) {
  if (node == nullptr || node->m_nType == MB_EN_QUERY) {
    SolSingleton<CEnglishUserPhraseManager>::Singleton()->InsertData(word);
  } else if (node->m_nType == MB_EN_DICT) {
    SolSingleton<CYingYuDataManager>::Singleton()->SelectCand(node);
  } else if (node->m_nType == MB_EN_USER) {
    SolSingleton<CEnglishUserPhraseManager>::Singleton()->SelectData(node);
  }
}

// For echo and letter candidates m_sPinYin is the typed text itself.
std::string ENQuery::GetCandSplit() const {
  if (m_pResultList->empty() || m_pResultList->front() == nullptr) return {};
  return m_pResultList->front()->m_sPinYin;
}
