// A small pinyin lexicon for the query and composition tests: character
// readings and phrases compiled by the dictionary builder into a fresh
// folder, every pinyin manager brought up on it, and all of them released
// afterwards so that each test starts from a fresh engine.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/SolSingleton.h"
#include "engine/lexicons/YingYuDataManager.h"
#include "engine/pinyin/PinYinCellDictManager.h"
#include "engine/pinyin/PinYinDataManager.h"
#include "engine/pinyin/PinYinFuzzyManager.h"
#include "engine/pinyin/PinYinManager.h"
#include "engine/pinyin/PinYinMultipleManager.h"
#include "engine/pinyin/PinYinQueryManager.h"
#include "engine/pinyin/PinYinSingleManager.h"
#include "engine/pinyin/SingleWordManager.h"
#include "engine/store/LatelyUserPhraseManager.h"
#include "engine/store/PhoneBookManager.h"
#include "engine/store/PinYin9GUserPhraseManager.h"
#include "engine/store/PinYinUserPhraseManager.h"
#include "tests/support/TestSupport.h"
#include "tools/mkdict/PinyinDict.h"

namespace querytest {

// Characters: "character pinyin count" rows.
inline const std::vector<CharReading> kReadings = {
    {"你", "ni", 1000},    {"尼", "ni", 100},    {"好", "hao", 1000}, {"号", "hao", 500},
    {"中", "zhong", 1000}, {"种", "zhong", 300}, {"国", "guo", 1000}, {"过", "guo", 800},
    {"人", "ren", 1000},   {"一", "yi", 1000},   {"以", "yi", 500},   {"个", "ge", 1000},
    {"这", "zhe", 1000},   {"那", "na", 1000},   {"的", "de", 2000},  {"我", "wo", 1000},
    {"们", "men", 800},    {"先", "xian", 900},  {"西", "xi", 900},   {"安", "an", 900},
    {"方", "fang", 900},   {"案", "an", 100},    {"反", "fan", 900},  {"感", "gan", 900},
    {"哈", "ha", 500},     {"啊", "a", 500},     {"吗", "ma", 500},   {"是", "shi", 1000},
    {"高", "gao", 700},    {"搞", "gao", 300},
};

// Phrases: "word, syllables, weight".
inline const std::vector<PhraseEntry> kPhrases = {
    {"你好", "ni hao", 1000}, {"中国", "zhong guo", 1000}, {"中国人", "zhong guo ren", 500},
    {"一个", "yi ge", 1000},  {"个人", "ge ren", 900},     {"这个", "zhe ge", 1000},
    {"那个", "na ge", 100},   {"我们", "wo men", 900},     {"西安", "xi an", 800},
    {"方案", "fang an", 800}, {"反感", "fan gan", 700},    {"哈哈", "ha ha", 600},
    {"你高", "ni gao", 10},
};

// Each test builds the dictionaries from kReadings and kPhrases into its own temporary folder,
// brings up the managers on them, and releases them all in TearDown.
class LexiconFixture : public ::testing::Test {
 protected:
  void SetUp() override { Start(kReadings, kPhrases); }
  void TearDown() override { Stop(); }

  void Start(const std::vector<CharReading>& readings, const std::vector<PhraseEntry>& phrases) {
    // The three files are written under the names that StartOn's managers read from the folder.
    const PinyinDictFiles files = BuildPinyinDicts(readings, phrases);
    tavrini::test::WriteFile(dir_.path() / "py.s.dat", files.charTable);
    tavrini::test::WriteFile(dir_.path() / "py.s.idx", files.singleTree);
    tavrini::test::WriteFile(dir_.path() / "py.u.v1.idx", files.phraseTree);
    // The trailing "/" is needed because StartOn joins file names straight onto the folder.
    StartOn(dir_.path().string() + "/");
  }

 public:
  // Brings the lexicon up on a dictionary folder (ending in "/").
  static void StartOn(const std::string& folder) {
    // The syllable manager is set up first, with an empty fuzzy config, before the managers that
    // read dictionaries are initialised.
    SolSingleton<CPinYinManager>::Singleton()->Init();
    SolSingleton<CPinYinManager>::Singleton()->SetFuzzyConfig({});
    SolSingleton<CPinYinFuzzyManager>::Singleton()->Init();
    SolSingleton<CPinYinQueryManager>::Singleton()->Init();
    SolSingleton<CSingleWordManager>::Singleton()->Init((folder + "py.s.dat").c_str());
    SolSingleton<CPinYinDataManager>::Singleton()->Init(folder.c_str());
    SolSingleton<CPinYinSingleManager>::Singleton()->Init(folder.c_str());
    SolSingleton<CYingYuDataManager>::Singleton()->Init(folder.c_str());
    // The cell dictionary manager is started with an empty path.
    SolSingleton<CPinYinCellDictManager>::Singleton()->Init("");
    // Both the phrase and the character managers cap their queries at 100.
    SolSingleton<CPinYinDataManager>::Singleton()->SetQueryMaxSize(100);
    SolSingleton<CPinYinSingleManager>::Singleton()->SetQueryMaxSize(100);
  }

  static void Stop() {
    // The global split callback is cleared before any manager is released.
    pGlobalsProcessSetSplitPinYinProc = nullptr;
    // Also releases the recent-word, user-phrase and phone-book managers, which StartOn never
    // calls Init on; that way a test cannot leave one of them behind for the next.
    SolSingleton<CPinYinQueryManager>::Release();
    SolSingleton<CPinYinCellDictManager>::Release();
    SolSingleton<CPinYinDataManager>::Release();
    SolSingleton<CPinYinSingleManager>::Release();
    SolSingleton<CYingYuDataManager>::Release();
    SolSingleton<CLatelyUserPhraseManager>::Release();
    SolSingleton<CPinYinUserPhraseManager>::Release();
    SolSingleton<CPinYin9GUserPhraseManager>::Release();
    SolSingleton<CPhoneBookManager>::Release();
    SolSingleton<CSingleWordManager>::Release();
    SolSingleton<CPinYinFuzzyManager>::Release();
    SolSingleton<CPinYinManager>::Release();
  }

 protected:
  static CPinYinMultipleManager* Composer() { return SolSingleton<CPinYinMultipleManager>::Singleton(); }
  static CPinYinQueryManager* QueryManager() { return SolSingleton<CPinYinQueryManager>::Singleton(); }

  // The split of "'"-separated syllables, each read as the syllable model reads it.
  static SplitPinYinVector Split(const std::string& syllables) {
    SplitPinYinVector split;
    size_t begin = 0;
    while (begin <= syllables.size()) {
      const size_t end = std::min(syllables.find('\'', begin), syllables.size());
      CSplitPinYin syllable;
      SolSingleton<CPinYinManager>::Singleton()->GetSplitPYByPinYin(syllables.substr(begin, end - begin),
                                                                    syllable);
      split.push_back(syllable);
      begin = end + 1;
    }
    return split;
  }

  static std::vector<std::string> Words(const CandList& list) {
    std::vector<std::string> words;
    // A null entry shows as "<null>", so a failed comparison prints it instead of dereferencing
    // it.
    for (const CCandNode* node : list) words.push_back(node ? node->m_sWord : "<null>");
    return words;
  }

  // The folder that Start writes the built dictionaries into; each fixture instance has its own.
  tavrini::test::TempDir dir_;
};

// A candidate made by hand for the ordering tests; the list that holds it owns it.
inline CCandNode* Node(const std::string& word, int32_t type, int32_t total = 0, int32_t usage = 0,
                       const std::string& code = "c") {
  // The code and the pinyin are both set from code, so nodes that keep the default "c" share one
  // pinyin. Total and composed frequency both take total, and usage goes to m_nFreq.
  auto* node = new CCandNode();
  node->m_sWord = word;
  node->m_sCode = code;
  node->m_sPinYin = code;
  node->m_nType = type;
  node->m_nTotalFreq = total;
  node->m_nCompFreq = total;
  node->m_nFreq = usage;
  return node;
}

}  // namespace querytest
