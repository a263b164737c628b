// A pick or a contact import while another process holds the user database's
// lock: the keyboard calls the engine on its main thread, so neither may wait
// for every one of its statements in turn.
#include <sqlite3.h>

#include <chrono>

#include "tests/engine/facade/EngineFixture.h"

namespace {

using facadetest::EngineTest;

TEST_F(EngineTest, PickOrImportUnderAnotherProcesssLockGivesUpWithinItsBudgetInOneLine) {
  CLexiconWrapper::setInputMethod(EN_26);
  // A new English word: the pick learns it and raises its count.
  ASSERT_FALSE(CLexiconWrapper::queryNormal("tavrini").empty());
  const std::string path = UserFolder() + "MB/UserData.db";
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(CLexiconWrapper::selectCand("tavrini", {}, "tavrini"));
  CLexiconWrapper::setInputMethod(PY_26);
  CLexiconWrapper::queryNormal("nihaozhongguo");
  EXPECT_TRUE(CLexiconWrapper::selectCand("你好中国", {}, "nihaozhongguo"));
  const auto waited = std::chrono::steady_clock::now() - start;
  // The keyboard clears the contacts before each import.
  const auto importStart = std::chrono::steady_clock::now();
  CLexiconWrapper::clearPhoneBook();
  EXPECT_FALSE(CLexiconWrapper::doImportPhoneBook({"中国人"}));
  const auto importWaited = std::chrono::steady_clock::now() - importStart;
  const std::string errors = testing::internal::GetCapturedStderr();
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // Each statement alone would wait five seconds; each pick, and the import,
  // waits about one second in all.
  EXPECT_LT(waited, std::chrono::seconds(4));
  EXPECT_LT(importWaited, std::chrono::seconds(3));
  EXPECT_EQ(errors, "tavrini: cannot write " + path + ": database is locked\n");
}

}  // namespace
