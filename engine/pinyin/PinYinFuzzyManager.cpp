/*
 * Builds a table from partial syllables to the syllable model's records of their completions, and
 * matches a typed syllable against a dictionary syllable's initial and final indexes. Init fills
 * the table with one AddRow call per key. AddRow resolves each completion through the syllable
 * model and gives the list to m_vLists when the map accepts the key. IsMatchSplitPinYin tries a
 * row's completions when the typed text has a row, otherwise the typed indexes. Both paths end in
 * IsMatchSMAndYMIndex, which consults the syllable model's fuzzy relation.
 */
#include "engine/pinyin/PinYinFuzzyManager.h"

#include "engine/base/SolSingleton.h"
#include "engine/pinyin/PinYinManager.h"

// Replaces any earlier vector, so a second Init drops the completions added before it; a null
// syllable becomes the empty key.
void CPinYinFuzzyList::Init(const char* syllable) {
  m_sPinYin = syllable ? syllable : "";
  m_pVectorSinglePYInfo = std::make_unique<std::vector<CSinglePYInfo*>>();
}

// Does nothing before Init. The pointer is borrowed from the syllable model's map, and a text that
// model does not know is skipped, so a row can end up with fewer completions than its table entry,
// or none.
void CPinYinFuzzyList::AddMatchPinYin(const char* syllable) {
  if (!m_pVectorSinglePYInfo) return;
  CSinglePYInfo* record = SolSingleton<CPinYinManager>::Singleton()->GetSinglePYInfo(syllable);
  if (record != nullptr) m_pVectorSinglePYInfo->push_back(record);
}

CPinYinFuzzyManager::~CPinYinFuzzyManager() = default;

// The map is replaced before the owners are cleared, so the old map is gone before its lists are
// freed. Completions are resolved now: if the syllable model's map is not built yet,
// GetSinglePYInfo returns null and every row stays empty.
int CPinYinFuzzyManager::Init() {
  m_pFuzzyMap = std::make_unique<MapParameter<CPinYinFuzzyList>>();
  m_vLists.clear();
  AddA();
  AddBe();
  AddBia();
  AddCo();
  AddCon();
  AddCho();
  AddChon();
  AddCua();
  AddDo();
  AddDin();
  AddDon();
  AddDua();
  AddFe();
  AddFi();
  AddFia();
  AddGo();
  AddGon();
  AddHo();
  AddHon();
  AddJio();
  AddJion();
  AddJua();
  AddKo();
  AddKon();
  AddLen();
  AddLon();
  AddLua();
  AddMia();
  AddNia();
  AddNo();
  AddNon();
  AddNua();
  AddO();
  AddPia();
  AddPe();
  AddQio();
  AddQion();
  AddQua();
  AddRa();
  AddRo();
  AddRon();
  AddSho();
  AddSo();
  AddSon();
  AddSua();
  AddTia();
  AddTin();
  AddTo();
  AddTon();
  AddTua();
  AddTen();
  AddWe();
  AddXio();
  AddXion();
  AddXua();
  AddYon();
  AddYua();
  AddZho();
  AddZo();
  AddZhon();
  AddZon();
  AddZua();
  return 1;
}

// When Insert returns false, `list` is freed on return and the map is left as it was. Otherwise
// m_vLists owns the list while the map holds only its raw pointer, so the two must be rebuilt
// together.
void CPinYinFuzzyManager::AddRow(const char* key, std::initializer_list<const char*> completions) {
  auto list = std::make_unique<CPinYinFuzzyList>();
  list->Init(key);
  for (const char* completion : completions) list->AddMatchPinYin(completion);
  if (m_pFuzzyMap->Insert(key, list.get())) m_vLists.push_back(std::move(list));
}

// A row replaces the typed indexes entirely in IsMatchSplitPinYin, so the bare vowel is listed
// among its own completions to keep "a" matching the syllable "a".
void CPinYinFuzzyManager::AddA() {
  AddRow("a", {"a", "an", "ai", "ao", "ang"});
}
void CPinYinFuzzyManager::AddBe() {
  AddRow("be", {"bei", "ben", "beng"});
}
void CPinYinFuzzyManager::AddBia() {
  AddRow("bia", {"biao", "bian"});
}
void CPinYinFuzzyManager::AddCo() {
  AddRow("co", {"cou", "cong"});
}
void CPinYinFuzzyManager::AddCon() {
  AddRow("con", {"cong"});
}
void CPinYinFuzzyManager::AddCho() {
  AddRow("cho", {"chou", "chong"});
}
void CPinYinFuzzyManager::AddChon() {
  AddRow("chon", {"chong"});
}
void CPinYinFuzzyManager::AddCua() {
  AddRow("cua", {"cuan"});
}
void CPinYinFuzzyManager::AddDo() {
  AddRow("do", {"dou", "dong"});
}
void CPinYinFuzzyManager::AddDin() {
  AddRow("din", {"ding"});
}
void CPinYinFuzzyManager::AddDon() {
  AddRow("don", {"dong"});
}
void CPinYinFuzzyManager::AddDua() {
  AddRow("dua", {"duan"});
}
void CPinYinFuzzyManager::AddFe() {
  AddRow("fe", {"fei", "fen", "feng"});
}
void CPinYinFuzzyManager::AddFi() {
  AddRow("fi", {"fiao"});
}
void CPinYinFuzzyManager::AddFia() {
  AddRow("fia", {"fiao"});
}
void CPinYinFuzzyManager::AddGo() {
  AddRow("go", {"gou", "gong"});
}
void CPinYinFuzzyManager::AddGon() {
  AddRow("gon", {"gong"});
}
void CPinYinFuzzyManager::AddHo() {
  AddRow("ho", {"hou", "hong"});
}
void CPinYinFuzzyManager::AddHon() {
  AddRow("hon", {"hong"});
}
void CPinYinFuzzyManager::AddJio() {
  AddRow("jio", {"jiong"});
}
void CPinYinFuzzyManager::AddJion() {
  AddRow("jion", {"jiong"});
}
void CPinYinFuzzyManager::AddJua() {
  AddRow("jua", {"juan"});
}
void CPinYinFuzzyManager::AddKo() {
  AddRow("ko", {"kou", "kong"});
}
void CPinYinFuzzyManager::AddKon() {
  AddRow("kon", {"kong"});
}
void CPinYinFuzzyManager::AddLen() {
  AddRow("len", {"leng"});
}
void CPinYinFuzzyManager::AddLon() {
  AddRow("lon", {"long"});
}
void CPinYinFuzzyManager::AddLua() {
  AddRow("lua", {"luan"});
}
void CPinYinFuzzyManager::AddMia() {
  AddRow("mia", {"miao", "mian"});
}
void CPinYinFuzzyManager::AddNia() {
  AddRow("nia", {"niao", "nian", "niang"});
}
void CPinYinFuzzyManager::AddNo() {
  AddRow("no", {"nou", "nong"});
}
void CPinYinFuzzyManager::AddNon() {
  AddRow("non", {"nong"});
}
void CPinYinFuzzyManager::AddNua() {
  AddRow("nua", {"nuan"});
}
void CPinYinFuzzyManager::AddO() {
  AddRow("o", {"o", "ou"});
}
void CPinYinFuzzyManager::AddPia() {
  AddRow("pia", {"piao", "pian"});
}
void CPinYinFuzzyManager::AddPe() {
  AddRow("pe", {"pei", "pen", "peng"});
}
void CPinYinFuzzyManager::AddQio() {
  AddRow("qio", {"qiong"});
}
void CPinYinFuzzyManager::AddQion() {
  AddRow("qion", {"qiong"});
}
void CPinYinFuzzyManager::AddQua() {
  AddRow("qua", {"quan"});
}
void CPinYinFuzzyManager::AddRa() {
  AddRow("ra", {"ran", "rang"});
}
void CPinYinFuzzyManager::AddRo() {
  AddRow("ro", {"rou", "rong"});
}
void CPinYinFuzzyManager::AddRon() {
  AddRow("ron", {"rong"});
}
void CPinYinFuzzyManager::AddSho() {
  AddRow("sho", {"shou"});
}
void CPinYinFuzzyManager::AddSo() {
  AddRow("so", {"sou", "song"});
}
void CPinYinFuzzyManager::AddSon() {
  AddRow("son", {"song"});
}
void CPinYinFuzzyManager::AddSua() {
  AddRow("sua", {"suan"});
}
void CPinYinFuzzyManager::AddTia() {
  AddRow("tia", {"tiao", "tian"});
}
void CPinYinFuzzyManager::AddTin() {
  AddRow("tin", {"ting"});
}
void CPinYinFuzzyManager::AddTo() {
  AddRow("to", {"tou", "tong"});
}
void CPinYinFuzzyManager::AddTon() {
  AddRow("ton", {"tong"});
}
void CPinYinFuzzyManager::AddTua() {
  AddRow("tua", {"tuan"});
}
void CPinYinFuzzyManager::AddTen() {
  AddRow("ten", {"teng"});
}
void CPinYinFuzzyManager::AddWe() {
  AddRow("we", {"wei", "wen", "weng"});
}
void CPinYinFuzzyManager::AddXio() {
  AddRow("xio", {"xiong"});
}
void CPinYinFuzzyManager::AddXion() {
  AddRow("xion", {"xiong"});
}
void CPinYinFuzzyManager::AddXua() {
  AddRow("xua", {"xuan"});
}
void CPinYinFuzzyManager::AddYon() {
  AddRow("yon", {"yong"});
}
void CPinYinFuzzyManager::AddYua() {
  AddRow("yua", {"yuan"});
}
void CPinYinFuzzyManager::AddZho() {
  AddRow("zho", {"zhou", "zhong"});
}
void CPinYinFuzzyManager::AddZo() {
  AddRow("zo", {"zou", "zong"});
}
void CPinYinFuzzyManager::AddZhon() {
  AddRow("zhon", {"zhong"});
}
void CPinYinFuzzyManager::AddZon() {
  AddRow("zon", {"zong"});
}
void CPinYinFuzzyManager::AddZua() {
  AddRow("zua", {"zuan"});
}

// While the switch is off this returns null, so IsNeedFuzzy is false and IsMatchSplitPinYin uses
// the typed indexes. The key must equal a row key exactly: "zh" and "zhong" find nothing.
CPinYinFuzzyList* CPinYinFuzzyManager::GetPinYinFuzzyList(const char* syllable) const {
  if (!m_bIsUsedSuperShortning || !m_pFuzzyMap || syllable == nullptr) return nullptr;
  return m_pFuzzyMap->Get(syllable);
}

bool CPinYinFuzzyManager::IsMatchSMAndYMIndex(uint32_t typedSM, uint32_t typedYM, uint32_t dictSM,
                                              uint32_t dictYM) const {
  CPinYinManager* manager = SolSingleton<CPinYinManager>::Singleton();
  // An initial must be equal, one of the three one-way pairs, or a pair in the fuzzy
  // configuration; otherwise the final is never examined.
  if (typedSM != dictSM) {
    // A lone z, s or c also stands for zh, sh, ch; never the other way round.
    const bool relaxed =
        (typedSM == 34 && dictSM == 35) || (typedSM == 28 && dictSM == 29) || (typedSM == 7 && dictSM == 8);
    if (!relaxed && !manager->CheckIsLegalFuzzy(static_cast<int>(typedSM), static_cast<int>(dictSM)))
      return false;
  }
  // A typed final of 100 is what ConvertSplit gives text with no recognised final, and it matches
  // every dictionary final; any other final must be equal or configured fuzzy.
  if (typedYM == 100 || typedYM == dictYM) return true;
  return manager->CheckIsLegalFuzzy(static_cast<int>(typedYM), static_cast<int>(dictYM));
}

// A null split never matches. Once a row exists only its completions count, so an empty row
// matches nothing. For example, typed "zho" tries zhou's indexes, then zhong's, and returns true
// at the first pair that passes.
bool CPinYinFuzzyManager::IsMatchSplitPinYin(const CSplitPinYin* split, uint32_t dictSM,
                                             uint32_t dictYM) const {
  if (split == nullptr) return false;
  const CPinYinFuzzyList* list = GetPinYinFuzzyList(split->m_szPinYin);
  if (list == nullptr) return IsMatchSMAndYMIndex(split->m_nSMIndex, split->m_nYMIndex, dictSM, dictYM);
  for (const CSinglePYInfo* completion : *list->GetVectorFuzzySinglePYInfo()) {
    if (IsMatchSMAndYMIndex(completion->GetSMIndex(), completion->GetYMIndex(), dictSM, dictYM)) return true;
  }
  return false;
}
