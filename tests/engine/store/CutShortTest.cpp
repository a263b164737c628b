// Writes of the user database cut short by a full disk at each write in turn:
// the upgrade of an old-format database at a start, and a contact import
// after a clear. What the user learned or cleared holds, and each line says
// what then becomes of the write.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "engine/store/PhoneBookManager.h"
#include "engine/store/PinYinUserPhraseManager.h"
#include "tests/engine/store/StoreTestSupport.h"

namespace tavrini::test {
namespace {

namespace fs = std::filesystem;

class UpgradeCutShortTest : public SharedFileTest {
 protected:
  // A database of the format before: only the old tables of both pads, each
  // of which holds one phrase the user taught.
  void MakeOldDatabase() {
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    Sql("create table PinYinUserPhraseV1(ID integer primary key, Code text, Word text, Freq integer, "
        "SMCode text, HSMCode text);"
        "insert into PinYinUserPhraseV1 values(1, 'zhong''guo', '中国', 7, 'zhg', 'zg');"
        "create table PinYin9GUserPhraseV1(ID integer primary key, Code text, PinYin text, Split text, "
        "Word text, Freq integer);"
        "insert into PinYin9GUserPhraseV1 values(1, '64', 'ni''hao', 'n''h', '你好', 3);");
  }
  static CPinYinUserPhraseManager* Letters() { return SolSingleton<CPinYinUserPhraseManager>::Singleton(); }
  static std::vector<std::string> Listed(const char* typed) {
    OwnedList found;
    Letters()->QueryData(typed, &found.list);
    std::vector<std::string> words;
    for (const CCandNode* node : found.list) words.push_back(node->m_sWord);
    return words;
  }
  static void Pick(const char* pinyin, const char* word) {
    CCandNode node;
    node.m_sCode = IndexOf(pinyin);
    node.m_sWord = word;
    Letters()->InsertData(&node);
  }
  void ExpectLinesSayWhatIsLeft(const std::vector<std::string>& lines, bool afterPick);
  // The initials of apostrophe-separated pinyin, as typed to list a phrase
  // ("l's" for "li'si").
  static std::string IndexInitials(const std::string& pinyin) {
    std::string typed;
    bool next = true;
    for (char c : pinyin) {
      if (next) typed += c;
      if (c == '\'') typed += c;
      next = c == '\'';
    }
    return typed;
  }
  // The tables and indexes the engine makes that are missing, and the old
  // tables that are still there.
  std::vector<std::string> Unfinished() {
    std::vector<std::string> missing;
    for (const UserTableSchema& table : SqliteDBManager::Schema()) {
      if (Scalar("select count(*) from sqlite_master where type = 'table' and name = '" + table.name + "'") !=
          "1")
        missing.push_back(table.name);
      const std::string indexes = Scalar(
          "select count(*) from sqlite_master where type = 'index' and sql is not null and tbl_name = '" +
          table.name + "'");
      if (indexes != std::to_string(table.statements.size() - 1)) missing.push_back(table.name + " index");
    }
    for (const char* old : {"PinYinUserPhraseV1", "PinYin9GUserPhraseV1"}) {
      if (Scalar(std::string("select count(*) from sqlite_master where name = '") + old + "'") != "0")
        missing.push_back(old + std::string(" still there"));
    }
    return missing;
  }
};

// The ends of the lines of a start whose making of the tables a full disk
// cut short, each saying what becomes of what is left: tables not made are
// made before the next write, which waits for them; what a table that is
// there left undone waits for the next start, and holds back no pick.
constexpr std::string_view kTablesAtTheNextWrite =
    "the tables are made where missing at the next write, and picks are kept until then";
constexpr std::string_view kIndexesAtTheNextStart =
    "what is missing of the tables is tried again at the next start";
std::string UpgradeAtTheNextStart(const std::string& oldTable) {
  return "the upgrade of " + oldTable +
         " is tried again at the next start, until then what it holds is not listed";
}

// Each line is one of a making cut short, and says only what is so: what is
// left undone after a start (`afterPick`: and a pick in its session, which
// makes what is missing first) is what the lines leave to later, and what a
// line leaves to the next start is not done before it.
void UpgradeCutShortTest::ExpectLinesSayWhatIsLeft(const std::vector<std::string>& lines, bool afterPick) {
  const std::string start = "tavrini: cannot write " + DbPath() + ": database or disk is full; ";
  std::set<std::string> said;
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.starts_with(start)) << line;
    if (line.starts_with(start)) said.insert(line.substr(start.size()));
  }
  const bool tables = !afterPick && said.count(std::string(kTablesAtTheNextWrite)) != 0;
  const bool indexes = said.count(std::string(kIndexesAtTheNextStart)) != 0;
  std::set<std::string> promised;
  for (const std::string& left : Unfinished()) {
    const bool index = left.ends_with(" index");
    const bool old = left.ends_with(" still there");
    const std::string oldTable = left.substr(0, left.find(' '));
    const bool toldLeft =
        tables || (index && indexes) || (old && said.count(UpgradeAtTheNextStart(oldTable)));
    EXPECT_TRUE(toldLeft) << left << " without a line that says so: " << testing::PrintToString(lines);
    if (index) promised.insert(std::string(kIndexesAtTheNextStart));
    if (old) promised.insert(UpgradeAtTheNextStart(oldTable));
  }
  // The tables may be made by a later write of the start itself.
  for (const std::string& fate : said) {
    if (fate != kTablesAtTheNextWrite) {
      EXPECT_TRUE(promised.count(fate)) << fate << ", though it is done";
    }
  }
}

TEST_F(UpgradeCutShortTest, ThePhrasesOfTheOldTableAreListedWhereverTheDiskFills) {
  int failAt = 1;
  for (;; ++failAt) {
    SCOPED_TRACE("the write that fails: " + std::to_string(failAt));
    bool failed = false;
    // What the line promises is done when it says: at the next write in the
    // session, or at the next start.
    for (const bool pickInSession : {false, true}) {
      SCOPED_TRACE(pickInSession ? "a pick in the session" : "no pick in the session");
      MakeOldDatabase();
      std::vector<std::string> lines;
      {
        DiskFullAtWrite disk(Folder(), failAt);
        testing::internal::CaptureStderr();
        StartEngine();
        lines = LinesOf(testing::internal::GetCapturedStderr());
        failed = disk.Failed();
      }
      if (!failed) {
        EXPECT_EQ(lines, std::vector<std::string>{});
        EXPECT_EQ(Unfinished(), std::vector<std::string>{});
        ReleaseEngine();
        break;
      }
      ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
      ExpectLinesSayWhatIsLeft(lines, false);
      if (pickInSession) {
        testing::internal::CaptureStderr();
        Pick("li'si", "李四");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(Listed("l's"), std::vector<std::string>{"李四"});
        ExpectLinesSayWhatIsLeft(lines, true);
      }
      ReleaseEngine();

      testing::internal::CaptureStderr();
      StartEngine();
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      EXPECT_EQ(Unfinished(), std::vector<std::string>{});
      EXPECT_EQ(Listed("z'g"), std::vector<std::string>{"中国"});
      EXPECT_EQ(Listed("n'h"), std::vector<std::string>{"你好"});
      EXPECT_EQ(Rows("select Word, Freq from PinYinUserPhraseV2 where Word != '李四' order by Freq desc"),
                (std::vector<std::vector<std::string>>{{"中国", "7"}, {"你好", "3"}}));
      ReleaseEngine();
    }
    if (!failed) break;
  }
  // The start writes every table, its indexes and the old rows.
  EXPECT_GT(failAt, 10);
}

// A start on a disk whose room comes and goes (some writes of the making go
// in, others fail: each journal removed frees some room, the next needs
// more) says each reason once, though writes went in between, and only
// what is so once the start is over; the first write once the disk has room
// makes what is missing, and what was learned is listed, at the latest at
// the next start.
TEST_F(UpgradeCutShortTest, AStartOnADiskWhoseRoomComesAndGoesSaysEachReasonOnce) {
  int cutShort = 0;
  for (const bool old : {false, true}) {
    for (int every = 2; every <= 6; ++every) {
      for (int failAt = 1; failAt <= every; ++failAt) {
        SCOPED_TRACE((old ? "an old database, " : "a first start, ") + std::string("writes fail from the ") +
                     std::to_string(failAt) + "th, every " + std::to_string(every));
        if (old) {
          MakeOldDatabase();
        } else {
          fs::remove_all(Folder());
          fs::create_directories(Folder());
        }
        std::vector<std::string> lines;
        {
          DiskFullAtWrite disk(Folder(), failAt, every);
          testing::internal::CaptureStderr();
          StartEngine();
          lines = LinesOf(testing::internal::GetCapturedStderr());
        }
        std::vector<std::string> once = lines;
        std::sort(once.begin(), once.end());
        once.erase(std::unique(once.begin(), once.end()), once.end());
        cutShort += !lines.empty();
        EXPECT_EQ(lines.size(), once.size()) << testing::PrintToString(lines);
        ExpectLinesSayWhatIsLeft(lines, false);
        testing::internal::CaptureStderr();
        Pick("li'si", "李四");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ExpectLinesSayWhatIsLeft(lines, true);
        EXPECT_EQ(Listed("l's"), std::vector<std::string>{"李四"});
        ReleaseEngine();
        testing::internal::CaptureStderr();
        StartEngine();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(Unfinished(), std::vector<std::string>{});
        if (old) {
          EXPECT_EQ(Listed("z'g"), std::vector<std::string>{"中国"});
          EXPECT_EQ(Listed("n'h"), std::vector<std::string>{"你好"});
        }
        ReleaseEngine();
      }
    }
  }
  EXPECT_GT(cutShort, 0);
}

// An upgrade that fails for a cause that lasts (a trigger of the user's that
// refuses a phrase) does not hold the picks back; each start tries it again.
TEST_F(UpgradeCutShortTest, AnUpgradeRefusedForGoodLeavesTheWritesGoing) {
  MakeOldDatabase();
  Sql("drop table PinYin9GUserPhraseV1;"
      "create table PinYinUserPhraseV2(ID Integer PRIMARY KEY, Code TEXT, SMCode TEXT, HSMCode TEXT, "
      "GCurCode TEXT, GCode TEXT, GSplitCode TEXT, GJPCode TEXT, Word TEXT, Freq Integer);"
      "create trigger NoZhongGuo before insert on PinYinUserPhraseV2 when new.Word = '中国' begin "
      "select raise(abort, 'not this one'); end;");
  testing::internal::CaptureStderr();
  StartEngine();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "tavrini: cannot write " + DbPath() + ": not this one; " +
                                                        UpgradeAtTheNextStart("PinYinUserPhraseV1") + "\n");
  testing::internal::CaptureStderr();
  Pick("li'si", "李四");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Listed("l's"), std::vector<std::string>{"李四"});
  ReleaseEngine();

  Sql("drop trigger NoZhongGuo");
  testing::internal::CaptureStderr();
  StartEngine();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Unfinished(), std::vector<std::string>{});
  EXPECT_EQ(Listed("z'g"), std::vector<std::string>{"中国"});
}

// A disk with room for a pick but not for the move of a large old table:
// every pick is written while the upgrade waits for the next start, and no
// pick reads the old table; once there is room the next start moves it.
TEST_F(UpgradeCutShortTest, AnUpgradeThatDoesNotFitHoldsBackNoPick) {
  // The tables as a start makes them, and an old table beside them too
  // large to move into the room that is left.
  StartEngine();
  ReleaseEngine();
  Sql("create table PinYinUserPhraseV1(ID integer primary key, Code text, Word text, Freq integer, "
      "SMCode text, HSMCode text);"
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
      "insert into PinYinUserPhraseV1(Code, Word, Freq, SMCode, HSMCode) "
      "select 'zhong''guo', '中国' || i, i, 'zhg', 'zg' from n;");
  const struct {
    const char* pinyin;
    const char* word;
  } picks[] = {{"zhang'san", "张三"},
               {"li'si", "李四"},
               {"wang'wu", "王五"},
               {"zhao'liu", "赵六"},
               {"sun'qi", "孙七"}};
  std::string errors;
  int oldTableRead = 0;
  {
    bool picking = false;
    // The file may grow by no page.
    WatchedDatabases noRoom("PRAGMA max_page_count = 1;", [&](std::string_view sql) {
      oldTableRead += picking && sql.find("PinYinUserPhraseV1") != std::string_view::npos;
    });
    testing::internal::CaptureStderr();
    StartEngine();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tavrini: cannot write " + DbPath() +
                                                          ": database or disk is full; " +
                                                          UpgradeAtTheNextStart("PinYinUserPhraseV1") + "\n");
    picking = true;
    testing::internal::CaptureStderr();
    for (const auto& pick : picks) Pick(pick.pinyin, pick.word);
    picking = false;
    for (const auto& pick : picks) {
      SCOPED_TRACE(pick.word);
      EXPECT_EQ(Listed(IndexInitials(pick.pinyin).c_str()), std::vector<std::string>{pick.word});
    }
    ReleaseEngine();
    errors = testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(errors, "");
  EXPECT_EQ(oldTableRead, 0);
  EXPECT_EQ(Scalar("select count(*) from PinYinUserPhraseV1"), "2000");

  testing::internal::CaptureStderr();
  StartEngine();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Unfinished(), std::vector<std::string>{});
  EXPECT_EQ(Scalar("select count(*) from PinYinUserPhraseV2"), "2005");
  EXPECT_EQ(Listed("z'g").front(), "中国2000");
  EXPECT_EQ(Listed("l's"), std::vector<std::string>{"李四"});
}

// Another process that starts on the same old file at the same time, acting
// the moment this one starts the statement that `when` picks out. It acts
// on the databases opened while it lives.
class AnotherProcessAtOnce {
 public:
  AnotherProcessAtOnce(std::function<bool(std::string_view)> when, std::function<void()> act)
      : m_watch("", [this, when = std::move(when), act = std::move(act)](std::string_view sql) {
          // Once: the other process's own statements come through here too.
          if (m_acted || !when(sql)) return;
          m_acted = true;
          act();
        }) {}
  bool Acted() const { return m_acted; }

 private:
  bool m_acted = false;
  WatchedDatabases m_watch;
};

// It moves the old rows itself when this one asks for the write lock to
// move them: this one finds them moved, and moves nothing again.
TEST_F(UpgradeCutShortTest, RowsThatAnotherProcessMovedFirstAreNotMovedAgain) {
  MakeOldDatabase();
  std::string errors;
  {
    AnotherProcessAtOnce other(
        [](std::string_view sql) { return sql == "BEGIN IMMEDIATE"; },
        [&] {
          Sql("begin immediate;"
              "insert into PinYinUserPhraseV2(Code,SMCode,HSMCode,GCurCode,GCode,"
              "GSplitCode,GJPCode,Word,Freq) "
              "select Code, SMCode, HSMCode, '94664486', '94664486', Code, '94', Word, "
              "Freq from PinYinUserPhraseV1;"
              "drop table PinYinUserPhraseV1; commit;");
        });
    testing::internal::CaptureStderr();
    StartEngine();
    errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(other.Acted());
  }
  EXPECT_EQ(errors, "");
  EXPECT_EQ(Unfinished(), std::vector<std::string>{});
  EXPECT_EQ(Rows("select Word from PinYinUserPhraseV2 order by ID"),
            (std::vector<std::vector<std::string>>{{"中国"}, {"你好"}}));
}

// While this one reads the old rows to move them, it holds the write lock:
// the other process, asking for it then, is refused it, and cannot move
// them, nor write anything that the move would undo.
TEST_F(UpgradeCutShortTest, TheOldRowsAreReadUnderTheWriteLock) {
  MakeOldDatabase();
  int refused = 0;
  int granted = 0;
  {
    AnotherProcessAtOnce other([](std::string_view sql) { return sql.starts_with("select * from PinYin"); },
                               [&] {
                                 sqlite3* db = nullptr;
                                 ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
                                 const int begin =
                                     sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
                                 refused += begin == SQLITE_BUSY;
                                 granted += begin == SQLITE_OK;
                                 sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
                                 sqlite3_close(db);
                               });
    StartEngine();
    EXPECT_TRUE(other.Acted());
  }
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(granted, 0);
  EXPECT_EQ(Unfinished(), std::vector<std::string>{});
}

class ImportCutShortTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    phoneBook_.Init();
  }
  std::vector<std::string> Found(const char* reading) {
    OwnedList list;
    phoneBook_.Query9GData(reading, &list.list);
    std::vector<std::string> words;
    for (const CCandNode* node : list.list) words.push_back(node->m_sWord);
    return words;
  }
  bool Import(const std::vector<std::string>& names) {
    bool anyNew = false;
    return phoneBook_.ImportNames(names, anyNew);
  }
  CPhoneBookManager phoneBook_;
};

// The host clears the contacts and imports the new list; the import fails.
// The names cleared stay cleared: to the lookups at once, and in the file
// with the next import that goes in.
TEST_F(ImportCutShortTest, NamesClearedStayClearedWhateverWriteOfTheImportFails) {
  int failAt = 1;
  for (;; ++failAt) {
    SCOPED_TRACE("the write that fails: " + std::to_string(failAt));
    Sql("delete from PhoneBookV1");
    ASSERT_TRUE(Import({"张三", "李四"}));
    phoneBook_.DeleteAll();
    bool imported = false;
    bool failed = false;
    std::string errors;
    {
      DiskFullAtWrite disk(Folder(), failAt);
      OpenDatabase();
      testing::internal::CaptureStderr();
      imported = Import({"中国"});
      errors = testing::internal::GetCapturedStderr();
      failed = disk.Failed();
    }
    if (!failed) {
      EXPECT_TRUE(imported);
      EXPECT_EQ(Rows("select Word from PhoneBookV1"), (std::vector<std::vector<std::string>>{{"中国"}}));
      break;
    }
    EXPECT_FALSE(imported);
    EXPECT_EQ(errors,
              "tavrini: cannot write " + DbPath() + ": database or disk is full; it is not written\n");
    EXPECT_EQ(Found("zhang'san"), std::vector<std::string>{});
    EXPECT_EQ(Found("zhong'guo"), std::vector<std::string>{});

    EXPECT_TRUE(Import({"你好"}));
    EXPECT_EQ(Rows("select Word from PhoneBookV1"), (std::vector<std::vector<std::string>>{{"你好"}}));
    EXPECT_EQ(Found("zhang'san"), std::vector<std::string>{});
    EXPECT_EQ(Found("ni'hao"), std::vector<std::string>{"你好"});
  }
  // The delete, the insert and the commit write.
  EXPECT_GT(failAt, 2);
}

// A clear that no import followed is applied at the end; a delete that
// fails leaves it pending for the next try.
TEST_F(ImportCutShortTest, AClearWhoseDeleteFailsIsAppliedLater) {
  int failAt = 1;
  for (;; ++failAt) {
    SCOPED_TRACE("the write that fails: " + std::to_string(failAt));
    Sql("delete from PhoneBookV1");
    ASSERT_TRUE(Import({"张三"}));
    phoneBook_.DeleteAll();
    bool applied = false;
    bool failed = false;
    std::string errors;
    {
      DiskFullAtWrite disk(Folder(), failAt);
      OpenDatabase();
      testing::internal::CaptureStderr();
      applied = phoneBook_.ApplyPendingClear();
      errors = testing::internal::GetCapturedStderr();
      failed = disk.Failed();
    }
    EXPECT_EQ(applied, !failed);
    // Its caller hears that it failed; the line says that this try is not
    // written, not that anything is kept.
    EXPECT_EQ(errors,
              failed ? "tavrini: cannot write " + DbPath() + ": database or disk is full; it is not written\n"
                     : "");
    EXPECT_EQ(Found("zhang'san"), std::vector<std::string>{});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(phoneBook_.ApplyPendingClear());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Scalar("select count(*) from PhoneBookV1"), "0");
    if (!failed) break;
  }
  EXPECT_GT(failAt, 1);
}

}  // namespace
}  // namespace tavrini::test
