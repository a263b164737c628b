// Start-up of the model: installing "assets.zip" on first start, starting
// without dictionaries when the archive is missing or damaged, finishing an
// interrupted installation, keeping what the user taught the engine, and the
// character set the engine starts with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "keyboard/model/Settings.h"
#include "platform/foundation/Folders.h"
#include "tests/keyboard/model/ModelFixture.h"
#include "tests/support/Processes.h"

namespace {

using namespace modeltest;
using tavrini::keyboard::Settings;
using tavrini::platform::UserDefaults;

bool HasTemporaryFolder(const fs::path& documents) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(documents, ec)) {
    if (entry.path().filename().string().starts_with(".extract-")) return true;
  }
  return false;
}

// Puts in place of `archive` a newer one of the dictionaries in `source`,
// which also ships a blank user database.
void ShipNewerArchive(const fs::path& source, const fs::path& archive) {
  std::vector<platformtest::ZipEntry> entries = {{"assets/user/MB/UserData.db", ""}};
  for (const fs::directory_entry& file : fs::directory_iterator(source)) {
    entries.push_back(
        {"assets/dict/" + file.path().filename().string(), tavrini::test::ReadFile(file.path())});
  }
  fs::remove(archive);
  platformtest::MakeZip(archive, platformtest::WithList(entries));
}

// The number of rows of the tables whose name starts with `prefix` in a user
// database, read with a connection of the test's own; -1 when it cannot be read.
int DatabaseRows(const fs::path& database, const std::string& prefix = "") {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return -1;
  }
  std::vector<std::string> tables;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table'", -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    if (name.starts_with(prefix)) tables.push_back(std::move(name));
  }
  sqlite3_finalize(statement);
  int rows = tables.empty() ? -1 : 0;
  for (const std::string& table : tables) {
    if (sqlite3_prepare_v2(db, ("select count(*) from " + table).c_str(), -1, &statement, nullptr) !=
        SQLITE_OK) {
      continue;
    }
    if (sqlite3_step(statement) == SQLITE_ROW) rows += sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return rows;
}

TEST_F(ModelTest, FirstStartInstallsTheArchiveAndStartsTheEngineOnIt) {
  ASSERT_FALSE(fs::exists(Documents()));
  Model();
  EXPECT_TRUE(fs::exists(DictFolder() / "py.s.dat"));
  EXPECT_TRUE(fs::exists(UserDatabase()));
  EXPECT_FALSE(HasTemporaryFolder(Documents()));
  EXPECT_EQ(TypeLetters("nihao").front(), "你好");
  // The same model on every use.
  EXPECT_EQ(&Model(), &IMEModel::sharedInstance());
}

TEST_F(ModelTest, StartsWithoutDictionariesWhenTheArchiveCannotBeInstalled) {
  const struct {
    const char* what;
    const char* archive;  // bytes of "assets.zip"; null for no archive
    bool emptyDictFolder;
  } cases[] = {
      {"missing archive", nullptr, false},
      {"damaged archive", "PK\x03\x04 damaged", false},
      {"dictionary folder present but empty, no archive", nullptr, true},
  };
  for (const auto& c : cases) {
    fs::remove_all(Documents());
    fs::remove(Bundle() / "assets.zip");
    if (c.archive != nullptr) tavrini::test::WriteFile(Bundle() / "assets.zip", c.archive);
    // As a start that made it would have left the user folder beside it.
    if (c.emptyDictFolder) fs::create_directories(DictFolder());
    if (c.emptyDictFolder) fs::create_directories(UserDatabase().parent_path());
    testing::internal::CaptureStderr();
    Model();
    const std::string errors = testing::internal::GetCapturedStderr();
    // One line names the archive; the dictionaries it lacks are not told again.
    EXPECT_TRUE(errors.starts_with("tavrini: ")) << c.what << ": " << errors;
    EXPECT_LT(errors.find((Bundle() / "assets.zip").string()), errors.find('\n')) << c.what << ": " << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.what << ": " << errors;
    EXPECT_FALSE(Contains(TypeLetters("nihao"), "你好")) << c.what;
    EXPECT_FALSE(Contains(TypeDigits("64426").getT9Words(), "你好")) << c.what;
    EXPECT_FALSE(HasTemporaryFolder(Documents())) << c.what;
    Restart(false);
  }
}

TEST_F(ModelTest, InterruptedInstallationIsFinishedAtTheNextStart) {
  // What a start that stopped half way leaves: its temporary folder and the
  // user folder moved already, but no dictionary folder.
  fs::create_directories(Documents() / ".extract-Ab12Cd" / "assets" / "dict");
  tavrini::test::WriteFile(Documents() / ".extract-Ab12Cd" / "assets" / "dict" / "py.s.dat", "half");
  fs::create_directories(Documents() / "assets" / "user" / "MB");
  Model();
  EXPECT_EQ(TypeLetters("nihao").front(), "你好");
  EXPECT_FALSE(HasTemporaryFolder(Documents()));
}

TEST_F(ModelTest, LearnedRowsSurviveAStartOverAnExistingUserFolder) {
  // 好人 is no phrase of the dictionary: picking it syllable by syllable
  // teaches the engine a user phrase, kept in the user database.
  IMEModel& model = Model();
  TypeLetters("haoren");
  model.abcSP = "好";
  ASSERT_FALSE(model.getSpWord().committed);
  model.getABCWords();
  model.abcSP = "人";
  ASSERT_TRUE(model.getSpWord().committed);
  Restart(false);
  const int learned = DatabaseRows(UserDatabase());
  ASSERT_GT(learned, 0);

  // A newer archive, which also ships a blank user database: the dictionary
  // folder goes, the user folder stays, and the next start installs the
  // archive around it.
  ShipNewerArchive(dir_.path() / "source", Bundle() / "assets.zip");
  fs::remove_all(DictFolder());
  EXPECT_EQ(TypeLetters("haoren").front(), "好人");
  EXPECT_TRUE(fs::exists(DictFolder() / "py.s.dat"));
  EXPECT_GE(DatabaseRows(UserDatabase()), learned);
}

TEST_F(ModelTest, SomethingInThePlaceOfTheUserFolderIsSetAsideAndLearningGoesOn) {
  for (const char* level : {"assets/user", "assets/user/MB"}) {
    Restart(false);
    fs::remove_all(Documents());
    Model();
    Restart(false);
    const fs::path placed = Documents() / level;
    fs::remove_all(placed);
    tavrini::test::WriteFile(placed, "the user's bytes");
    const std::string errors = StartCapturingErrors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << level << ": " << errors;
    EXPECT_NE(errors.find(placed.string() + " was not a folder: moved aside to "), std::string::npos)
        << errors;
    int aside = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(placed.parent_path())) {
      if (entry.path().filename().string().starts_with(placed.filename().string() + ".damaged-")) {
        EXPECT_EQ(tavrini::test::ReadFile(entry.path()), "the user's bytes");
        ++aside;
      }
    }
    EXPECT_EQ(aside, 1) << level;
    // Learning goes on in the user folder.
    TypeLetters("haoren");
    Model().abcSP = "好";
    ASSERT_FALSE(Model().getSpWord().committed);
    Model().getABCWords();
    Model().abcSP = "人";
    ASSERT_TRUE(Model().getSpWord().committed);
    EXPECT_GT(DatabaseRows(UserDatabase()), 0) << level;
    Restart(false);
    EXPECT_EQ(StartCapturingErrors(), "") << level;
  }
}

// The English words of facadetest::NewWord that the user database holds.
int NewWordsStored(const fs::path& database) {
  return DatabaseRows(database, "EnglishUser");
}

// The user folder gone while no keyboard runs (deleted to forget what was
// learned, or moved away by a backup or sync tool), whole or its "MB" alone:
// a start, plain or one that installs a newer archive (which also ships an
// "MB"), makes a new one and learns into it, with one line saying so and how
// to put back a folder set aside; done that way, the old folder comes back
// with what it held.
TEST_F(ModelTest, AStartMakesAUserFolderThatWentMissingAfreshAndLearnsIntoIt) {
  const fs::path firstArchive = dir_.path() / "first.zip";
  fs::copy_file(Bundle() / "assets.zip", firstArchive);
  for (const char* level : {"assets/user/MB", "assets/user"}) {
    for (const bool newer : {false, true}) {
      SCOPED_TRACE(std::string(level) + (newer ? ", a newer archive" : ", a plain start"));
      Restart(false);
      fs::remove_all(Documents());
      fs::remove_all(dir_.path() / "aside");
      fs::copy_file(firstArchive, Bundle() / "assets.zip", fs::copy_options::overwrite_existing);
      Model();
      EXPECT_TRUE(facadetest::PickNewWord(0));
      Restart(false);
      ASSERT_EQ(NewWordsStored(UserDatabase()), 1);
      const fs::path placed = Documents() / level;
      const fs::path aside = dir_.path() / "aside" / "old";
      fs::create_directories(aside.parent_path());
      fs::rename(placed, aside);
      if (newer) ShipNewerArchive(dir_.path() / "source", Bundle() / "assets.zip");
      const std::string installed = tavrini::test::ReadFile(DictFolder() / ".installed");

      const std::string started = StartCapturingErrors();
      EXPECT_EQ(started, "tavrini: " + placed.string() +
                             " was missing, though an earlier start made it: a new user folder was made "
                             "there, and what was learned before is not in it (to put back a folder set "
                             "aside, stop the keyboard, move the new one away and put the old one in its "
                             "place)\n");
      // The newer dictionaries are installed all the same.
      EXPECT_EQ(tavrini::test::ReadFile(DictFolder() / ".installed") != installed, newer);
      EXPECT_EQ(TypeLetters("nihao").front(), "你好");
      testing::internal::CaptureStderr();
      for (int n = 1; n <= 3; ++n) EXPECT_TRUE(facadetest::PickNewWord(n)) << n;
      Restart(false);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      EXPECT_EQ(NewWordsStored(UserDatabase()), 3);

      // Put back as the line says, the old folder has what it held.
      fs::rename(placed, dir_.path() / "aside" / "new");
      fs::rename(aside, placed);
      EXPECT_EQ(StartCapturingErrors(), "");
      EXPECT_TRUE(facadetest::PickNewWord(4));
      Restart(false);
      EXPECT_EQ(NewWordsStored(UserDatabase()), 2);
    }
  }
}

// Where no installation finished, nothing could have been learned that the
// new user folder lacks: a start makes it without a word, whatever of the
// home stands.
TEST_F(ModelTest, AStartMakesAUserFolderSilentlyWhereNothingWasInstalled) {
  const struct {
    const char* what;
    const char* standing;  // a folder that stands in the home before the start
  } cases[] = {
      {"first start", nullptr},
      {"an empty home", "."},
      {"the folder above it alone", "assets/user"},
      {"an unrelated assets folder", "assets/photos"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Restart(false);
    fs::remove_all(Documents());
    if (c.standing != nullptr) fs::create_directories(Documents() / c.standing);
    EXPECT_EQ(StartCapturingErrors(), "");
    EXPECT_TRUE(fs::is_directory(UserDatabase().parent_path()));
    EXPECT_TRUE(facadetest::PickNewWord(0));
    EXPECT_EQ(NewWordsStored(UserDatabase()), 1);
  }
}

// A user folder that a start cannot make (the home read-only, or full,
// for now) is said in one line with the system's reason; the picks are kept
// and the folder is made at the first pick that can, which writes them.
// Skipped where the tests may not mount.
TEST_F(ModelTest, AUserFolderThatCannotBeMadeAtTheStartIsMadeOnceItCan) {
  const fs::path user = Documents() / "assets" / "user";
  Model();
  Restart(false);
  if (!tavrini::test::MayMountOverItself(user.string())) GTEST_SKIP() << "this process may not mount";
  fs::remove_all(user / "MB");
  const std::vector<std::string> errors = tavrini::test::RunProcesses(
      1,
      [&](int) {
        ASSERT_TRUE(tavrini::test::MountOverItself(user.string())) << std::strerror(errno);
        ASSERT_TRUE(tavrini::test::RemountReadOnly(user.string(), true)) << std::strerror(errno);
        IMEModel& model = Model();
        for (int n = 0; n < 3; ++n) EXPECT_TRUE(facadetest::PickNewWord(n)) << n;
        ASSERT_TRUE(tavrini::test::RemountReadOnly(user.string(), false)) << std::strerror(errno);
        // A pick on the keyboard makes the folder, and what was kept goes in.
        TypeLetters("nihao");
        model.abcSP = "你好";
        EXPECT_TRUE(model.getSpWord().committed);
        EXPECT_EQ(NewWordsStored(UserDatabase()), 3);
        EXPECT_TRUE(facadetest::PickNewWord(3));
        Restart(false);
      },
      dir_.path() / "scratch");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("tavrini: cannot make the user folder " + (user / "MB").string() + ": " +
                                    std::strerror(EROFS) +
                                    "; picks are kept and written once it can be made\n"))
      << errors[0];
  // The start's line alone says why: the database that cannot be opened
  // there is not said again.
  EXPECT_EQ(errors[0].find("cannot open"), std::string::npos) << errors[0];
  EXPECT_EQ(errors[0].find("lost"), std::string::npos) << errors[0];
  EXPECT_EQ(NewWordsStored(UserDatabase()), 4);
}

TEST_F(ModelTest, AFirstStartOnAFullDiskSaysSoInOneLine) {
  const struct {
    const char* what;
    size_t free;  // bytes left on the disk of 512 KB
  } cases[] = {
      {"full", 2 * 1024},
      // A few pages fit, the dictionaries do not, nor the user database's
      // first page.
      {"nearly full", 20 * 1024},
  };
  for (const auto& c : cases) {
    Restart(false);
    platformtest::SmallDisk disk(Documents());
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system is not allowed here";
    tavrini::test::WriteFile(Documents() / "filler", std::string(512 * 1024 - c.free, 'f'));
    const std::string errors = StartCapturingErrors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.what << ": " << errors;
    EXPECT_NE(errors.find("No space left on device"), std::string::npos) << c.what << ": " << errors;
    EXPECT_FALSE(HasTemporaryFolder(Documents())) << c.what;
    // Space again: the next start installs.
    Restart(false);
    fs::remove(Documents() / "filler");
    EXPECT_EQ(StartCapturingErrors(), "") << c.what;
    EXPECT_EQ(TypeLetters("nihao").front(), "你好") << c.what;
    Restart(false);
  }
}

// Sets the modes of every file (`files`) and folder (`folders`) under `root`.
void SetModes(const fs::path& root, fs::perms files, fs::perms folders) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_symlink()) fs::permissions(entry.path(), entry.is_directory() ? folders : files);
  }
  fs::permissions(root, folders);
}

TEST_F(ModelTest, AHomeThatMayNotBeWrittenStillTypesAndSaysPicksAreNotLearned) {
  Model();
  Restart(false);
  const fs::path errorsFile = dir_.path() / "errors";
  tavrini::test::WriteFile(errorsFile, "");
  fs::permissions(errorsFile, fs::perms::all);
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  SetModes(Documents(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
           fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
               fs::perms::others_read | fs::perms::others_exec);

  const pid_t child = tavrini::test::ForkChild([&] {
    // The superuser may write whatever the modes say: the home is read by
    // someone who may not write it.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
    const int errors = open(errorsFile.c_str(), O_WRONLY | O_APPEND);
    if (errors < 0 || dup2(errors, STDERR_FILENO) < 0) return 11;
    IMEModel::Startup startup = IMEModel::standardStartup();
    startup.storedCharacterSet = false;
    IMEModel model(startup);
    IMEModel::silenceEngineDiagnostics();
    model.setInputMethod(Method::PY_26);
    model.abcCode = "nihao";
    const Words words = model.getABCWords();
    if (words.empty() || words.front() != "你好") return 12;
    model.abcSP = "你好";
    if (!model.getSpWord().committed) return 13;  // a pick reads and raises nothing
    model.abcCode = "ni";
    if (model.getABCWords().empty()) return 14;
    model.release();
    return 0;
  });
  ASSERT_GE(child, 0);
  int status = 0;
  waitpid(child, &status, 0);
  SetModes(Documents(), fs::perms::owner_read | fs::perms::owner_write, fs::perms::owner_all);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string errors = tavrini::test::ReadFile(errorsFile);
  const std::string said =
      DictFolder().string() +
      "/ cannot be written (Permission denied): picks are not learned into the dictionaries\n";
  EXPECT_NE(errors.find(said), std::string::npos) << errors;
  EXPECT_EQ(errors.find(said), errors.rfind(said)) << errors;
}

TEST_F(ModelTest, EngineStartsWithTheStoredCharacterSet) {
  const struct {
    long stored;  // 0: nothing stored
    const char* first;
    long storedAfter;
  } cases[] = {
      {0, "中国", 1},
      {2, "中國", 2},
      {3, "中国", 3},  // not a character set: the engine takes simplified, the setting stays
  };
  for (const auto& c : cases) {
    UserDefaults::resetStandard();
    fs::remove(tavrini::platform::UserDefaultsFile());
    if (c.stored != 0) Settings::sharedInstance().storeCharacterSet(c.stored);
    UserDefaults::resetStandard();
    EXPECT_EQ(TypeLetters("zhongguo").front(), c.first) << c.stored;
    UserDefaults::resetStandard();
    EXPECT_EQ(Settings::sharedInstance().currentCharacterSet(), c.storedAfter) << c.stored;
    Restart(false);
  }
}

// Runs `sql` on a user database with a connection of the test's own.
void ExecuteSql(const fs::path& database, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The controller remembers the number of contacts only after an import that
// worked, so the model must say when the engine could not store the names.
TEST_F(ModelTest, ContactImportSaysWhetherTheNamesWereStored) {
  IMEModel& model = Model();
  EXPECT_TRUE(model.addressToLexicon({"中国人", "行人"}));
  ExecuteSql(UserDatabase(),
             "create trigger NoMa before insert on PhoneBookV1 when new.Word = '马时' "
             "begin select raise(abort, 'refused'); end;");
  EXPECT_FALSE(model.addressToLexicon({"国人", "马时"}));
  EXPECT_EQ(DatabaseRows(UserDatabase(), "PhoneBook"), 2) << "the names before stay";
  ExecuteSql(UserDatabase(), "drop trigger NoMa;");
  EXPECT_TRUE(model.addressToLexicon({"国人", "马时"}));
  EXPECT_EQ(DatabaseRows(UserDatabase(), "PhoneBook"), 2);
  EXPECT_TRUE(model.addressToLexicon({}));
  EXPECT_EQ(DatabaseRows(UserDatabase(), "PhoneBook"), 0);
}

TEST_F(ModelTest, ContactNamesReplaceThePhoneBook) {
  IMEModel& model = Model();
  model.addressToLexicon({"中国人", "行人"});
  EXPECT_EQ(DatabaseRows(UserDatabase(), "PhoneBook"), 2);
  model.addressToLexicon({"马时"});
  EXPECT_EQ(DatabaseRows(UserDatabase(), "PhoneBook"), 1);
  model.addressToLexicon({});
  EXPECT_EQ(DatabaseRows(UserDatabase(), "PhoneBook"), 0);
}

}  // namespace
