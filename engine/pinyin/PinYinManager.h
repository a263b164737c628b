// The syllable model: one record per syllable, initial and final, looked up
// by text; typed letters and nine-key digits turned into syllable splits and
// index codes through the two tries it owns; and the fuzzy-pinyin
// configuration that the dictionary matchers consult.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/MapParameter.h"
#include "engine/pinyin/PinYinRecords.h"

class DoubleTire;
class DoublePYTire;

// One syllable of a typed split: (initial index, final index) in the engine's
// numbering, and the segment's letters as typed (before correction).
struct CSplitPinYin {
  uint32_t m_nSMIndex = 0;
  uint32_t m_nYMIndex = 0;
  char m_szPinYin[7] = {};

  void SetText(const std::string& text);
};

using SplitPinYinVector = std::vector<CSplitPinYin>;

// The split callback that the engine object installs; fired by the readers
// with every split they are asked about. Null until installed.
using SplitPinYinProc = void (*)(SplitPinYinVector* split);
extern SplitPinYinProc pGlobalsProcessSetSplitPinYinProc;

class CPinYinManager {
 public:
  CPinYinManager();
  ~CPinYinManager();
  CPinYinManager(const CPinYinManager&) = delete;
  CPinYinManager& operator=(const CPinYinManager&) = delete;

  // Builds the records and maps and fills both tries' tables (no trie nodes
  // yet: SetFuzzyConfig builds them). Installs the lexicon's services for the
  // lower engine folders. Returns 1.
  int Init();

  CSinglePYInfo* GetSinglePYInfo(const char* text) const;
  CSingleSMInfo* GetSingleSMInfo(const char* text) const;
  CSingleYMInfo* GetSingleYMInfo(const char* text) const;

  // Sets out's initial and final index from `text`, without correction.
  void ConvertSplit(const std::string& text, CSplitPinYin& out) const;
  // Keeps the segment as typed in out's text; the indexes are those of its correction.
  void GetSplitPYByPinYin(const std::string& segment, CSplitPinYin& out) const;
  // Appends the splits of `letters`, the best first.
  void DoQueryForNewVersion(const std::string& letters, std::vector<SplitPinYinVector>* splits) const;

  // Index code of the first split of `pinyin`, or "".
  std::string GetPYIndex(const char* pinyin) const;
  // The same; appends each syllable's text to `pattern`, followed by "%" when it has no final.
  std::string GetPYIndex(const char* pinyin, std::string& pattern) const;
  // Index code of an apostrophe-separated split, piece by piece.
  std::string GetSplitIndex(const std::string& split) const;

  // Appends the readings of nine-key digits and refills `singles` with the
  // one-syllable readings of the digits' valued prefixes.
  void GetPYCodeBy9Gong(const std::string& digits, std::vector<std::string>* readings,
                        std::vector<std::string>* singles) const;
  std::string Get9GSplitByPinYin(const std::string& pinyin) const;
  bool Check9GMatch(char digit, char letter) const;

  // Rebuilds the fuzzy relation and both tries from options such as "z=zh".
  void SetFuzzyConfig(const std::list<std::string>& options);
  // Asked for nearly every node of every dictionary walk, so it reads a bit
  // table rather than the relation's map.
  bool CheckIsLegalFuzzy(int a, int b) const {
    if (a < 0 || b < 0) return false;
    if (a < kFuzzyTableSize && b < kFuzzyTableSize)
      return m_fuzzyTable[static_cast<size_t>(a)].test(static_cast<size_t>(b));
    return CheckIsLegalFuzzyInMap(a, b);
  }

  void Save9GSpilt(std::string split);
  void Clear();

  DoubleTire* GetDoubleTire() const { return m_pDoubleTire.get(); }
  DoublePYTire* GetDoublePYTire() const { return m_pDoublePYTire.get(); }

 private:
  std::unique_ptr<std::vector<std::unique_ptr<CSinglePYInfo>>> m_pSinglePYList;
  std::unique_ptr<MapParameter<CSinglePYInfo>> m_pSinglePYMap;
  std::unique_ptr<MapParameter<CSingleSMInfo>> m_pSingleSMMap;
  std::unique_ptr<MapParameter<CSingleYMInfo>> m_pSingleYMMap;
  bool CheckIsLegalFuzzyInMap(int a, int b) const;
  // Initial and final codes stay below this; m_fuzzyTable mirrors m_pFuzzyMap for them.
  static constexpr int kFuzzyTableSize = 256;
  std::unique_ptr<std::map<uint32_t, std::vector<uint32_t>>> m_pFuzzyMap;
  std::array<std::bitset<kFuzzyTableSize>, kFuzzyTableSize> m_fuzzyTable{};
  std::unique_ptr<DoubleTire> m_pDoubleTire;
  std::unique_ptr<DoublePYTire> m_pDoublePYTire;
  // Owners of the initial and final records, which the maps only point at.
  std::vector<std::unique_ptr<CSingleSMInfo>> m_vSMInfo;
  std::vector<std::unique_ptr<CSingleYMInfo>> m_vYMInfo;
  bool m_bServicesInstalled = false;
};
