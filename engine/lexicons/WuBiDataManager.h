// The Wubi code-table dictionary.
#pragma once

#include "engine/lexicons/BaseDataManager.h"

// The Wubi dictionary, "wb.idx" and "wb.dat"; candidates of type 6.
class CWuBiDataManager : public CBaseDataManager {
 public:
  // Picking raises a usage count up to this value and no further.
  static constexpr int32_t kUsageCeiling = 65521;

  // `folder` ends in a path separator; 1 when both files are mapped.
  int Init(const char* folder);
  // Raises the usage count of the candidate's entry inside the mapped file.
  int SelectData(const CCandNode* node);
  // Before a newer set of dictionaries replaces the installed one: see
  // CBaseDataManager::CarryUsageCounts.
  static bool CarryLearnedCounts(const std::string& installedFolder, const std::string& freshFolder,
                                 std::string& error);
};
