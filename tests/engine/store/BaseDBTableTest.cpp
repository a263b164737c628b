// The user-table base: creation and upgrade at start-up, and the conversions
// of index codes into stored codes and query patterns.
#include "engine/store/BaseDBTable.h"
#include "os/WriteOutcomes.h"
#include "tests/engine/store/StoreTestSupport.h"

namespace tavrini::test {
namespace {

// Records what Init asks of a table. DoCreateTable counts its calls and makes a two-column table
// under the name it was given; ConvertTable stores each version it is passed and reports success.
class RecordingTable : public CBaseDBTable {
 public:
  int DoCreateTable() override {
    ++creates;
    return m_pCommand->ExecuteNonQuery(
        ("create table " + m_strTableName + "(ID integer primary key, Code text)").c_str());
  }
  int ConvertTable(int32_t version) override {
    versions.push_back(version);
    return 1;
  }
  int DoUpdate(CCandNode*) override { return 0; }
  // Uses the shared connection's command and reader. exists is passed by reference and comes back
  // true when the table was already there.
  void Open(const char* name, bool& exists) {
    SqliteDBManager* db = SolSingleton<SqliteDBManager>::Singleton();
    Init("Base", db->GetSqliteCommand(), db->GetSqliteDataReader(), exists, name);
  }
  int creates = 0;
  std::vector<int32_t> versions;
};

using BaseDBTableTest = StoreTest;

TEST_F(BaseDBTableTest, InitCreatesOnceAndConvertsOnlyANewerVersion) {
  RecordingTable first;
  bool exists = false;
  first.Open("SomeTableV2", exists);
  EXPECT_FALSE(exists);
  EXPECT_EQ(first.creates, 1);
  EXPECT_EQ(first.versions, std::vector<int32_t>{2});
  EXPECT_EQ(first.CountTableNum("SomeTableV2"), 1);

  RecordingTable second;
  exists = false;
  second.Open("SomeTableV2", exists);
  EXPECT_TRUE(exists);
  EXPECT_EQ(second.creates, 0);
  EXPECT_TRUE(second.versions.empty());

  RecordingTable versionOne;
  exists = false;
  versionOne.Open("OtherV1", exists);
  EXPECT_EQ(versionOne.creates, 1);
  EXPECT_TRUE(versionOne.versions.empty());

  // Init takes a caller's exists of true as it stands, so nothing is made and the count for the
  // name stays 0.
  RecordingTable trusted;
  exists = true;
  trusted.Open("NeverMadeV2", exists);
  EXPECT_TRUE(exists);
  EXPECT_EQ(trusted.creates, 0);
  EXPECT_EQ(trusted.CountTableNum("NeverMadeV2"), 0);
}

TEST_F(BaseDBTableTest, CountAndDeleteAllTakeTheNameAsAValue) {
  RecordingTable table;
  bool exists = false;
  table.Open("SomeTableV1", exists);
  Sql("insert into SomeTableV1(Code) values('a'); insert into SomeTableV1(Code) values('b');");
  // The quotes in the name are matched as part of a value, so the or-clause matches no table and
  // the count is 0.
  EXPECT_EQ(table.CountTableNum("x' or '1'='1"), 0);
  EXPECT_EQ(table.DoDeleteAll(), 1);
  EXPECT_EQ(Scalar("select count(*) from SomeTableV1"), "0");
}

TEST_F(BaseDBTableTest, WithoutDatabaseInitCreatesNothingAndFailsQuietly) {
  CloseDatabase();
  // Init on a folder that does not exist returns 0. The table calls below then make and delete
  // nothing and return 0.
  ASSERT_EQ(SolSingleton<SqliteDBManager>::Singleton()->Init((dir_.path().string() + "/none/").c_str()), 0);
  RecordingTable table;
  bool exists = false;
  table.Open("SomeTableV2", exists);
  EXPECT_FALSE(exists);
  EXPECT_EQ(table.CountTableNum("SomeTableV2"), 0);
  EXPECT_EQ(table.DoDeleteAll(), 0);
}

// Tables for a making that fails in two ways at once: one whose making
// writes and fails (a table no write needs), and one that a write needs,
// which is never there though its making writes nothing that fails.
class FailingWriteTable : public CBaseDBTable {
 public:
  // Inserting into a table that does not exist makes this making fail through a write.
  int DoCreateTable() override { return m_pCommand->ExecuteNonQuery("insert into Nowhere values(1)"); }
  int DoUpdate(CCandNode*) override { return 0; }
};

class NeverThereTable : public CBaseDBTable {
 public:
  // Reports success without making anything, so this table is never there.
  int DoCreateTable() override { return 1; }
  int DoUpdate(CCandNode*) override { return 0; }
};

// The write that the missing table refuses carries a fate and a line of its
// own, whatever the other table's failed write noted in its own making: one
// with none would be taken for a pick with nothing to write, and dropped.
TEST_F(BaseDBTableTest, AWriteRefusedForATableNotThereHasAFateThoughAnotherTableFailedAWrite) {
  SqliteDBManager* db = SolSingleton<SqliteDBManager>::Singleton();
  FailingWriteTable failing;
  NeverThereTable missing;
  bool exists = false;
  // The output of both makings is captured and dropped, so only the later write's output is
  // checked.
  testing::internal::CaptureStderr();
  failing.Init("Probe", db->GetSqliteCommand(), db->GetSqliteDataReader(), exists, "ProbeV1");
  exists = false;
  missing.Init("EnglishUser", db->GetSqliteCommand(), db->GetSqliteDataReader(), exists, "EnglishUserV1");
  testing::internal::GetCapturedStderr();

  testing::internal::CaptureStderr();
  // Made before the write, so the expectations read the fate of that one write.
  const tavrini::os::WriteOutcomes outcomes;
  EXPECT_EQ(db->GetSqliteCommand()->ExecuteNonQuery("create table T(a)"), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(outcomes.Failed());
  EXPECT_FALSE(outcomes.Lost());
  EXPECT_EQ(outcomes.Line(), "cannot write " + DbPath() + ": its tables cannot be made");
}

// Each int becomes one char, so index codes can be spelled byte by byte; for example, {35, 100} is
// two bytes.
std::string Bytes(std::initializer_list<int> values) {
  std::string result;
  for (int v : values) result += static_cast<char>(v);
  return result;
}

// CovertPinYin turns each two-byte pair into a syllable and joins them with apostrophes. In these
// cases the folded initials change just where a zh or sh initial occurs: zh'g folds to zg and sh
// to s. A whole syllable like an is its own initials.
TEST(CovertPinYinTest, BuildsStoredCodes) {
  struct Case {
    std::string index;
    const char* code;
    const char* initials;
    const char* folded;  // "-" when the folded initials must stay untouched
  } cases[] = {
      {Bytes({35, 122, 16, 135}), "zhong'guo", "zhg", "zg"},
      {Bytes({3, 103}), "an", "an", "-"},
      {Bytes({6, 111}), "bia", "b", "-"},
      {Bytes({29, 109}), "shei", "sh", "s"},
      {Bytes({35, 100}), "zh", "zh", "z"},
      {Bytes({22, 110, 17, 105}), "ni'hao", "nh", "-"},
      {"", "", "", "-"},
      // Bytes that name no entry add nothing instead of reading outside the tables.
      {Bytes({99, 140, 0, 255}), "'", "", "-"},
  };
  RecordingTable table;
  for (const Case& c : cases) {
    // code and initials start as old to show that they are overwritten; folded starts as - so each
    // case can tell it was left alone.
    std::string initials = "old", code = "old", folded = "-";
    table.CovertPinYin(c.index, initials, code, folded);
    EXPECT_EQ(code, c.code) << c.code;
    EXPECT_EQ(initials, c.initials) << c.code;
    EXPECT_EQ(folded, c.folded) << c.code;
  }
}

// MakeQueryCondition puts % after a bare initial or a partial syllable such as bia, which
// CovertPinYin writes without one. Full syllables like yu and zhong stay exact. In these cases it
// returns true where a z or s initial appears, not for zh or sh.
TEST(MakeQueryConditionTest, BuildsPatternsAndTellsWhenToFold) {
  FakePinYinServices services;
  SetPinYinServices(&services);
  struct Case {
    std::string index;
    const char* pattern;
    const char* initials;
    bool fold;
  } cases[] = {
      {Bytes({35, 100, 16, 100}), "zh%'g%", "zhg", false},
      {Bytes({34, 100}), "z%", "z", true},
      {Bytes({34, 100, 16, 100}), "z%'g%", "zg", true},
      {Bytes({28, 100}), "s%", "s", true},
      {Bytes({29, 100}), "sh%", "sh", false},
      {Bytes({6, 111}), "bia%", "b", false},
      {Bytes({33, 124}), "yu", "y", false},
      {Bytes({35, 122, 16, 135}), "zhong'guo", "zhg", false},
      {Bytes({3, 103}), "an", "an", false},
  };
  RecordingTable table;
  for (const Case& c : cases) {
    std::string pattern, initials;
    EXPECT_EQ(table.MakeQueryCondition(pattern, initials, c.index), c.fold) << c.pattern;
    EXPECT_EQ(pattern, c.pattern);
    EXPECT_EQ(initials, c.initials);
  }
  // Reset so that no later test reaches the fake, which is gone when this test returns.
  SetPinYinServices(nullptr);
}

// Only the single letters a, e and o count; a longer syllable and the empty string do not.
TEST(IsHaveSpecialSMTest, OnlyOneLetterWholeSyllables) {
  RecordingTable table;
  EXPECT_TRUE(table.IsHaveSpecialSM("a"));
  EXPECT_TRUE(table.IsHaveSpecialSM("e"));
  EXPECT_TRUE(table.IsHaveSpecialSM("o"));
  EXPECT_FALSE(table.IsHaveSpecialSM("ai"));
  EXPECT_FALSE(table.IsHaveSpecialSM(""));
}

TEST(EscapeLikePatternTest, EscapesOnlyWildcardsAndTheEscape) {
  // A backslash is doubled, % and _ get a backslash before them, and the quote is left as it is.
  // FillTableName puts the name at each %s.
  EXPECT_EQ(EscapeLikePattern("a%b_c\\d'e"), "a\\%b\\_c\\\\d'e");
  EXPECT_EQ(FillTableName("create index %s_Index_Code on %s(Code)", "T"),
            "create index T_Index_Code on T(Code)");
}

}  // namespace
}  // namespace tavrini::test
