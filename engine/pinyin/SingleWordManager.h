// The character table "py.s.dat": for every syllable the characters read with
// it, in the order that gives each its character index. Answers the list and
// the default character of an index pair, and the index code of a word.
#pragma once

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
  CSingleWordInfo* GetSingleWordInfoOfIndex(const std::string& indexPair) const;
  // Two bytes per character by its earliest line, or "" when a character is unknown.
  std::string GetIndexByWord(const std::string& word) const;

 private:
  // Loads one line; false (and nothing changed) for a line that cannot be loaded.
  bool LoadLine(const std::string& line);
  CPinYinWordList* AddList(const std::string& pinyin, const std::string& characters);

  std::unique_ptr<MapParameter<CPinYinWordList>> m_pPinYinMap;
  std::unique_ptr<MapParameter<CPinYinWordList>> m_pIndexMap;
  std::unique_ptr<MapParameter<CSingleWordInfo>> m_pDefaultMap;
  std::unique_ptr<std::map<std::string, CSingleWordInfo*>> m_pWordMap;
  // Every list created, which owns its character records.
  std::vector<std::unique_ptr<CPinYinWordList>> m_vLists;
};

// Two-byte key of a syllable.
std::string MakeIndexPair(uint32_t initialIndex, uint32_t finalIndex);
