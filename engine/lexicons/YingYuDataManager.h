// The English word dictionary, matched by letters or by nine-key digits.
#pragma once

#include "engine/lexicons/BaseDataManager.h"

// The English dictionary, "yy.idx" and "yy.dat"; one candidate of type 9 per
// node, whose word is the node's code. A digit of the typed code matches any
// letter of its nine-key key.
class CYingYuDataManager : public CBaseDataManager {
 public:
  static constexpr int32_t kUsageCeiling = 65520;

  int Init(const char* folder);
  int SelectCand(const CCandNode* node);
  // Before a newer set of dictionaries replaces the installed one: see
  // CBaseDataManager::CarryUsageCounts.
  static bool CarryLearnedCounts(const std::string& installedFolder, const std::string& freshFolder,
                                 std::string& error);

  bool IsMatchingComp(const std::string& typed, const std::string& code) override;
  bool IsFullyMatchingComp(const std::string& typed, const std::string& code) override;
  bool IsPartMatchingComp(const std::string& typed, const std::string& code) override;

 private:
  bool IsPositionMatching(char typed, char code);
};
