// The Wubi dictionary: start-up and learning of use counts.
#include "engine/lexicons/WuBiDataManager.h"

int CWuBiDataManager::Init(const char* folder) {
  return InitFiles(folder, "wb.idx", "wb.dat", MB_WB_DICT);
}

int CWuBiDataManager::SelectData(const CCandNode* node) {
  return RaiseUsage(node, kUsageCeiling - 1);
}
