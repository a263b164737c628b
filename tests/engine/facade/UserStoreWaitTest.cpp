// The engine while another process holds the user database in an exclusive
// transaction (an outside SQLite shell, say): the keyboard calls the engine
// on its main thread, so a start, a keystroke, a pick and a contact import
// each give up on the database within their budget and go on without it.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/store/SQLite.h"
#include "os/WaitBudget.h"
#include "tests/engine/facade/EngineFixture.h"
#include "tests/support/Processes.h"
#include "tests/support/QueryOne.h"

namespace {

using Clock = std::chrono::steady_clock;

// Another process that holds "UserData.db" with SQLite's own interface, as
// an outside shell would, in one of the ways a shell holds it: a write
// transaction taken at once or by a first write, a read left open, or an
// exclusive transaction. `ROLLBACK` on LetGo.
class DatabaseHolder {
 public:
  DatabaseHolder(const std::string& path, const std::string& how)
      : m_process([path, how, db = static_cast<sqlite3*>(nullptr)](const std::string& request) mutable {
          bool done = false;
          if (request == "hold") {
            done = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                   sqlite3_exec(db, how.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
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

// The ways of holding the database: each keeps every write of this process
// out until it is let go; the last also every read.
const char* const kHoldings[] = {
    "BEGIN IMMEDIATE",
    "BEGIN; insert into PinYinUserPhraseV2(Word) values ('held')",
    "BEGIN; select count(*) from sqlite_master",
    "BEGIN EXCLUSIVE",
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
  outcome.atOnce = Clock::now() - start < CLexiconWrapper::kInteractiveWait / 2;
  outcome.errors = testing::internal::GetCapturedStderr();
  return outcome;
}

class HeldUserStoreBase : public facadetest::EngineTest {
 protected:
  // How the holder holds the database (one of kHoldings).
  virtual const char* How() const = 0;
  // The holder is forked before the engine starts, so that it shares no
  // SQLite state with it.
  void SetUp() override {
    holder_ = std::make_unique<DatabaseHolder>(DatabasePath(), How());
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    holder_.reset();
  }
  std::string DatabasePath() const { return UserFolder() + "MB/UserData.db"; }
  std::string Count(const std::string& sql) const { return tavrini::test::QueryOne(DatabasePath(), sql); }
  // Types the code on the letter keyboard and picks the word shown.
  static bool Pick(const std::string& code, const std::string& word) {
    CLexiconWrapper::setInputMethod(PY_26);
    return Contains(CLexiconWrapper::queryNormal(code), word) && CLexiconWrapper::selectCand(word, {}, code);
  }
  static bool PickSentence() { return Pick("nihaozhongguo", "你好中国"); }
  std::string SentenceUses() { return Count("select Freq from PinYinUserPhraseV2 where Word = '你好中国'"); }
  static size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

  std::unique_ptr<DatabaseHolder> holder_;
};

class HeldUserStoreTest : public HeldUserStoreBase, public testing::WithParamInterface<const char*> {
 protected:
  const char* How() const override { return GetParam(); }
};

// Held before any table is in it: only a transaction that writes nothing can.
class HeldFromTheStartTest : public HeldUserStoreBase {
 protected:
  const char* How() const override { return "BEGIN EXCLUSIVE"; }
};

INSTANTIATE_TEST_SUITE_P(EachWay, HeldUserStoreTest, testing::ValuesIn(kHoldings));

TEST_P(HeldUserStoreTest, PicksWaitOnceAndAreLearnedOnceTheDatabaseIsFree) {
  ASSERT_TRUE(PickSentence());  // the sentence's row, counted once
  ASSERT_TRUE(holder_->Hold());
  const Outcome letters = Timed([] {
    CLexiconWrapper::setInputMethod(PY_26);
    EXPECT_TRUE(Contains(CLexiconWrapper::queryNormal("nihao"), "你好"));
  });
  std::vector<Outcome> picks;
  for (int k = 0; k < 6; ++k) picks.push_back(Timed([] { EXPECT_TRUE(PickSentence()); }));
  const Outcome nineKeys = Timed([] {
    CLexiconWrapper::setInputMethod(PY_9G);
    EXPECT_TRUE(Contains(CLexiconWrapper::querySelect("", "64426"), "你好"));
  });
  const Outcome import = Timed([] {
    CLexiconWrapper::clearPhoneBook();
    EXPECT_FALSE(CLexiconWrapper::doImportPhoneBook({"中国人"}));
  });
  ASSERT_TRUE(holder_->LetGo());
  const Outcome counted = Timed([] { EXPECT_TRUE(PickSentence()); });

  // One wait in all: the first pick's (or the first keystroke's, where reads
  // wait too); nothing after it waits for the holder again.
  std::string said = letters.errors;
  for (const Outcome& pick : picks) said += pick.errors;
  for (size_t k = 1; k < picks.size(); ++k) EXPECT_TRUE(picks[k].atOnce) << k;
  for (const Outcome* outcome : {&nineKeys, &import, &counted}) EXPECT_TRUE(outcome->atOnce);
  EXPECT_TRUE(letters.inTime && picks[0].inTime);
  // Told once, naming the file, that picks are kept.
  EXPECT_EQ(Lines(said), 1u) << said;
  EXPECT_NE(said.find("cannot write " + DatabasePath()), std::string::npos) << said;
  EXPECT_NE(said.find("picks are kept"), std::string::npos) << said;
  EXPECT_EQ(nineKeys.errors + counted.errors, "");
  // Every pick counts, in one row: the first, the six kept and the last.
  EXPECT_EQ(Count("select count(*) from PinYinUserPhraseV2 where Word = '你好中国'"), "1");
  EXPECT_EQ(SentenceUses(), "8");
  EXPECT_EQ(Count("select count(*) from PhoneBookV1"), "0");

  // Held again after a pick that counted: the next one says so again.
  ASSERT_TRUE(holder_->Hold());
  EXPECT_EQ(Lines(Timed([] { EXPECT_TRUE(PickSentence()); }).errors), 1u);
  ASSERT_TRUE(holder_->LetGo());
}

TEST_P(HeldUserStoreTest, WhatAProcessKeptIsWrittenAtItsEndOnceTheDatabaseIsFree) {
  ASSERT_TRUE(PickSentence());
  ASSERT_TRUE(holder_->Hold());
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(PickSentence());
  // Let go while the engine is released: its last wait has it.
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(holder_->LetGo());
  });
  testing::internal::CaptureStderr();
  CLexiconWrapper::release();
  letGo.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(SentenceUses(), "4");

  // Held for good: the release says what is lost.
  CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
  ASSERT_TRUE(holder_->Hold());
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PickSentence());
  EXPECT_TRUE(PickSentence());
  CLexiconWrapper::release();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("2 picks kept for it are lost"), std::string::npos) << said;
  ASSERT_TRUE(holder_->LetGo());
  EXPECT_EQ(SentenceUses(), "4");
  CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
}

TEST_F(HeldFromTheStartTest, AWordLearnedWhileTheDatabaseIsHeldIsWrittenOnceItIsFree) {
  // An English word the user types for the first time, picked while the
  // database is held: it is kept, and written by the release once free.
  CLexiconWrapper::setInputMethod(EN_26);
  ASSERT_TRUE(Contains(CLexiconWrapper::queryNormal("tavrinix"), "tavrinix"));
  ASSERT_TRUE(holder_->Hold());
  testing::internal::CaptureStderr();
  EXPECT_TRUE(CLexiconWrapper::selectCand("tavrinix", {}, "tavrinix"));
  ASSERT_TRUE(holder_->LetGo());
  CLexiconWrapper::release();
  EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1u);
  EXPECT_EQ(Count("select count(*) from EnglishUserV1 where Word = 'tavrinix'"), "1");
  CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
}

TEST_F(HeldFromTheStartTest, APicksStatementsGoInTogetherSoNoOtherProcessTakesTheDatabaseBetweenThem) {
  // A word typed for the first time, which another process stores before
  // this one's pick: the pick adds no row and counts in that one, in two
  // statements.
  CLexiconWrapper::setInputMethod(EN_26);
  ASSERT_TRUE(Contains(CLexiconWrapper::queryNormal("tavrinix"), "tavrinix"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(DatabasePath().c_str(), &other), SQLITE_OK);
  EXPECT_EQ(
      sqlite3_exec(other, "insert into EnglishUserV1(Code, Word, Freq) values ('82874649', 'tavrinix', 0)",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(other);
  // Another process tries to take the database the moment the second
  // statement starts: between the two, were they apart.
  struct Seam {
    DatabaseHolder* holder;
    bool tried = false;
  } seam{holder_.get()};
  auto* connection = dynamic_cast<SQLiteConnection*>(GetStaticSQLiteConnection());
  ASSERT_NE(connection, nullptr);
  sqlite3_trace_v2(
      connection->GetSQLite3(), SQLITE_TRACE_STMT,
      [](unsigned, void* context, void*, void* text) {
        auto* seam = static_cast<Seam*>(context);
        if (!seam->tried &&
            std::string_view(static_cast<const char*>(text)).starts_with("update EnglishUserV1")) {
          seam->tried = true;
          seam->holder->Hold();
        }
        return 0;
      },
      &seam);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(CLexiconWrapper::selectCand("tavrinix", {}, "tavrinix"));
  const std::string said = testing::internal::GetCapturedStderr();
  sqlite3_trace_v2(connection->GetSQLite3(), 0, nullptr, nullptr);
  holder_->LetGo();
  EXPECT_TRUE(seam.tried);
  EXPECT_EQ(said, "");
  EXPECT_EQ(Count("select Freq from EnglishUserV1 where Word = 'tavrinix'"), "1");
  // Nothing was kept either: the next pick counts itself alone.
  ASSERT_TRUE(Contains(CLexiconWrapper::queryNormal("tavrinix"), "tavrinix"));
  EXPECT_TRUE(CLexiconWrapper::selectCand("tavrinix", {}, "tavrinix"));
  EXPECT_EQ(Count("select Freq from EnglishUserV1 where Word = 'tavrinix'"), "2");
}

TEST_F(HeldFromTheStartTest, AStartTypesOnTheDictionariesAndLearnsOnceTheDatabaseIsFree) {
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
  EXPECT_EQ(Lines(letters.errors), 1u);
  EXPECT_NE(letters.errors.find("picks are kept"), std::string::npos) << letters.errors;
  EXPECT_EQ(again.errors + nineKeys.errors + counted.errors, "");
  // The tables the start could not make were made by the first statement
  // that found the database free, and every pick counted in them.
  EXPECT_EQ(Count("select count(*) from sqlite_master where type = 'table'"), "7");
  EXPECT_EQ(Count("select count(*) from PinYinUserPhraseV2 where Word = '你好中国'"), "1");
  EXPECT_EQ(SentenceUses(), "3");
}

}  // namespace
