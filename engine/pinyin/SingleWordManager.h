// The character table "py.s.dat": for every syllable the characters read with
// it, in the order that gives each its character index. Answers the list and
// the default character of an index pair, and the index code of a word.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/MapParameter.h"
#include "engine/pinyin/PinYinRecords.h"

class CSingleWordManager {
 public:
  CSingleWordManager();
  ~CSingleWordManager();
  CSingleWordManager(const CSingleWordManager&) = delete;
  CSingleWordManager& operator=(const CSingleWordManager&) = delete;

  // Loads the table at `path` (the syllable model must be initialised).
  // Returns 1 whether or not the file could be read.
  int Init(const char* path);
  // Reads and loads the file; 1 when it was read.
  int LoadPY(const char* path);
  // The list of the letter "i", "u" or "v" alone, unless the file gave one.
  void LoadIUV(const char* letter);
  // The default character of each initial alone, (initial index, 100).
  void LoadSM();

  // Index pairs are two bytes: initial index, final index.
  CPinYinWordList* GetPinYinWordListOfIndex(const std::string& indexPair) const;
  // The same list by the pair's two bytes, without building a key: the
  // dictionary walks ask for it once per node.
  const CPinYinWordList* GetPinYinWordListOfPair(uint32_t initialIndex, uint32_t finalIndex) const {
    const uint32_t row = initialIndex & 0xff;
    return row < m_vPairRows.size() ? m_vPairRows[row][finalIndex & 0xff] : nullptr;
  }
  CSingleWordInfo* GetSingleWordInfoOfIndex(const std::string& indexPair) const;
  // Two bytes per character by its earliest line, or "" when a character is unknown.
  std::string GetIndexByWord(const std::string& word) const;

 private:
  // Loads one line; false (and nothing changed) for a line that cannot be loaded.
  bool LoadLine(const std::string& line);
  CPinYinWordList* AddList(const std::string& pinyin, const std::string& characters);
  // Enters a list under its index pair in the map and in the pair rows.
  void InsertIndex(const std::string& pair, CPinYinWordList* list);

  std::unique_ptr<MapParameter<CPinYinWordList>> m_pPinYinMap;
  std::unique_ptr<MapParameter<CPinYinWordList>> m_pIndexMap;
  std::unique_ptr<MapParameter<CSingleWordInfo>> m_pDefaultMap;
  std::unique_ptr<std::map<std::string, CSingleWordInfo*>> m_pWordMap;
  // Every list created, which owns its character records.
  std::vector<std::unique_ptr<CPinYinWordList>> m_vLists;
  // Row per initial byte, column per final byte: what m_pIndexMap holds.
  std::vector<std::array<CPinYinWordList*, 256>> m_vPairRows;
};

// Two-byte key of a syllable.
std::string MakeIndexPair(uint32_t initialIndex, uint32_t finalIndex);
