// Brings the syllable model, the completion table and the character table up
// for one test and releases every pinyin singleton afterwards, so that each
// test starts from a fresh engine state.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/base/SolSingleton.h"
#include "engine/pinyin/PinYinCellDictManager.h"
#include "engine/pinyin/PinYinDataManager.h"
#include "engine/pinyin/PinYinFuzzyManager.h"
#include "engine/pinyin/PinYinManager.h"
#include "engine/pinyin/PinYinSingleManager.h"
#include "engine/pinyin/SingleWordManager.h"
#include "tests/support/TestSupport.h"

// A small character table: CR LF line ends, a repeated pinyin, one line with
// a pinyin the engine does not know and one without a TAB.
inline const std::string kSmallCharTable =
    "ba\t八吧把爸\r\n"
    "zhong\t中种重\r\n"
    "zong\t总宗\r\n"
    "zi\t字子\r\n"
    "zhi\t之只\r\n"
    "guo\t国过\r\n"
    "xing\t行星\r\n"
    "hang\t行航\r\n"
    "ni\t你尼\r\n"
    "hao\t好号\r\n"
    "a\t啊阿\r\n"
    "ba\t霸八\r\n"
    "xyz\t错\r\n"
    "notab\r\n"
    "ma\t\xe5\x90\r\n"
    "de\t的";

class LexiconTest : public ::testing::Test {
 protected:
  void SetUp() override { StartLexicon(kSmallCharTable); }
  void TearDown() override { StopLexicon(); }

  void StartLexicon(const std::string& charTable) {
    tavrini::test::WriteFile(dir_.path() / "py.s.dat", charTable);
    SolSingleton<CPinYinManager>::Singleton()->Init();
    SolSingleton<CPinYinManager>::Singleton()->SetFuzzyConfig({});
    SolSingleton<CPinYinFuzzyManager>::Singleton()->Init();
    SolSingleton<CSingleWordManager>::Singleton()->Init(dir_.file("py.s.dat").c_str());
  }

  static void StopLexicon() {
    SolSingleton<CPinYinCellDictManager>::Release();
    SolSingleton<CPinYinDataManager>::Release();
    SolSingleton<CPinYinSingleManager>::Release();
    SolSingleton<CSingleWordManager>::Release();
    SolSingleton<CPinYinFuzzyManager>::Release();
    SolSingleton<CPinYinManager>::Release();
  }

  // The folder argument of the readers' Init: ends in "/".
  std::string Folder() const { return dir_.path().string() + "/"; }

  static CPinYinManager* Manager() { return SolSingleton<CPinYinManager>::Singleton(); }
  static CPinYinFuzzyManager* Fuzzy() { return SolSingleton<CPinYinFuzzyManager>::Singleton(); }
  static CSingleWordManager* Words() { return SolSingleton<CSingleWordManager>::Singleton(); }

  // The split of one typed syllable, as the syllable model reads it.
  static CSplitPinYin Typed(const std::string& text) {
    CSplitPinYin split;
    Manager()->GetSplitPYByPinYin(text, split);
    return split;
  }

  static std::string Pair(int initial, int final) {
    return std::string{static_cast<char>(initial), static_cast<char>(final)};
  }

  tavrini::test::TempDir dir_;
};

// Owns the candidates a test collects.
struct Candidates {
  CandList list;
  ~Candidates() { ClearVectorObject2(&list); }
  std::vector<std::string> Words() const {
    std::vector<std::string> words;
    for (const CCandNode* node : list) words.push_back(node->m_sWord);
    return words;
  }
};
