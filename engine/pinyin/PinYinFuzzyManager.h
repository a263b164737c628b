// Completion of partial syllables: "zho" may stand for "zhou" or "zhong". A
// fixed table of 62 partial syllables, a process-wide switch that turns
// completion on and off, and the matching of typed syllables against
// dictionary syllables through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/MapParameter.h"
#include "engine/pinyin/PinYinRecords.h"

struct CSplitPinYin;

// One partial syllable and its completions; the records belong to the syllable model.
class CPinYinFuzzyList {
 public:
  CPinYinFuzzyList() = default;
  void Init(const char* syllable);
  // Appends the syllable model's record of `syllable`; nothing when it is unknown.
  void AddMatchPinYin(const char* syllable);
  const char* GetPinYin() const { return m_sPinYin.c_str(); }
  // The completions in table order; null before Init.
  const std::vector<CSinglePYInfo*>* GetVectorFuzzySinglePYInfo() const {
    return m_pVectorSinglePYInfo.get();
  }

 private:
  std::string m_sPinYin;
  std::unique_ptr<std::vector<CSinglePYInfo*>> m_pVectorSinglePYInfo;
};

class CPinYinFuzzyManager {
 public:
  CPinYinFuzzyManager() = default;
  ~CPinYinFuzzyManager();
  CPinYinFuzzyManager(const CPinYinFuzzyManager&) = delete;
  CPinYinFuzzyManager& operator=(const CPinYinFuzzyManager&) = delete;

  // Builds the completion table (the syllable model must be initialised). Returns 1.
  int Init();

  // The completions of exactly `syllable`; null while SuperShortning is off or for no key.
  CPinYinFuzzyList* GetPinYinFuzzyList(const char* syllable) const;
  void SetIsUsedSuperShortning(bool used) { m_bIsUsedSuperShortning = used; }
  bool GetIsUsedSuperShortning() const { return m_bIsUsedSuperShortning; }

  // Typed (initial, final) against a dictionary syllable's (initial, final).
  bool IsMatchSMAndYMIndex(uint32_t typedSM, uint32_t typedYM, uint32_t dictSM, uint32_t dictYM) const;
  // Typed syllable against a dictionary syllable, through its completions when it has any.
  bool IsMatchSplitPinYin(const CSplitPinYin* split, uint32_t dictSM, uint32_t dictYM) const;
  bool IsNeedFuzzy(const char* syllable) const { return GetPinYinFuzzyList(syllable) != nullptr; }

  void AddA();
  void AddBe();
  void AddBia();
  void AddCo();
  void AddCon();
  void AddCho();
  void AddChon();
  void AddCua();
  void AddDo();
  void AddDin();
  void AddDon();
  void AddDua();
  void AddFe();
  void AddFi();
  void AddFia();
  void AddGo();
  void AddGon();
  void AddHo();
  void AddHon();
  void AddJio();
  void AddJion();
  void AddJua();
  void AddKo();
  void AddKon();
  void AddLen();
  void AddLon();
  void AddLua();
  void AddMia();
  void AddNia();
  void AddNo();
  void AddNon();
  void AddNua();
  void AddO();
  void AddPia();
  void AddPe();
  void AddQio();
  void AddQion();
  void AddQua();
  void AddRa();
  void AddRo();
  void AddRon();
  void AddSho();
  void AddSo();
  void AddSon();
  void AddSua();
  void AddTia();
  void AddTin();
  void AddTo();
  void AddTon();
  void AddTua();
  void AddTen();
  void AddWe();
  void AddXio();
  void AddXion();
  void AddXua();
  void AddYon();
  void AddYua();
  void AddZho();
  void AddZo();
  void AddZhon();
  void AddZon();
  void AddZua();

 private:
  void AddRow(const char* key, std::initializer_list<const char*> completions);

  std::unique_ptr<MapParameter<CPinYinFuzzyList>> m_pFuzzyMap;
  std::vector<std::unique_ptr<CPinYinFuzzyList>> m_vLists;  // owners of the map's lists
  bool m_bIsUsedSuperShortning = true;
};
