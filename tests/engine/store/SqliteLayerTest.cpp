// The database layer: settings after open, the reader and scalar rules,
// bound values, and what happens when the file cannot be used.
#include <sys/stat.h>

#include <filesystem>
#include <new>

#include "engine/store/SQLite.h"
#include "os/WriteOutcomes.h"
#include "tests/engine/store/StoreTestSupport.h"

namespace tavrini::test {
namespace {

class SqliteLayerTest : public StoreTest {
 protected:
  ISqlCommand* Command() { return SolSingleton<SqliteDBManager>::Singleton()->GetSqliteCommand(); }
  ISqlDataReader* Reader() { return SolSingleton<SqliteDBManager>::Singleton()->GetSqliteDataReader(); }
};

TEST_F(SqliteLayerTest, NewFileGetsTheEngineSettings) {
  ASSERT_EQ(Command()->ExecuteScalar("PRAGMA page_size;", 0), 32768);
  EXPECT_EQ(Command()->ExecuteScalar("PRAGMA cache_size;", 0), 8000);
  EXPECT_EQ(Command()->ExecuteScalar("PRAGMA synchronous;", -1), 0);
  EXPECT_EQ(Command()->ExecuteScalar("PRAGMA temp_store;", -1), 2);
  EXPECT_EQ(Command()->ExecuteScalar("PRAGMA auto_vacuum;", -1), 0);
  ASSERT_EQ(Command()->ExecuteNonQuery("create table T(a)"), 1);
  EXPECT_EQ(Scalar("PRAGMA page_size;"), "32768");
}

TEST_F(SqliteLayerTest, ExistingFileKeepsItsPageSize) {
  CloseDatabase();
  std::filesystem::remove(DbPath());
  Sql("PRAGMA page_size = 4096; create table T(a);");
  OpenDatabase();
  EXPECT_EQ(Command()->ExecuteScalar("PRAGMA page_size;", 0), 4096);
  EXPECT_EQ(Command()->ExecuteScalar("PRAGMA cache_size;", 0), 8000);
}

TEST_F(SqliteLayerTest, ReaderWalksRowsAndGivesDefaultsForNull) {
  Sql("create table T(ID integer, Name text, Value real); insert into T values(1, 'a', 1.5);"
      "insert into T values(NULL, NULL, NULL);");
  ISqlDataReader* reader = Reader();
  ASSERT_EQ(Command()->ExecuteReader(reader, "select ID, Name, Value from T order by rowid"), 1);
  ASSERT_FALSE(reader->Read());
  EXPECT_EQ(reader->GetFieldCount(), 3);
  EXPECT_EQ(reader->GetIntField(0, 7), 1);
  EXPECT_EQ(reader->GetStringField(1, ""), "a");
  EXPECT_DOUBLE_EQ(reader->GetDoubleField("Value", 0.0), 1.5);
  EXPECT_EQ(reader->GetFieldIndex("ID"), 0);
  EXPECT_EQ(reader->GetFieldIndex("id"), -1);  // names are compared exactly
  EXPECT_EQ(reader->GetIntField("id", 9), 9);
  EXPECT_EQ(reader->MoveNext(), 1);
  ASSERT_FALSE(reader->Read());
  EXPECT_EQ(reader->GetIntField(0, 7), 7);
  EXPECT_EQ(reader->GetFieldValue(1), nullptr);
  EXPECT_EQ(reader->GetStringField(1, "dflt"), "dflt");
  EXPECT_FLOAT_EQ(reader->GetFloatField(2, 2.5f), 2.5f);
  EXPECT_TRUE(reader->IsFieldNull(0));
  EXPECT_TRUE(reader->IsFieldNull(3));  // outside the row
  EXPECT_EQ(reader->GetIntField(-1, 4), 4);
  EXPECT_EQ(reader->MoveNext(), 1);
  EXPECT_TRUE(reader->Read());
  EXPECT_EQ(reader->GetIntField(0, 5), 5);  // no current row
  reader->Close();
  EXPECT_TRUE(reader->Read());
  EXPECT_EQ(reader->MoveNext(), 0);
  reader->Close();  // closing twice changes nothing
  EXPECT_EQ(reader->GetFieldCount(), 0);
}

TEST_F(SqliteLayerTest, EmptyResultAndFailedStatements) {
  Sql("create table T(a text);");
  ISqlDataReader* reader = Reader();
  EXPECT_EQ(Command()->ExecuteReader(reader, "select * from T"), 1);
  EXPECT_TRUE(reader->Read());
  reader->Close();
  EXPECT_EQ(Command()->ExecuteReader(reader, "select * from Missing"), 0);
  EXPECT_EQ(Command()->ExecuteReader("select * from Missing"), nullptr);
  EXPECT_EQ(Command()->ExecuteNonQuery("insert into Missing values(1)"), 0);
  EXPECT_EQ(Command()->ExecuteScalar("select * from T", 42), 42);

  // Counting a table that does not exist reads as 0.
  ASSERT_EQ(
      Command()->ExecuteReader(reader, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?;",
                               SqlParams{"Missing"}),
      1);
  EXPECT_EQ(reader->GetIntField(0, 0), 0);
  reader->Close();
}

TEST_F(SqliteLayerTest, ScalarConvertsTextLikeAtoi) {
  struct Case {
    const char* value;
    int32_t expected;
  } cases[] = {{"'12abc'", 12}, {"'abc'", 0}, {"NULL", -3}, {"' 7'", 7}, {"99999999999", 2147483647}};
  for (const Case& c : cases) {
    EXPECT_EQ(Command()->ExecuteScalar((std::string("select ") + c.value).c_str(), -3), c.expected)
        << c.value;
  }
}

TEST_F(SqliteLayerTest, OwnReaderBelongsToTheCaller) {
  Sql("create table T(a); insert into T values(1); insert into T values(2);");
  ISqlDataReader* reader = Command()->ExecuteReader("select a from T order by a");
  ASSERT_NE(reader, nullptr);
  int sum = 0;
  while (!reader->Read()) {
    sum += reader->GetIntField(0, 0);
    reader->MoveNext();
  }
  EXPECT_EQ(sum, 3);
  reader->DeleteThis();
}

TEST_F(SqliteLayerTest, BoundValuesAreStoredAsThemselves) {
  Sql("create table T(ID integer primary key, Word text); insert into T values(1, 'keep');");
  const char* values[] = {"O'Brien", "x'); drop table T; --", "%_\\", ""};
  for (const char* value : values) {
    ASSERT_EQ(Command()->ExecuteNonQuery("insert into T(Word) values(?)", SqlParams{value}), 1) << value;
    EXPECT_EQ(Command()->ExecuteScalar("select count(*) from T where Word = ?", SqlParams{value}, -1), 1)
        << value;
  }
  EXPECT_EQ(Scalar("select count(*) from T"), "5");
  EXPECT_EQ(Scalar("select Word from T where ID = 1"), "keep");
  // A wrong number of values is refused rather than run with NULLs.
  EXPECT_EQ(Command()->ExecuteNonQuery("insert into T(Word) values(?)", SqlParams{"a", "b"}), 0);
  EXPECT_EQ(Command()->ExecuteNonQuery("insert into T(Word) values(?)", SqlParams{}), 0);
}

// Statements are kept prepared for reuse: a reused one must carry none of
// its last values, and one still being read must not be handed out again.
TEST_F(SqliteLayerTest, ReusedStatementsStartClean) {
  Sql("create table T(a integer, b text); insert into T values(1, 'x'); insert into T values(2, 'y');");
  const char* select = "select b from T where a = ?";
  EXPECT_EQ(Command()->ExecuteScalar("select count(*) from T where a = ?", SqlParams{1}, -1), 1);
  EXPECT_EQ(Command()->ExecuteScalar("select count(*) from T where a = ?", SqlParams{2}, -1), 1);
  // A reader still open on the statement, and the same text run meanwhile.
  ISqlDataReader* outer = Command()->ExecuteReader(select, SqlParams{1});
  ASSERT_NE(outer, nullptr);
  ISqlDataReader* inner = Command()->ExecuteReader(select, SqlParams{2});
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(outer->GetStringField(0, ""), "x");
  EXPECT_EQ(inner->GetStringField(0, ""), "y");
  inner->DeleteThis();
  // Closing the database while a reader holds a statement, then reading on.
  CloseDatabase();
  EXPECT_EQ(outer->GetStringField(0, ""), "x");
  outer->DeleteThis();
  OpenDatabase();
  ISqlDataReader* again = Command()->ExecuteReader(select, SqlParams{2});
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetStringField(0, ""), "y");
  again->DeleteThis();
  // A statement that failed to bind goes back clean too.
  EXPECT_EQ(Command()->ExecuteScalar(select, SqlParams{1, 2}, -1), -1);
  EXPECT_EQ(Command()->ExecuteScalar("select count(*) from T where a = ?", SqlParams{}, -1), -1);
  EXPECT_EQ(Command()->ExecuteScalar("select count(*) from T where a = ?", SqlParams{2}, -1), 1);
}

TEST_F(SqliteLayerTest, TransactionsCommitAndRollBack) {
  Sql("create table T(a);");
  ASSERT_EQ(Command()->ExecuteBegin(), 1);
  Command()->ExecuteNonQuery("insert into T values(1)");
  ASSERT_EQ(Command()->ExecuteRollback(), 1);
  EXPECT_EQ(Scalar("select count(*) from T"), "0");
  ASSERT_EQ(Command()->ExecuteBegin(), 1);
  Command()->ExecuteNonQuery("insert into T values(1)");
  ASSERT_EQ(Command()->ExecuteEnd(), 1);
  EXPECT_EQ(Scalar("select count(*) from T"), "1");
  EXPECT_EQ(Command()->ExecuteEnd(), 0);  // no transaction open
}

TEST_F(SqliteLayerTest, LongFolderIsNotCutOff) {
  std::string folder = dir_.path().string() + "/" + std::string(100, 'd') + "/" + std::string(100, 'e') +
                       "/" + std::string(100, 'f') + "/";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(SolSingleton<SqliteDBManager>::Singleton()->Init(folder.c_str()), 1);
  ASSERT_EQ(Command()->ExecuteNonQuery("create table T(a)"), 1);
  EXPECT_TRUE(std::filesystem::exists(folder + "UserData.db"));
}

TEST_F(SqliteLayerTest, FolderWithoutSlashPutsTheFileBesideIt) {
  std::string folder = dir_.path().string() + "/MB";
  ASSERT_EQ(SolSingleton<SqliteDBManager>::Singleton()->Init(folder.c_str()), 1);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "MBUserData.db"));
}

TEST_F(SqliteLayerTest, UnusableFilesLeaveEveryStatementFailing) {
  auto expectNoDatabase = [&](const std::string& folder, const char* what) {
    SqliteDBManager* db = SolSingleton<SqliteDBManager>::Singleton();
    EXPECT_EQ(db->Init(folder.c_str()), 0) << what;
    ISqlCommand* command = db->GetSqliteCommand();
    ISqlDataReader* reader = db->GetSqliteDataReader();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->ExecuteNonQuery("create table T(a)"), 0) << what;
    EXPECT_EQ(command->ExecuteReader(reader, "select * from sqlite_master"), 0) << what;
    EXPECT_TRUE(reader->Read()) << what;
    EXPECT_EQ(command->ExecuteScalar("select count(*) from sqlite_master", 5), 5) << what;
  };
  expectNoDatabase(dir_.path().string() + "/missing/", "missing folder");
  // A file that is not a database is moved aside (SharedAndDamagedFileTest).
}

TEST_F(SqliteLayerTest, ReadOnlyFileIsReadButNotWritten) {
  if (geteuid() == 0) GTEST_SKIP() << "file modes do not bind root";
  Sql("create table T(a); insert into T values(1);");
  CloseDatabase();
  chmod(DbPath().c_str(), 0444);
  OpenDatabase();
  ISqlCommand* command = SolSingleton<SqliteDBManager>::Singleton()->GetSqliteCommand();
  EXPECT_EQ(command->ExecuteScalar("select count(*) from T", -1), 1);
  EXPECT_EQ(command->ExecuteNonQuery("insert into T values(2)"), 0);
  chmod(DbPath().c_str(), 0644);
}

TEST_F(SqliteLayerTest, AWriteThatTheTablesRefuseWithoutAFailedWriteOfTheirOwnHasAFateAndALine) {
  // The tables' making fails on a read (the count after a CREATE that went
  // in, say), which notes nothing of its own: the write it refuses is kept
  // and said all the same, not taken for one with nothing to write.
  auto* connection = dynamic_cast<SQLiteConnection*>(GetStaticSQLiteConnection());
  ASSERT_NE(connection, nullptr);
  connection->SetOnFreshDatabase([&] {
    return Command()->ExecuteScalar("select count(*) from Missing", -1) > 0
               ? WriteProblem{}
               : WriteProblem{WriteFate::Failed, "its tables cannot be made"};
  });
  connection->Guard().NoteTablesMissing();
  const tavrini::os::WriteOutcomes outcomes;
  EXPECT_EQ(Command()->ExecuteNonQuery("create table T(a)"), 0);
  EXPECT_TRUE(outcomes.Failed());
  EXPECT_FALSE(outcomes.Written());
  EXPECT_EQ(outcomes.Line(),
            "cannot write " + DbPath() + ": its tables cannot be made (no such table: Missing)");
  connection->SetOnFreshDatabase(nullptr);
}

TEST_F(SqliteLayerTest, TablesWhoseMakingRunsOutOfMemoryAreMadeBeforeTheNextWrite) {
  // Memory that runs out while the tables are made unwinds to the engine's
  // entry point, which answers with a line. The guard must not be left
  // giving way, which would run the next write unguarded on tables never
  // made: the write after it makes them and goes in.
  struct Case {
    const char* what;
    bool opened;  // the database is opened by the write (its folder was missing)
  };
  for (const Case& c :
       {Case{"tables missing at a write", false}, Case{"a database opened at a write", true}}) {
    SCOPED_TRACE(c.what);
    SqliteDBManager* db = SolSingleton<SqliteDBManager>::Singleton();
    const std::string folder = dir_.path().string() + "/" + (c.opened ? "later" : "now") + "/";
    if (!c.opened) std::filesystem::create_directories(folder);
    db->Init(folder.c_str());
    std::filesystem::create_directories(folder);
    auto* connection = dynamic_cast<SQLiteConnection*>(GetStaticSQLiteConnection());
    ASSERT_NE(connection, nullptr);
    bool shortOfMemory = true;
    connection->SetOnFreshDatabase([&] {
      if (shortOfMemory) throw std::bad_alloc();
      return Command()->ExecuteNonQuery("create table if not exists T(a)") == 1
                 ? WriteProblem{}
                 : WriteProblem{WriteFate::Told, ""};
    });
    connection->Guard().NoteTablesMissing();
    EXPECT_THROW(Command()->ExecuteNonQuery("insert into T values(1)"), std::bad_alloc);
    shortOfMemory = false;
    EXPECT_EQ(Command()->ExecuteNonQuery("insert into T values(2)"), 1);
    EXPECT_EQ(Command()->ExecuteScalar("select sum(a) from T", -1), 2);
    connection->SetOnFreshDatabase(nullptr);
  }
}

TEST_F(SqliteLayerTest, ReleaseAndReopenHandOutFreshObjects) {
  SqliteDBManager* db = SolSingleton<SqliteDBManager>::Singleton();
  ISqlCommand* command = db->GetSqliteCommand();
  // A statement left on the shared reader does not survive a re-open.
  Sql("create table T(a); insert into T values(1);");
  ASSERT_EQ(command->ExecuteReader(db->GetSqliteDataReader(), "select a from T"), 1);
  ASSERT_EQ(db->Init(Folder().c_str()), 1);
  EXPECT_TRUE(db->GetSqliteDataReader()->Read());
  EXPECT_EQ(db->GetSqliteCommand(), command);  // the tables' pointers stay valid
  EXPECT_EQ(command->ExecuteScalar("select count(*) from T", -1), 1);

  CloseDatabase();
  OpenDatabase();
  db = SolSingleton<SqliteDBManager>::Singleton();
  ASSERT_NE(db->GetSqliteCommand(), nullptr);
  EXPECT_EQ(db->GetSqliteCommand()->ExecuteScalar("select count(*) from T", -1), 1);
}

}  // namespace
}  // namespace tavrini::test
