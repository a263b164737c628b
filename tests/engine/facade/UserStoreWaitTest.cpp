// The engine while another process holds the user database in an exclusive
// transaction (an outside SQLite shell, say): the keyboard calls the engine
// on its main thread, so a start, a keystroke, a pick and a contact import
// each give up on the database within their budget and go on without it.
#include <sqlite3.h>

#include <chrono>
#include <functional>

#include "os/WaitBudget.h"
#include "tests/engine/facade/EngineFixture.h"
#include "tests/support/Processes.h"

namespace {

using Clock = std::chrono::steady_clock;

// Another process that holds "UserData.db" with SQLite's own interface, as
// an outside shell would: `BEGIN EXCLUSIVE` on Hold, `ROLLBACK` on LetGo.
class DatabaseHolder {
 public:
  explicit DatabaseHolder(const std::string& path)
      : m_process([path, db = static_cast<sqlite3*>(nullptr)](const std::string& request) mutable {
          bool done = false;
          if (request == "hold") {
            done = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                   sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
          } else {
            done = sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_close(db);
            db = nullptr;
          }
          return std::string(done ? "done" : "failed");
        }) {}

  bool Hold() { return m_process.Ask("hold") == "done"; }
  bool LetGo() { return m_process.Ask("let go") == "done"; }

 private:
  tavrini::test::ServingProcess m_process;
};

// What an operation wrote on standard error, and whether it returned within
// a bound on its wait (generous: its budget is a second, and the machine may
// be loaded; without the budget each waited five seconds per statement).
struct Outcome {
  std::string errors;
  bool inTime = false;
  // Returned at once, as an operation does that need not wait: a bound far
  // under the budget it would otherwise spend.
  bool atOnce = false;
};

Outcome Timed(const std::function<void()>& operation) {
  testing::internal::CaptureStderr();
  const auto start = Clock::now();
  operation();
  Outcome outcome;
  outcome.inTime = Clock::now() - start < std::chrono::seconds(3);
  outcome.atOnce = Clock::now() - start < tavrini::os::kInteractiveWait / 2;
  outcome.errors = testing::internal::GetCapturedStderr();
  return outcome;
}

class HeldUserStoreTest : public facadetest::EngineTest {
 protected:
  // The holder is forked before the engine starts, so that it shares no
  // SQLite state with it.
  void SetUp() override {
    holder_ = std::make_unique<DatabaseHolder>(DatabasePath());
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    holder_.reset();
  }
  std::string DatabasePath() const { return UserFolder() + "MB/UserData.db"; }
  std::string Count(const std::string& sql) {
    sqlite3* db = nullptr;
    std::string result = "none";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(DatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
  }
  // Types the code on the letter keyboard and picks the word shown.
  static bool Pick(const std::string& code, const std::string& word) {
    CLexiconWrapper::setInputMethod(PY_26);
    return Contains(CLexiconWrapper::queryNormal(code), word) && CLexiconWrapper::selectCand(word, {}, code);
  }
  std::string LockedLine() const {
    return "tavrini: cannot write " + DatabasePath() + ": database is locked\n";
  }

  std::unique_ptr<DatabaseHolder> holder_;
};

TEST_F(HeldUserStoreTest, KeystrokesPicksAndImportsGoOnWithoutTheDatabase) {
  ASSERT_TRUE(holder_->Hold());
  const Outcome letters = Timed([] {
    CLexiconWrapper::setInputMethod(PY_26);
    EXPECT_TRUE(Contains(CLexiconWrapper::queryNormal("nihao"), "你好"));
  });
  const Outcome nineKeys = Timed([] {
    CLexiconWrapper::setInputMethod(PY_9G);
    EXPECT_TRUE(Contains(CLexiconWrapper::querySelect("", "64426"), "你好"));
  });
  // A pick commits; its count is skipped with one line, and the picks after
  // it say nothing more until one counts again.
  const Outcome pick = Timed([] { EXPECT_TRUE(Pick("nihaozhongguo", "你好中国")); });
  const Outcome again = Timed([] { EXPECT_TRUE(Pick("nihaozhongguo", "你好中国")); });
  const Outcome import = Timed([] {
    CLexiconWrapper::clearPhoneBook();
    EXPECT_FALSE(CLexiconWrapper::doImportPhoneBook({"中国人"}));
  });
  ASSERT_TRUE(holder_->LetGo());
  const Outcome counted = Timed([] { EXPECT_TRUE(Pick("nihaozhongguo", "你好中国")); });

  for (const Outcome* outcome : {&letters, &nineKeys, &pick, &again, &import, &counted})
    EXPECT_TRUE(outcome->inTime);
  // The first keystroke spent its budget; while the database stays held, the
  // keystrokes and picks after it do not wait for it again.
  for (const Outcome* outcome : {&nineKeys, &pick, &again, &import}) EXPECT_TRUE(outcome->atOnce);
  EXPECT_EQ(letters.errors + nineKeys.errors, "");
  EXPECT_EQ(pick.errors, LockedLine());
  EXPECT_EQ(again.errors + import.errors + counted.errors, "");
  EXPECT_EQ(Count("select count(*) from PinYinUserPhraseV2 where Word = '你好中国'"), "1");
  EXPECT_EQ(Count("select count(*) from PhoneBookV1"), "0");

  // Locked again after a pick that counted: the next one says so again.
  ASSERT_TRUE(holder_->Hold());
  EXPECT_EQ(Timed([] { EXPECT_TRUE(Pick("nihaozhongguo", "你好中国")); }).errors, LockedLine());
  ASSERT_TRUE(holder_->LetGo());
}

TEST_F(HeldUserStoreTest, AStartTypesOnTheDictionariesAndLearnsOnceTheDatabaseIsFree) {
  CLexiconWrapper::release();
  std::filesystem::remove(DatabasePath());
  // The holder makes the file and holds it before any table is in it.
  ASSERT_TRUE(holder_->Hold());
  const Outcome start = Timed([&] { CLexiconWrapper::initDBSystem(DictFolder(), UserFolder()); });
  SolSingleton<CPinYinManager>::Singleton()->GetDoubleTire()->SetDiagnosticStream(nullptr);
  const Outcome letters = Timed([] { EXPECT_TRUE(Pick("nihaozhongguo", "你好中国")); });
  const Outcome again = Timed([] { EXPECT_TRUE(Pick("nihaozhongguo", "你好中国")); });
  const Outcome nineKeys = Timed([] {
    CLexiconWrapper::setInputMethod(PY_9G);
    EXPECT_TRUE(Contains(CLexiconWrapper::querySelect("", "64426"), "你好"));
  });
  ASSERT_TRUE(holder_->LetGo());
  EXPECT_EQ(Count("select count(*) from sqlite_master"), "0");
  const Outcome counted = Timed([] { EXPECT_TRUE(Pick("nihaozhongguo", "你好中国")); });

  for (const Outcome* outcome : {&start, &letters, &again, &nineKeys, &counted}) EXPECT_TRUE(outcome->inTime);
  for (const Outcome* outcome : {&letters, &again, &nineKeys}) EXPECT_TRUE(outcome->atOnce);
  EXPECT_EQ(start.errors, "");
  EXPECT_EQ(letters.errors, LockedLine());
  EXPECT_EQ(again.errors + nineKeys.errors + counted.errors, "");
  // The tables the start could not make were made by the first statement
  // that found the database free, and the pick counted in them.
  EXPECT_EQ(Count("select count(*) from sqlite_master where type = 'table'"), "7");
  EXPECT_EQ(Count("select count(*) from PinYinUserPhraseV2 where Word = '你好中国'"), "1");
}

}  // namespace
