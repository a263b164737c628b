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

#include "engine/base/BaseTable.h"
#include "engine/pinyin/PinYinRecords.h"
#include "os/FileIdentity.h"

class CSingleWordManager {
 public:
  CSingleWordManager();
  ~CSingleWordManager();
  CSingleWordManager(const CSingleWordManager&) = delete;
  CSingleWordManager& operator=(const CSingleWordManager&) = delete;

  // Loads the table at `path` (the syllable model must be initialised).
  // Returns 1 whether or not the file could be read.
  int Init(const char* path);
  // Reads and loads the file; 1 when it was read. A file that fails the
  // table's checks (a line that is no syllable and characters, none at all,
  // a last line cut short) is handed to the repair hook and, when that put a
  // whole copy in its place, read again.
  int LoadPY(const char* path);
  // The whole table file; false when it cannot be opened (reported unless it
  // is missing) or is no regular file of a sane size (reported). `identity`
  // receives what stands at `path`.
  static bool ReadTable(const char* path, std::string& bytes, tavrini::os::FileIdentity* identity = nullptr);
  // True while the loaded table is the file at `path`.
  bool IsTableAt(const std::string& path) const;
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
  // A character of at most four bytes packed with its length: the table's
  // characters are valid UTF-8, so none is longer.
  static bool PackWord(const char* bytes, size_t length, uint64_t& key);
  // Loads every line; the problem the table's checks find ("" for none).
  std::string LoadLines(const std::string& bytes);
  // Forgets what was loaded, the lists and their characters with it.
  void ClearTable();
  // Loads one line; false (and nothing changed) for a line that cannot be loaded.
  bool LoadLine(const char* line, size_t length);
  CPinYinWordList* AddList(const std::string& pinyin, const std::string& characters);
  // Enters a list under its index pair in the pair rows; the first list of a pair stays.
  void InsertIndex(uint32_t initialIndex, uint32_t finalIndex, CPinYinWordList* list);
  // Enters the default character of a pair; the first one stays.
  void InsertDefault(uint32_t initialIndex, uint32_t finalIndex, CSingleWordInfo* word);
  // Sorts the character entries by key and keeps each key's earliest line.
  void SealWordIndex();

  bool m_bReady = false;
  tavrini::os::FileIdentity m_identity;  // what stood at the table's path when it was read
  std::map<std::string, CPinYinWordList*> m_mPinYin;
  // Every list of the loaded table, which owns its character records.
  std::vector<std::unique_ptr<CPinYinWordList>> m_vLists;
  // Row per initial byte, column per final byte: the list of each index pair.
  std::vector<std::array<CPinYinWordList*, 256>> m_vPairRows;
  // The same rows for the default character of a pair.
  std::vector<std::array<CSingleWordInfo*, 256>> m_vDefaultRows;
  // (packed character, record) sorted by character; one entry per character.
  std::vector<std::pair<uint64_t, CSingleWordInfo*>> m_vWordIndex;
};

// Two-byte key of a syllable.
std::string MakeIndexPair(uint32_t initialIndex, uint32_t finalIndex);
