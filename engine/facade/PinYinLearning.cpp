// Which table or dictionary learns from which kind of pinyin candidate.
#include "engine/facade/PinYinLearning.h"

#include "engine/base/CandNode.h"
#include "engine/base/SolSingleton.h"
#include "engine/facade/KeptWrites.h"
#include "engine/pinyin/PinYinDataManager.h"
#include "engine/pinyin/PinYinSingleManager.h"
#include "engine/store/LatelyUserPhraseManager.h"
#include "engine/store/PhoneBookManager.h"
#include "engine/store/PinYin9GUserPhraseManager.h"
#include "engine/store/PinYinUserPhraseManager.h"

// Sorts by candidate type. A composed sentence becomes a new user phrase of its pad and returns
// early, so it never reaches the count updates below. Its code is capped at kMaxSentenceCodeBytes,
// which is ten syllables at two bytes each. The nine-key table also receives the "'"-joined
// syllables.
void CPinYinLearning::Learn(CCandNode* candidate, const std::string& pinyin, bool nineKey) {
  if (candidate == nullptr) return;
  if (candidate->m_nType == MB_PY_SENTENCE) {
    if (candidate->m_sCode.size() > kMaxSentenceCodeBytes) return;
    if (nineKey) {
      SolSingleton<CPinYin9GUserPhraseManager>::Singleton()->InsertData(candidate, pinyin);
    } else {
      SolSingleton<CPinYinUserPhraseManager>::Singleton()->InsertData(candidate);
    }
    return;
  }
  // A recent word is raised in the recent table before the empty-code check, so even a recent word
  // with no code learns. Its type then falls to the default case.
  if (candidate->m_nType == MB_LATELY)
    SolSingleton<CLatelyUserPhraseManager>::Singleton()->SelectData(candidate);
  // The tables below find an entry by its code, so a candidate without one has nothing to raise.
  if (candidate->m_sCode.empty()) return;
  switch (candidate->m_nType) {
    case MB_PY_SINGLE:
      SolSingleton<CPinYinSingleManager>::Singleton()->SelectData(candidate);
      break;
    case MB_PY_PHRASE:
      SolSingleton<CPinYinDataManager>::Singleton()->SelectData(candidate);
      break;
    case MB_PY_USER:
      if (nineKey) {
        SolSingleton<CPinYin9GUserPhraseManager>::Singleton()->SelectData(candidate, pinyin);
      } else {
        SolSingleton<CPinYinUserPhraseManager>::Singleton()->SelectData(candidate);
      }
      break;
    case MB_PHONE_BOOK:
      SolSingleton<CPhoneBookManager>::Singleton()->SelectData(candidate);
      break;
    default:
      break;
  }
}

void CPinYinLearning::Learn(CCandNode* candidate, const std::string& pinyin, bool nineKey,
                            CPickWrites& writes) {
  if (candidate == nullptr) return;
  // The run may be held back and happen at a later pick, after the composer has freed its
  // candidates. So it captures the KeptCandidate made from the node and its own copies of pinyin
  // and nineKey, not the raw pointer.
  writes.For(candidate).Run(
      [kept = KeptCandidate(*candidate), pinyin, nineKey] { Learn(kept.get(), pinyin, nineKey); });
}
