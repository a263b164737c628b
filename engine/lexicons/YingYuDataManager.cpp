// The English dictionary: start-up, learning, and the matching of typed
// letters or nine-key digits against the letters of a word.
#include "engine/lexicons/YingYuDataManager.h"

#include <algorithm>

#include "engine/base/PinYinServices.h"

namespace {

constexpr char kIdxName[] = "yy.idx";
constexpr char kDatName[] = "yy.dat";

}  // namespace

int CYingYuDataManager::Init(const char* folder) {
  return InitFiles(folder, kIdxName, kDatName, MB_EN_DICT);
}

bool CYingYuDataManager::CarryLearnedCounts(const std::string& installedFolder,
                                            const std::string& freshFolder, std::string& error) {
  return CarryUsageCounts(installedFolder, freshFolder, kIdxName, kDatName, error);
}

int CYingYuDataManager::SelectCand(const CCandNode* node) {
  return RaiseUsage(node, kUsageCeiling - 1);
}

bool CYingYuDataManager::IsPositionMatching(char typed, char code) {
  // The keypad grouping is fixed, so the walk tests it inline rather than
  // asking the pinyin lexicon once per node and letter.
  return typed == code || (m_bHasDigit && typed != 0 && NineKeyDigitOfLetter(code) == typed);
}

bool CYingYuDataManager::IsMatchingComp(const std::string& typed, const std::string& code) {
  const size_t length = std::min(typed.size(), code.size());
  for (size_t i = 0; i < length; ++i) {
    if (!IsPositionMatching(typed[i], code[i])) return false;
  }
  return true;
}

bool CYingYuDataManager::IsFullyMatchingComp(const std::string& typed, const std::string& code) {
  return typed.size() == code.size() && IsMatchingComp(typed, code);
}

bool CYingYuDataManager::IsPartMatchingComp(const std::string& typed, const std::string& code) {
  return code.size() >= typed.size() && IsMatchingComp(typed, code);
}
