// Choosing a candidate: commit or hold back as a partial pick, joining the
// partial picks with the final pick into one composed candidate, and the split
// text shown above the candidates.
#include <algorithm>
#include <memory>

#include "engine/base/CommonUtil.h"
#include "engine/base/SolSingleton.h"
#include "engine/facade/DBTableQuery.h"
#include "engine/facade/PinYinLearning.h"
#include "engine/lexicons/ENQuery.h"
#include "engine/lexicons/WuBiQuery.h"
#include "engine/pinyin/PinYinQuery.h"

namespace {

// The keyboard hands back words as it showed them, which in the traditional
// character set are converted forms of the engine's words.
bool IsShownAs(const std::string& engineWord, const std::string& shown, bool traditional) {
  // Traditional-set words are compared only after conversion, and an empty engine word never
  // matches in that way.
  if (engineWord == shown) return true;
  return traditional && !engineWord.empty() && CommonUtil::SimplConvertTrad(engineWord) == shown;
}

// True when every byte is printable ASCII: a pinyin candidate's code is binary
// syllable indexes, which must never reach the screen as text.
bool IsPrintable(const std::string& text) {
  // Bytes 0x20 to 0x7E pass, and an empty text counts as printable.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

// The pointer returned points into m_pSplitPinYins, so it is good only until that vector is
// replaced or changed.
const SplitPinYinVector* CDBTableQuery::FindSplit(const std::string& code, bool fullMatch) const {
  if (m_pSplitPinYins == nullptr) return nullptr;
  const finder_t finder(code, fullMatch);
  for (const SplitPinYinVector& split : *m_pSplitPinYins) {
    if (finder(&split)) return &split;
  }
  return nullptr;
}

void CDBTableQuery::DeleteSelectCandNodes() {
  ClearVectorObject2(m_pSelectCandNodes.get());
}

// Keeps the longest run of held picks that match the model's list position by position. For
// example, held A, B, C against selected A, X keeps only A. A null or empty list drops every held
// pick.
void CDBTableQuery::DropTakenBackPicks(const std::vector<std::string>* selected) {
  if (m_pSelectCandNodes == nullptr) return;
  const bool traditional = m_eCharacterSet == CS_TRADITIONAL;
  const size_t count = selected != nullptr ? selected->size() : 0;
  size_t kept = 0;
  while (kept < m_pSelectCandNodes->size() && kept < count &&
         IsShownAs((*m_pSelectCandNodes)[kept]->m_sWord, (*selected)[kept], traditional)) {
    ++kept;
  }
  // The list owns its candidates, so the dropped ones are deleted before resize forgets them.
  for (size_t i = kept; i < m_pSelectCandNodes->size(); ++i) delete (*m_pSelectCandNodes)[i];
  m_pSelectCandNodes->resize(kept);
}

// The pinyin query's candidate shown as `word`, or null.
static CCandNode* FindShownCandidate(PinYinQuery* query, const std::string& word, bool traditional) {
  if (query == nullptr) return nullptr;
  // An exact lookup comes first. In the traditional set, the list is then scanned for an engine
  // word whose conversion is `word`, and that engine word is looked up again so the query's own
  // node is returned.
  if (CCandNode* node = query->GetCandNodeByCandWord(word)) return node;
  if (!traditional) return nullptr;
  const CandList* list = query->GetVectorCandNode();
  if (list == nullptr) return nullptr;
  for (CCandNode* node : *list) {
    if (node != nullptr && IsShownAs(node->m_sWord, word, true))
      return query->GetCandNodeByCandWord(node->m_sWord);
  }
  return nullptr;
}

int CDBTableQuery::CheckIsNeedSelected(const std::string& word) {
  // 1 means commit. Non-pinyin methods, unknown words and non-pinyin candidate types always
  // commit.
  if (!IsPinYin()) return 1;
  CCandNode* node = FindShownCandidate(m_pPinYinQuery.get(), word, m_eCharacterSet == CS_TRADITIONAL);
  if (node == nullptr) return 1;
  if (node->m_nType != MB_PY_SINGLE && node->m_nType != MB_PY_PHRASE && node->m_nType != MB_PY_SENTENCE)
    return 1;
  // A candidate whose code covers a whole reported split finishes the composition, and its reading
  // is remembered for the learning step.
  if (const SplitPinYinVector* whole = FindSplit(node->m_sCode, true)) {
    m_strSelectCandPinYin = JoinSplitText(*whole);
    return 1;
  }
  // The code holds two bytes per syllable, so a four-byte code covers 2 syllables.
  const size_t syllables = node->m_sCode.size() / 2;
  const SplitPinYinVector* leading = FindSplit(node->m_sCode, false);
  // The candidate is held back only when the leading split has more syllables than it covers. For
  // example, a 3-syllable split with a 2-syllable pick is held.
  if (leading == nullptr || leading->size() <= syllables || m_pSelectCandNodes == nullptr) return 1;
  auto copy = std::make_unique<CCandNode>();
  copy->Copy(node, true);
  AddCandidate(m_pSelectCandNodes.get(), std::move(copy));
  // A code under two bytes covers no syllable, so no reading is kept.
  m_strSelectCandPinYin = node->m_sCode.size() < 2 ? std::string() : JoinSplitText(*leading, syllables);
  return 0;
}

void CDBTableQuery::GenerateWord(const CCandNode* final, const std::vector<std::string>* selected,
                                 CCandNode* target) {
  // If any selected word has no held pick, the function returns before `target` is touched, so
  // `target` keeps whatever it held.
  if (final == nullptr || selected == nullptr || selected->empty() || target == nullptr ||
      m_pSelectCandNodes == nullptr) {
    return;
  }
  const bool traditional = m_eCharacterSet == CS_TRADITIONAL;
  std::vector<const CCandNode*> picks;
  for (const std::string& word : *selected) {
    auto found =
        std::find_if(m_pSelectCandNodes->begin(), m_pSelectCandNodes->end(),
                     [&](const CCandNode* pick) { return IsShownAs(pick->m_sWord, word, traditional); });
    if (found == m_pSelectCandNodes->end()) return;
    picks.push_back(*found);
  }
  // Mark, position and frequencies come from the first pick only. Codes, readings and words are
  // joined in pick order, and the final pick comes last.
  const CCandNode* first = picks.front();
  target->m_cMark = first->m_cMark;
  target->m_bPart = first->m_bPart;
  target->m_nPos = first->m_nPos;
  target->m_nWeight = first->m_nWeight;
  target->m_nBaseFreq = first->m_nBaseFreq;
  target->m_nFreq = first->m_nFreq;
  target->m_nTotalFreq = first->m_nTotalFreq;
  target->m_nCompFreq = first->m_nCompFreq;
  for (const CCandNode* pick : picks) {
    target->m_sCode += pick->m_sCode;
    target->m_sPinYin += pick->m_sPinYin;
    target->m_sWord += pick->m_sWord;
  }
  target->m_sCode += final->m_sCode;
  target->m_sPinYin += final->m_sPinYin;
  target->m_sWord += final->m_sWord;
  target->m_nType = MB_PY_SENTENCE;
  target->m_nChildType = MB_SENTENCE_CHILD;
  // The composed candidate has no record of its own.
  target->m_pData = nullptr;
}

void CDBTableQuery::Learn(CCandNode* candidate, const std::string& pinyin) {
  if (m_pPinYinQuery == nullptr || candidate == nullptr) return;
  CPinYinLearning::Learn(candidate, pinyin, m_pPinYinQuery->Is9G(), m_pickWrites);
  m_pPinYinQuery->DoSelectData(candidate, pinyin);
}

int CDBTableQuery::SelectCand(const std::string& word, const std::vector<std::string>* selected,
                              std::string code) {
  // Picks the model no longer lists were taken back and must not be learned.
  DropTakenBackPicks(selected);
  // Each pick states its own pinyin; a commit must not store the previous one's.
  m_strSelectCandPinYin.clear();
  // DropTakenBackPicks runs before this, so a new partial pick is appended after the picks that
  // survive.
  if (CheckIsNeedSelected(word) == 0) return 0;
  // What earlier picks kept is written first, whatever this pick writes to.
  m_pickWrites.WriteKept();

  const bool traditional = m_eCharacterSet == CS_TRADITIONAL;
  const bool noPicks = m_pSelectCandNodes == nullptr || m_pSelectCandNodes->empty();
  const bool noSelected = selected == nullptr || selected->empty();
  switch (m_eInputMethod) {
    case PY_26: {
      PinYinQuery* query = m_pPinYinQuery.get();
      CCandNode* node = FindShownCandidate(query, word, traditional);
      // FindShownCandidate returns null for a null query, so `node` is null whenever this break is
      // taken.
      if (query == nullptr) break;
      if (noPicks || noSelected) {
        // The query object learns only words its last list showed.
        if (node != nullptr) CPinYinLearning::Learn(node, std::string(), query->Is9G(), m_pickWrites);
        // The engine's own word is passed, so a traditional-set pick still finds the query's
        // candidate.
        query->SelectCand(node != nullptr ? node->m_sWord : word);
      } else if (node != nullptr) {
        CCandNode joined;
        GenerateWord(node, selected, &joined);
        Learn(&joined, std::string());
      }
      break;
    }
    case PY_9G: {
      CCandNode* node = FindShownCandidate(m_pPinYinQuery.get(), word, traditional);
      if (node != nullptr && !noPicks && !noSelected) {
        // The final pick's reading joins the typed code after an apostrophe. For example, code
        // "64" with reading "ni" becomes "64'ni".
        code += "'" + m_strSelectCandPinYin;
        CCandNode joined;
        GenerateWord(node, selected, &joined);
        Learn(&joined, code);
      } else {
        // Learn returns at once for a null node.
        Learn(node, std::string(m_strSelectCandPinYin));
      }
      SolSingleton<CPinYinManager>::Singleton()->Clear();
      break;
    }
    case WB_26:
    case WB_9G:
      if (m_pWuBiQuery != nullptr) {
        std::string engineWord = word;
        // A traditional-set word the query cannot find is mapped back through the shown list. When
        // no node matches, the shown word is passed unchanged.
        if (traditional && m_pWuBiQuery->GetCandNodeByCandWord(word) == nullptr) {
          for (const CCandNode* node : *m_pWuBiQuery->GetVectorCandNode()) {
            if (node != nullptr && IsShownAs(node->m_sWord, word, true)) {
              engineWord = node->m_sWord;
              break;
            }
          }
        }
        m_pWuBiQuery->SelectCand(engineWord, [this](CCandNode& node) {
          // The write captures a copy of the candidate, so a kept write can run after the list
          // that held the node is gone.
          m_pickWrites.For(&node).Run([kept = KeptCandidate(node)] { WuBiQuery::Learn(*kept); });
        });
      }
      break;
    case EN_26:
    case EN_9G: {
      // Returning here leaves the held picks in place.
      if (word.size() < m_strQueryCode.size()) return 0;
      std::string text;
      if (selected != nullptr) {
        for (const std::string& part : *selected) text += part;
      }
      // The learned text is the earlier selected parts followed by the final word.
      text += word;
      if (m_pENQuery != nullptr) {
        m_pENQuery->SelectCand(text, [this](const std::string& picked, CCandNode* node) {
          // A null node sends the write to the database queue, and the write then learns with no
          // candidate.
          m_pickWrites.For(node).Run([picked, kept = node != nullptr ? KeptCandidate(*node) : nullptr] {
            ENQuery::Learn(picked, kept.get());
          });
        });
      }
      break;
    }
    default:
      break;
  }
  // Every commit frees the held picks, whatever the input method.
  DeleteSelectCandNodes();
  return 1;
}

std::string CDBTableQuery::GetCandSplit() {
  if (IsPinYin()) {
    std::string text = m_pPinYinQuery != nullptr ? m_pPinYinQuery->GetCandSplit() : std::string();
    if (!text.empty()) {
      // The query's split is a syllable code. A matching split gives its text; otherwise the first
      // reported split is used; otherwise the query's text is kept only if it is printable.
      if (const SplitPinYinVector* whole = FindSplit(text, true)) {
        text = JoinSplitText(*whole);
      } else if (m_pSplitPinYins != nullptr && !m_pSplitPinYins->empty()) {
        text = JoinSplitText(m_pSplitPinYins->front());
      } else if (!IsPrintable(text)) {
        text.clear();
      }
    }
    if (!m_strQueryCode.empty()) {
      size_t letters = 0;
      size_t end = 0;
      // Cuts the text after as many letters as keys were typed, without counting apostrophes. For
      // example, "ni'hao" with 3 keys stops after n, i and h and becomes "ni'h".
      while (end < text.size() && letters < m_strQueryCode.size()) {
        if (text[end] != '\'') ++letters;
        ++end;
      }
      text.resize(end);
      // The manager stores a trimmed split only when it has exactly three apostrophes.
      if (std::count(text.begin(), text.end(), '\'') == 3) {
        SolSingleton<CPinYinManager>::Singleton()->Save9GSpilt(text);
      }
    }
    return text;
  }
  // The English letter keyboard shows the typed code itself.
  if (m_eInputMethod == EN_26) return m_strQueryCode;
  if (m_eInputMethod == EN_9G) {
    std::string text = m_pENQuery != nullptr ? m_pENQuery->GetCandSplit() : std::string();
    // The nine-key English split is cut to the length of the typed digits.
    if (m_strQueryCode.size() < text.size()) text.resize(m_strQueryCode.size());
    return text;
  }
  // Wubi and unset input methods show no split.
  return std::string();
}
