// A whole engine on small dictionaries, started through the bridge in a fresh
// folder for each test and released afterwards, so that every test begins with
// a new engine object (input method 0, character set 1, no held picks).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/SolSingleton.h"
#include "engine/digittrie/DoubleTire.h"
#include "engine/facade/DBTableQuery.h"
#include "engine/facade/LexiconWrapper.h"
#include "engine/pinyin/PinYinManager.h"
#include "tests/support/Descriptors.h"
#include "tests/support/TestSupport.h"
#include "tools/mkdict/CodeTableWriter.h"
#include "tools/mkdict/Commands.h"
#include "tools/mkdict/PinyinDict.h"

namespace facadetest {

inline const std::vector<CharReading> kReadings = {
    {"你", "ni", 1000},    {"尼", "ni", 100},    {"好", "hao", 1000}, {"号", "hao", 500},
    {"中", "zhong", 1000}, {"种", "zhong", 300}, {"国", "guo", 1000}, {"过", "guo", 800},
    {"人", "ren", 1000},   {"行", "xing", 900},  {"行", "hang", 800}, {"星", "xing", 500},
    {"航", "hang", 400},   {"吗", "ma", 500},    {"马", "ma", 400},   {"是", "shi", 1000},
    {"时", "shi", 900},
};

inline const std::vector<PhraseEntry> kPhrases = {
    {"你好", "ni hao", 1000},
    {"中国", "zhong guo", 1000},
    {"中国人", "zhong guo ren", 500},
    {"行人", "xing ren", 300},
};

struct WubiWord {
  const char* code;
  const char* word;
  int32_t freq;
};

inline const std::vector<WubiWord> kWubi = {
    {"wq", "你", 900}, {"wqvb", "你好", 800}, {"wqiy", "你们", 700}, {"a", "工", 600}, {"aaaa", "工", 500},
};

inline std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    char32_t code = lead < 0x80 ? lead : lead < 0xE0 ? lead & 0x1F : lead & 0x0F;
    for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += static_cast<char16_t>(code);
    i += length;
  }
  return out;
}

// What the small dictionaries hold; a test may write others.
struct SmallDictionaries {
  std::vector<CharReading> readings = kReadings;
  std::vector<PhraseEntry> phrases = kPhrases;
  std::vector<WubiWord> wubi = kWubi;
};

// Writes the small pinyin, Wubi and association dictionaries into `folder`.
inline void WriteSmallDictionaries(const std::filesystem::path& folder,
                                   const SmallDictionaries& content = SmallDictionaries()) {
  std::filesystem::create_directories(folder);
  const PinyinDictFiles pinyin = BuildPinyinDicts(content.readings, content.phrases);
  tavrini::test::WriteFile(folder / "py.s.dat", pinyin.charTable);
  tavrini::test::WriteFile(folder / "py.s.idx", pinyin.singleTree);
  tavrini::test::WriteFile(folder / "py.u.v1.idx", pinyin.phraseTree);

  std::vector<CodeTableEntry> wubi;
  for (const WubiWord& entry : content.wubi) wubi.push_back({entry.code, Utf16(entry.word), entry.freq});
  CodeTableFiles wubiFiles;
  std::string error;
  ASSERT_TRUE(BuildCodeTable(wubi, false, wubiFiles, error)) << error;
  tavrini::test::WriteFile(folder / "wb.idx", wubiFiles.idx);
  tavrini::test::WriteFile(folder / "wb.dat", wubiFiles.dat);

  AssociationFile association;
  ASSERT_TRUE(BuildAssociation({{Utf16("你好吗"), 900}, {Utf16("你好啊"), 800}, {Utf16("中国人"), 700}},
                               association, error))
      << error;
  tavrini::test::WriteFile(folder / "lx.dat", association.bytes);
}

// The English dictionary of `words`, which an archive of every dictionary
// needs beside the others.
inline void WriteSmallEnglish(const std::filesystem::path& folder,
                              const std::vector<std::string>& words = {"hello", "good", "home"}) {
  std::vector<CodeTableEntry> entries;
  for (const std::string& word : words)
    entries.push_back({word, std::u16string(word.begin(), word.end()), 100});
  CodeTableFiles files;
  std::string error;
  ASSERT_TRUE(BuildCodeTable(entries, true, files, error)) << error;
  tavrini::test::WriteFile(folder / "yy.idx", files.idx);
  tavrini::test::WriteFile(folder / "yy.dat", files.dat);
}

// Packs `dictFolder` into `archive` with the compiler's own `assets` command.
inline void PackAssets(const std::filesystem::path& dictFolder, const std::filesystem::path& archive) {
  std::filesystem::create_directories(archive.parent_path());
  for (const MkdictCommand& command : MkdictCommands()) {
    if (std::string(command.name) == "assets") {
      ASSERT_EQ(command.run({dictFolder.string(), archive.string()}), 0);
      return;
    }
  }
  FAIL() << "the dictionary compiler has no assets command";
}

// A dictionary entry as the keyboard reaches it: the input method, the code
// typed, and the word and kind of the candidate listed for it.
struct ListedEntry {
  long method;
  const char* code;
  const char* word;
  int32_t type;
};

// Types the entry's code (digits on the nine-key pad) afresh; the words shown.
inline std::vector<std::string> TypeCode(const ListedEntry& entry) {
  CLexiconWrapper::setInputMethod(entry.method);
  return entry.method == PY_9G ? CLexiconWrapper::querySelect("", entry.code)
                               : CLexiconWrapper::queryNormal(entry.code);
}

// Types the entry's code and returns its candidate, the one with the highest
// count should the word stand more than once; null when it is not listed.
inline CCandNode* FindListed(const ListedEntry& entry) {
  TypeCode(entry);
  CCandNode* found = nullptr;
  for (CCandNode* node : *SolSingleton<CDBTableQuery>::Singleton()->GetVectorCandNode()) {
    if (node->m_sWord != entry.word || node->m_nType != entry.type) continue;
    if (found == nullptr || node->m_nFreq > found->m_nFreq) found = node;
  }
  return found;
}

// Lowers the process's limit of open files so that opening any file fails
// (EMFILE), while it lives.
using tavrini::test::NoDescriptorLeft;

// The n-th English word that the user types for the first time: nine
// letters, as long as the rows that fill the database.
inline std::string NewWord(int n) {
  return std::string("tavrini") + static_cast<char>('a' + n / 26) + static_cast<char>('a' + n % 26);
}

// Types NewWord(n) and picks it; true when it was listed and taken.
inline bool PickNewWord(int n) {
  CLexiconWrapper::setInputMethod(EN_26);
  const std::string word = NewWord(n);
  const std::vector<std::string> shown = CLexiconWrapper::queryNormal(word);
  return std::find(shown.begin(), shown.end(), word) != shown.end() &&
         CLexiconWrapper::selectCand(word, {}, word);
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.path() / "user" / "MB");
    WriteSmallDictionaries(dir_.path() / "dict");
    ASSERT_FALSE(HasFatalFailure());
    CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
    SolSingleton<CPinYinManager>::Singleton()->GetDoubleTire()->SetDiagnosticStream(nullptr);
    CLexiconWrapper::setCharacterSet(1);
    CLexiconWrapper::setMaxCandSize(180);
  }

  void TearDown() override {
    CLexiconWrapper::release();
    SolSingleton<CDBTableQuery>::Release();
  }

  std::string DictFolder() const { return (dir_.path() / "dict").string() + "/"; }
  std::string UserFolder() const { return (dir_.path() / "user").string() + "/"; }

  static CDBTableQuery* Engine() { return SolSingleton<CDBTableQuery>::Singleton(); }

  static bool Contains(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
  }

  tavrini::test::TempDir dir_;
};

// How many lines `text` holds (each ends with a newline).
inline size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace facadetest
