// The Wubi dictionary: start-up and learning of use counts.
#include "engine/lexicons/WuBiDataManager.h"

namespace {

// Start-up and the carrying of learned counts use the same two file names, so the installed and
// fresh files are paired by name.
constexpr char kIdxName[] = "wb.idx";
constexpr char kDatName[] = "wb.dat";

}  // namespace

int CWuBiDataManager::Init(const char* folder) {
  return InitFiles(folder, kIdxName, kDatName, MB_WB_DICT);
}

bool CWuBiDataManager::CarryLearnedCounts(const std::string& installedFolder, const std::string& freshFolder,
                                          std::string& error) {
  return CarryUsageCounts(installedFolder, freshFolder, kIdxName, kDatName, error);
}

// The limit passed to RaiseUsage is one below kUsageCeiling, not the ceiling itself.
int CWuBiDataManager::SelectData(const CCandNode* node) {
  return RaiseUsage(node, kUsageCeiling - 1);
}
