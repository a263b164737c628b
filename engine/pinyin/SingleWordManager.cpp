#include "engine/pinyin/SingleWordManager.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "engine/base/CommonUtil.h"
#include "engine/base/SolSingleton.h"
#include "engine/pinyin/PinYinManager.h"
#include "engine/pinyin/PinYinTables.h"

std::string MakeIndexPair(uint32_t initialIndex, uint32_t finalIndex) {
  std::string pair;
  pair.push_back(static_cast<char>(initialIndex & 0xff));
  pair.push_back(static_cast<char>(finalIndex & 0xff));
  return pair;
}

namespace {

// A pinyin of the table is lowercase letters only, six at most.
bool IsPinYinText(const std::string& text) {
  if (text.empty() || text.size() > 6) return false;
  for (char c : text) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

// True when `text` is well-formed UTF-8 (no stray or truncated sequences).
bool IsValidUtf8(const std::string& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0, n = text.size(); i < n;) {
    const unsigned char lead = s[i];
    size_t length = lead < 0x80             ? 1
                    : (lead & 0xe0) == 0xc0 ? 2
                    : (lead & 0xf0) == 0xe0 ? 3
                    : (lead & 0xf8) == 0xf0 ? 4
                                            : 0;
    if (length == 0 || i + length > n) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((s[i + k] & 0xc0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

CSingleWordManager::CSingleWordManager() = default;
CSingleWordManager::~CSingleWordManager() = default;

int CSingleWordManager::Init(const char* path) {
  m_pPinYinMap = std::make_unique<MapParameter<CPinYinWordList>>();
  m_pIndexMap = std::make_unique<MapParameter<CPinYinWordList>>();
  m_vPairRows.clear();
  m_pDefaultMap = std::make_unique<MapParameter<CSingleWordInfo>>();
  m_pWordMap = std::make_unique<std::map<std::string, CSingleWordInfo*>>();
  LoadPY(path);
  LoadSM();
  return 1;
}

int CSingleWordManager::LoadPY(const char* path) {
  if (!m_pPinYinMap) return 0;
  std::ifstream in(path ? path : "", std::ios::binary);
  if (!in) {
    std::cerr << "Open " << (path ? path : "") << " error!" << std::endl;
    return 0;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return 0;
  // Only CR LF ends a line; whatever follows the last one is not a line.
  size_t start = 0;
  for (size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
    LoadLine(bytes.substr(start, end - start));
    start = end + 2;
  }
  LoadIUV("i");
  LoadIUV("u");
  LoadIUV("v");
  return 1;
}

bool CSingleWordManager::LoadLine(const std::string& line) {
  const size_t tab = line.find('\t');
  if (tab == std::string::npos) return false;
  const std::string pinyin = line.substr(0, tab);
  std::string characters = line.substr(tab + 1);
  characters = characters.substr(0, characters.find('\0'));
  // A line must name a syllable of the model: its index pair keys the list.
  const CSinglePYInfo* syllable =
      IsPinYinText(pinyin) ? SolSingleton<CPinYinManager>::Singleton()->GetSinglePYInfo(pinyin.c_str())
                           : nullptr;
  if (syllable == nullptr || !IsValidUtf8(characters)) return false;

  CPinYinWordList* list = AddList(pinyin, characters);
  const std::string pair = MakeIndexPair(syllable->GetSMIndex(), syllable->GetYMIndex());
  InsertIndex(pair, list);
  CSingleWordInfo* first = list->GetSingleWordInfoOfIndex(0);
  if (first != nullptr) m_pDefaultMap->Insert(pair, first);
  for (const auto& word : list->GetSingleWordInfoVector()) m_pWordMap->emplace(word->GetWord(), word.get());
  return true;
}

CPinYinWordList* CSingleWordManager::AddList(const std::string& pinyin, const std::string& characters) {
  auto list = std::make_unique<CPinYinWordList>();
  list->Init(characters);
  list->SetPinYin(pinyin.c_str());
  CPinYinWordList* raw = list.get();
  m_vLists.push_back(std::move(list));
  m_pPinYinMap->Insert(pinyin, raw);
  return raw;
}

void CSingleWordManager::InsertIndex(const std::string& pair, CPinYinWordList* list) {
  // The map keeps the first list of a pair; so do the rows.
  if (!m_pIndexMap->Insert(pair, list) || pair.size() != 2) return;
  const auto row = static_cast<unsigned char>(pair[0]);
  if (m_vPairRows.size() <= row) m_vPairRows.resize(row + 1u);
  m_vPairRows[row][static_cast<unsigned char>(pair[1])] = list;
}

void CSingleWordManager::LoadIUV(const char* letter) {
  if (!m_pPinYinMap || letter == nullptr) return;
  const int initial = FindInitialIndex(letter);
  if (initial == 0) return;
  const std::string pair = MakeIndexPair(static_cast<uint32_t>(initial), 101);
  if (m_pPinYinMap->IsExist(letter) || m_pIndexMap->IsExist(pair)) return;
  CPinYinWordList* list = AddList(letter, letter);
  InsertIndex(pair, list);
  m_pDefaultMap->Insert(pair, list->GetSingleWordInfoOfIndex(0));
}

void CSingleWordManager::LoadSM() {
  if (!m_pPinYinMap) return;
  CPinYinManager* manager = SolSingleton<CPinYinManager>::Singleton();
  for (size_t row = 0; row < kInitialCount; ++row) {
    const CSingleSMInfo* initial = manager->GetSingleSMInfo(gl_vSM[row + 1]);
    if (initial == nullptr) continue;
    const CPinYinWordList* list = m_pPinYinMap->Get(gl_vSMMatchPinYin[row]);
    CSingleWordInfo* first = list ? list->GetSingleWordInfoOfIndex(0) : nullptr;
    if (first != nullptr) m_pDefaultMap->Insert(MakeIndexPair(initial->GetSMIndex(), 100), first);
  }
}

CPinYinWordList* CSingleWordManager::GetPinYinWordListOfIndex(const std::string& indexPair) const {
  return m_pIndexMap ? m_pIndexMap->Get(indexPair) : nullptr;
}

CSingleWordInfo* CSingleWordManager::GetSingleWordInfoOfIndex(const std::string& indexPair) const {
  return m_pDefaultMap ? m_pDefaultMap->Get(indexPair) : nullptr;
}

std::string CSingleWordManager::GetIndexByWord(const std::string& word) const {
  if (!m_pWordMap || word.empty()) return {};
  std::vector<std::string> characters;
  CommonUtil::CutUTF8ToSingleWord(word.c_str(), characters);
  CPinYinManager* manager = SolSingleton<CPinYinManager>::Singleton();
  std::string code;
  for (const std::string& character : characters) {
    auto it = m_pWordMap->find(character);
    if (it == m_pWordMap->end()) return {};
    const auto* pinyins = it->second->GetVectorPinYinList();
    if (pinyins == nullptr || pinyins->empty()) return {};
    const CSinglePYInfo* syllable = manager->GetSinglePYInfo(pinyins->front().c_str());
    if (syllable == nullptr) return {};
    code += MakeIndexPair(syllable->GetSMIndex(), syllable->GetYMIndex());
  }
  return code;
}
