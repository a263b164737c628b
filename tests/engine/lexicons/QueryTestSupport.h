// Shared helpers of the query tests: a user database in a fresh folder with
// every table the Wubi and English queries read, small Wubi and English
// dictionaries written there, and a stand-in for the nine-key letter services
// of the pinyin lexicon.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/base/CandNode.h"
#include "engine/base/PinYinServices.h"
#include "engine/base/SolSingleton.h"
#include "engine/lexicons/AutoMakeManager.h"
#include "engine/lexicons/WuBiDataManager.h"
#include "engine/lexicons/YingYuDataManager.h"
#include "engine/store/EnglishUserPhraseManager.h"
#include "engine/store/LatelyUserPhraseManager.h"
#include "engine/store/SqliteDBManager.h"
#include "engine/store/WuBiCustomPhraseManager.h"
#include "engine/store/WuBiUserPhraseManager.h"
#include "tests/engine/lexicons/DictBytes.h"
#include "tests/support/TestSupport.h"

namespace querytest {

// The telephone keypad, for the English dictionary's digit matching and the
// English user table's digit codes.
inline char KeyOf(char letter) {
  static const char* const keys = "22233344455566677778889999";
  return letter >= 'a' && letter <= 'z' ? keys[letter - 'a'] : '\0';
}

class KeypadServices : public PinYinServices {
 public:
  std::string GetPYIndex(const std::string&) override { return {}; }
  std::string GetPYIndex(const std::string&, std::string&) override { return {}; }
  std::string GetSplitIndex(const std::string&) override { return {}; }
  std::string Get9GSplitByPinYin(const std::string& pinyin) override {
    std::string digits;
    for (char c : pinyin) {
      if (c != '\'') digits.push_back(KeyOf(c));
    }
    return digits;
  }
  bool Check9GMatch(char digit, char letter) override {
    return KeyOf(letter) != '\0' && KeyOf(letter) == digit;
  }
  bool IsNeedFuzzy(const std::string&) override { return false; }
  std::string GetIndexByWord(const std::string&) override { return {}; }
};

// A dictionary entry at position 0.
inline dictbytes::Entry E(const std::u16string& word, int32_t base, int32_t usage = 0) {
  return dictbytes::Entry{word, base, usage, 0};
}

inline std::vector<std::string> Words(const CandList* list) {
  std::vector<std::string> words;
  if (list == nullptr) return words;
  for (const CCandNode* node : *list) words.push_back(node->m_sWord);
  return words;
}

// Opens "UserData.db" in a fresh folder and initialises every table and
// dictionary manager the queries reach; releases them all afterwards.
class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPinYinServices(&services_);
    ASSERT_EQ(SolSingleton<SqliteDBManager>::Singleton()->Init(Folder().c_str()), 1);
    SolSingleton<CLatelyUserPhraseManager>::Singleton()->Init(nullptr);
    SolSingleton<CWuBiUserPhraseManager>::Singleton()->Init(nullptr);
    SolSingleton<CDuanYuUserPhraseManager>::Singleton()->Init(nullptr);
    SolSingleton<CWuBiCustomPhraseManager>::Singleton()->Init(nullptr);
    SolSingleton<CEnglishUserPhraseManager>::Singleton()->Init();
    SolSingleton<CAutoMakeManager>::Singleton()->Init();
  }

  void TearDown() override {
    SolSingleton<CAutoMakeManager>::Release();
    SolSingleton<CWuBiDataManager>::Release();
    SolSingleton<CYingYuDataManager>::Release();
    SolSingleton<CLatelyUserPhraseManager>::Release();
    SolSingleton<CWuBiUserPhraseManager>::Release();
    SolSingleton<CDuanYuUserPhraseManager>::Release();
    SolSingleton<CWuBiCustomPhraseManager>::Release();
    SolSingleton<CEnglishUserPhraseManager>::Release();
    SolSingleton<SqliteDBManager>::Release();
    SetPinYinServices(nullptr);
  }

  std::string Folder() const { return dir_.path().string() + "/"; }

  // Writes "<stem>.idx" and "<stem>.dat" for the given root nodes.
  void WriteDictionary(const std::string& stem, const std::vector<dictbytes::Node>& roots) {
    const dictbytes::CodeTable table(roots);
    tavrini::test::WriteFile(dir_.file(stem + ".idx"), table.idx);
    tavrini::test::WriteFile(dir_.file(stem + ".dat"), table.dat);
  }
  void LoadWubi(const std::vector<dictbytes::Node>& roots) {
    WriteDictionary("wb", roots);
    ASSERT_EQ(SolSingleton<CWuBiDataManager>::Singleton()->Init(Folder().c_str()), 1);
  }
  void LoadEnglish(const std::vector<dictbytes::Node>& roots) {
    WriteDictionary("yy", roots);
    ASSERT_EQ(SolSingleton<CYingYuDataManager>::Singleton()->Init(Folder().c_str()), 1);
  }

  // Runs SQL on a connection of the test's own.
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((Folder() + "UserData.db").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }
  // Every row of a query, columns joined by "|".
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open((Folder() + "UserData.db").c_str(), &db) != SQLITE_OK) return rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
          if (i > 0) row += "|";
          const unsigned char* text = sqlite3_column_text(statement, i);
          row += text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        rows.push_back(row);
      }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
  }

  KeypadServices services_;
  tavrini::test::TempDir dir_;
};

}  // namespace querytest
