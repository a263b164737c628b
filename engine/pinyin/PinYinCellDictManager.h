// Cell dictionaries: optional phrase files ending in ".gcel", all in one
// folder, each a syllable tree with phrase entries whose body starts at the
// u32 offset stored at byte 48. A query yields the best cell phrase that
// spells the whole split and, for four or more syllables, the best one that
// begins with it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/base/CandNode.h"
#include "engine/pinyin/BasePinYinManager.h"

class CPinYinCellDictDataManager : public CBasePinYinManager {
 public:
  CPinYinCellDictDataManager() = default;
  ~CPinYinCellDictDataManager() override = default;

  // Maps one file; 0 when it cannot be mapped or its body offset does not
  // point inside it.
  int Load(const std::string& name, const std::string& path);

  int GetWord(const SplitPinYinVector& input, CandList* exact, CandList* longer);
  int Read2Buffer(const CMappedView& body, const PinYinTreeExtent& extent, const SplitPinYinVector& input,
                  const ErgodicPath& parentPath, CandList* exact, CandList* longer, size_t depth);
  // Keeps only the best entry of the node (by base frequency) in the list's first slot.
  int ReadCand(unsigned char* node, const ErgodicPath& path, uint16_t count, CandList* list);
  // Raises the use count of `candidate` when it was read from this file as
  // it is mapped now; false when it was not.
  bool SelectData(const CCandNode& candidate);

  const std::string& GetName() const { return m_sName; }

 private:
  PinYinTreeFile m_tree;
  std::string m_sName;
};

class CPinYinCellDictManager {
 public:
  CPinYinCellDictManager() = default;
  ~CPinYinCellDictManager();
  CPinYinCellDictManager(const CPinYinCellDictManager&) = delete;
  CPinYinCellDictManager& operator=(const CPinYinCellDictManager&) = delete;

  // `folder` ends in "/"; an empty or missing folder loads nothing. Returns 1.
  int Init(const char* folder);
  // Brings the loaded readers in line with the folder's ".gcel" files.
  void LoadCell(const char* folder);
  // The exact candidate goes to `output` (owned here until ClearResult); the
  // longer one to `longer` (owned by the caller). Either may be null.
  void DoQueryPYCellDictionary(const SplitPinYinVector& split, CandList* output, CandList* longer);
  void ClearResult();
  // Raises the use count of `candidate` in the cell file it was read from,
  // when that file is still loaded; false when it is none of theirs.
  bool SelectData(const CCandNode& candidate) const;

  size_t GetCellCount() const { return m_pCellMap ? m_pCellMap->size() : 0; }

 private:
  std::unique_ptr<std::map<std::string, std::unique_ptr<CPinYinCellDictDataManager>>> m_pCellMap;
  std::unique_ptr<CandList> m_pResult;
};
