// Shared pieces of the user-store tests: a small stand-in for the pinyin
// lexicon, and a fixture that opens "UserData.db" in a fresh folder and can
// look at the file through a connection of its own.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/CandNode.h"
#include "engine/base/PinYinServices.h"
#include "engine/base/SolSingleton.h"
#include "engine/store/SqliteDBManager.h"
#include "tests/support/TestSupport.h"

namespace tavrini::test {

// Splits pinyin at "'" only; each piece is a whole syllable such as "an", an
// initial with a final, or an initial alone (final 100).
class FakePinYinServices : public PinYinServices {
 public:
  std::string GetPYIndex(const std::string& pinyin) override;
  std::string GetPYIndex(const std::string& pinyin, std::string& syllables) override;
  std::string GetSplitIndex(const std::string& split) override { return GetPYIndex(split); }
  std::string Get9GSplitByPinYin(const std::string& pinyin) override;
  bool Check9GMatch(char, char) override { return false; }
  bool IsNeedFuzzy(const std::string& syllable) override { return syllable == "bia"; }
  // Knows a few characters: 张 zhang, 三 san, 李 li, 四 si, 中 zhong, 国 guo, 你 ni, 好 hao.
  std::string GetIndexByWord(const std::string& word) override;
};

// Index code of apostrophe-separated pinyin ("zhong'guo" -> 35 122 16 135); empty when a piece is unknown.
std::string IndexOf(const std::string& pinyin);

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Folder() const { return dir_.path().string() + "/MB/"; }
  std::string DbPath() const { return Folder() + "UserData.db"; }
  // Opens the database again as the engine does at start-up.
  void OpenDatabase();
  void CloseDatabase();

  // Runs SQL on a connection of the test's own; fails the test on error.
  void Sql(const std::string& sql);
  // Rows of a query on the test's own connection, each column as text ("NULL" for NULL).
  std::vector<std::vector<std::string>> Rows(const std::string& sql);
  std::string Scalar(const std::string& sql);

  FakePinYinServices services_;
  TempDir dir_;
};

// Starts every user-table manager on `folder` as the engine does at start-up,
// and releases them in the facade's order.
void StartStoreManagers(const std::string& folder);
void ReleaseStoreManagers();

// Deletes the candidates of a list on scope exit.
struct OwnedList {
  CandList list;
  OwnedList() = default;
  OwnedList(const OwnedList&) = delete;
  OwnedList& operator=(const OwnedList&) = delete;
  ~OwnedList() { ClearVectorObject(&list); }
};

}  // namespace tavrini::test
