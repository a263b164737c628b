// Several processes learning in one "UserData.db" at once, as the keyboard
// window and consoles on one home do.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "engine/store/EnglishUserPhraseManager.h"
#include "engine/store/LatelyUserPhraseManager.h"
#include "engine/store/PhoneBookManager.h"
#include "engine/store/PinYin9GUserPhraseManager.h"
#include "engine/store/PinYinUserPhraseManager.h"
#include "engine/store/SQLite.h"
#include "engine/store/WuBiUserPhraseManager.h"
#include "tests/engine/store/StoreTestSupport.h"
#include "tests/support/Processes.h"

namespace tavrini::test {
namespace {

template <typename Manager>
Manager* Get() {
  return SolSingleton<Manager>::Singleton();
}

// The first candidate of `list` for `word`, or null.
CCandNode* Find(const CandList& list, const std::string& word) {
  for (CCandNode* node : list) {
    if (node->m_sWord == word) return node;
  }
  return nullptr;
}

// Chooses `word` from a list that `Manager` filled.
template <typename Manager>
bool Choose(const CandList& shown, const std::string& word) {
  CCandNode* node = Find(shown, word);
  return node != nullptr && Get<Manager>()->SelectData(node) == 1;
}

// One kind of pick that raises a count: the list is queried as it would be
// shown, and the shown candidate chosen.
struct CountedPick {
  const char* name;
  const char* word;
  // Adds the row through the engine, where it does.
  void (*add)();
  // Queries and chooses; false when the candidate was not listed.
  bool (*pick)();
  // The count before any pick, as the row is first shown.
  int shownBefore;
};

const CountedPick kCountedPicks[] = {
    {"letter-keyboard phrase", "你好",
     [] {
       CCandNode node;
       node.m_sCode = IndexOf("ni'hao");
       node.m_sWord = "你好";
       Get<CPinYinUserPhraseManager>()->InsertData(&node);
     },
     [] {
       OwnedList shown;
       Get<CPinYinUserPhraseManager>()->QueryData("ni'hao", &shown.list);
       return Choose<CPinYinUserPhraseManager>(shown.list, "你好");
     },
     1},
    {"nine-key phrase", "拟好",
     [] {
       CCandNode node;
       node.m_sCode = IndexOf("ni'hao");
       node.m_sWord = "拟好";
       Get<CPinYin9GUserPhraseManager>()->InsertData(&node, "ni'hao");
     },
     [] {
       OwnedList shown;
       Get<CPinYin9GUserPhraseManager>()->QueryData("64426", &shown.list);
       CCandNode* node = Find(shown.list, "拟好");
       return node != nullptr && Get<CPinYin9GUserPhraseManager>()->SelectData(node, "ni'hao") == 1;
     },
     1},
    {"Wubi phrase", "你们",
     [] {
       CCandNode node;
       node.m_sCode = "wqwu";
       node.m_sWord = "你们";
       Get<CWuBiUserPhraseManager>()->InsertData(&node);
     },
     [] {
       OwnedList exact, prefix;
       Get<CWuBiUserPhraseManager>()->QueryData("wqwu", &exact.list, &prefix.list);
       return Choose<CWuBiUserPhraseManager>(exact.list, "你们");
     },
     1},
    // Short phrases come with the database (the test adds the row); the engine never adds one.
    {"Wubi short phrase", "你好呀", nullptr,
     [] {
       OwnedList shown;
       Get<CDuanYuUserPhraseManager>()->QueryData("nhy", &shown.list);
       return Choose<CDuanYuUserPhraseManager>(shown.list, "你好呀");
     },
     3},
    {"English word", "hello", [] { Get<CEnglishUserPhraseManager>()->InsertData("hello"); },
     [] {
       OwnedList shown;
       Get<CEnglishUserPhraseManager>()->QueryData("hel", &shown.list, false);
       return Choose<CEnglishUserPhraseManager>(shown.list, "hello");
     },
     0},
    {"recent word", "你好啊", nullptr,
     [] {
       CCandNode node;
       node.m_sCode = "nihaoa";
       node.m_sWord = "你好啊";
       node.m_nChildType = MB_PY_PHRASE;
       return Get<CLatelyUserPhraseManager>()->SelectData(&node) == 1;
     },
     0},
    {"contact name", "张三",
     [] {
       std::vector<std::string> names{"张三"};
       Get<CPhoneBookManager>()->DoInsertData(&names);
     },
     [] {
       OwnedList first, second;
       Get<CPhoneBookManager>()->QueryData("zhang'san", &first.list, &second.list);
       return Choose<CPhoneBookManager>(first.list, "张三");
     },
     1},
};

class ManyProcessesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    CloseDatabase();
  }
  void TearDown() override {
    ReleaseStoreManagers();
    StoreTest::TearDown();
  }
  std::string FreqOf(const std::string& word) {
    std::string freq;
    for (const char* table : {"PinYinUserPhraseV2", "WuBiUserPhraseV1", "DuanYuUserPhraseV1", "EnglishUserV1",
                              "LatelyUserPhraseV1", "PhoneBookV1"}) {
      for (const auto& row : Rows(std::string("select Freq from ") + table + " where Word = '" + word + "'"))
        freq += row[0];
    }
    return freq;
  }
};

TEST_F(ManyProcessesTest, CountsRaisedByManyProcessesAddUp) {
  constexpr int kProcesses = 4;
  constexpr int kPicks = 60;
  StartStoreManagers(Folder());
  Sql("insert into DuanYuUserPhraseV1 values(NULL, 'nhy', '你好呀', 3)");
  for (const CountedPick& counted : kCountedPicks) {
    if (counted.add != nullptr) counted.add();
  }
  ReleaseStoreManagers();

  const std::vector<std::string> errors = RunProcesses(
      kProcesses,
      [&](int) {
        StartStoreManagers(Folder());
        for (int i = 0; i < kPicks; ++i) {
          for (const CountedPick& counted : kCountedPicks) EXPECT_TRUE(counted.pick()) << counted.name;
        }
        ReleaseStoreManagers();
      },
      dir_.path() / "processes");
  for (const std::string& error : errors) EXPECT_EQ(error, "");
  for (const CountedPick& counted : kCountedPicks) {
    EXPECT_EQ(FreqOf(counted.word), std::to_string(counted.shownBefore + kProcesses * kPicks))
        << counted.name;
  }
}

// Processes that learn one new sentence at once, on both pads, each then
// choosing it again from its list a few times: one row counts every pick.
TEST_F(ManyProcessesTest, ANewSentenceLearnedByManyProcessesAtOnceIsOneRow) {
  constexpr int kProcesses = 8;
  constexpr int kPicks = 5;
  for (int trial = 0; trial < 3; ++trial) {
    SCOPED_TRACE(trial);
    StartStoreManagers(Folder());
    Sql("delete from PinYinUserPhraseV2");
    ReleaseStoreManagers();
    const std::vector<std::string> errors = RunProcesses(
        kProcesses,
        [&](int index) {
          StartStoreManagers(Folder());
          CCandNode sentence;
          sentence.m_sCode = IndexOf("zhong'guo");
          sentence.m_sWord = "中国";
          sentence.m_nType = MB_PY_SENTENCE;
          const bool nineKey = index % 2 == 1;
          if (nineKey) {
            Get<CPinYin9GUserPhraseManager>()->InsertData(&sentence, "zhong'guo");
          } else {
            Get<CPinYinUserPhraseManager>()->InsertData(&sentence);
          }
          for (int i = 0; i < kPicks; ++i) {
            OwnedList shown;
            if (nineKey) {
              Get<CPinYin9GUserPhraseManager>()->QueryData("94664486", &shown.list);
              CCandNode* node = Find(shown.list, "中国");
              EXPECT_TRUE(node != nullptr &&
                          Get<CPinYin9GUserPhraseManager>()->SelectData(node, "zhong'guo"));
            } else {
              Get<CPinYinUserPhraseManager>()->QueryData("z'g", &shown.list);
              EXPECT_TRUE(Choose<CPinYinUserPhraseManager>(shown.list, "中国"));
            }
          }
          ReleaseStoreManagers();
        },
        dir_.path() / "processes");
    for (const std::string& error : errors) EXPECT_EQ(error, "");
    EXPECT_EQ(Rows("select Freq from PinYinUserPhraseV2 where Word = '中国'"),
              (std::vector<std::vector<std::string>>{{std::to_string(kProcesses * (1 + kPicks))}}));
  }
}

namespace fs = std::filesystem;

ino_t InodeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Fills the root page of `table` in the live database at `path` with random
// bytes, as a failing medium or another program might; false when the page
// cannot be found.
bool DamageRootPage(const std::string& path, const char* table, unsigned seed) {
  sqlite3* db = nullptr;
  int64_t root = 0, pageSize = 0;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("select rootpage, (select page_size from pragma_page_size) ") +
                            "from sqlite_master where name = '" + table + "'";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      root = sqlite3_column_int64(statement, 0);
      pageSize = sqlite3_column_int64(statement, 1);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  if (root < 1 || pageSize < 512) return false;
  std::mt19937 random(seed);
  std::string bytes(static_cast<size_t>(pageSize), '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  const int descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  const bool written = descriptor >= 0 && pwrite(descriptor, bytes.data(), bytes.size(),
                                                 (root - 1) * pageSize) == static_cast<ssize_t>(bytes.size());
  if (descriptor >= 0) close(descriptor);
  return written;
}

// A lower-case word of its own for pick `n` of process `index`.
std::string WordOf(int index, int n) {
  std::string word(1, static_cast<char>('a' + index));
  for (int i = 0; i < 4; ++i, n /= 26) word += static_cast<char>('a' + n % 26);
  return word;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(ManyProcessesTest, DamageMetByManyProcessesIsSetAsideOnceAndNoPickIsLost) {
  constexpr int kProcesses = 6;
  constexpr int kDamages = 5;
  StartStoreManagers(Folder());
  ReleaseStoreManagers();
  const fs::path stop = dir_.path() / "stop";
  const fs::path scratch = dir_.path() / "processes";
  int damaged = 0;

  const std::vector<std::string> errors = RunProcesses(
      kProcesses,
      [&](int index) {
        StartStoreManagers(Folder());
        int picks = 0;
        // Each pick looks the typed code up among the user phrases, as every
        // key does, and then learns a word of its own.
        for (; !fs::exists(stop) && picks < 100000; ++picks) {
          OwnedList shown;
          Get<CPinYinUserPhraseManager>()->QueryData("ni'hao", &shown.list);
          Get<CEnglishUserPhraseManager>()->InsertData(WordOf(index, picks));
        }
        ReleaseStoreManagers();
        WriteFile(scratch / ("picks-" + std::to_string(index)), std::to_string(picks));
      },
      scratch,
      [&] {
        for (; damaged < kDamages; ++damaged) {
          // The processes pick for a while in each database before it is damaged.
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          const ino_t before = InodeOf(DbPath());
          if (!DamageRootPage(DbPath(), "PinYinUserPhraseV2", damaged)) break;
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
          while (InodeOf(DbPath()) == before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
          if (InodeOf(DbPath()) == before) break;
        }
        WriteFile(stop, "");
      });
  ASSERT_EQ(damaged, kDamages) << "a damaged database was not replaced";

  // One line for each damage, from the process that set it aside; the others
  // follow without a word (none finds the file locked and says so).
  int setAside = 0;
  for (const std::string& error : errors) {
    for (const std::string& line : LinesOf(error)) {
      EXPECT_TRUE(line.starts_with("tavrini: " + DbPath() + " is damaged (")) << line;
      EXPECT_NE(line.find(": moved aside to "), std::string::npos) << line;
      setAside += line.find(": moved aside to ") != std::string::npos ? 1 : 0;
    }
  }
  EXPECT_EQ(setAside, kDamages);
  int asideFiles = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder())) {
    const std::string name = entry.path().filename().string();
    asideFiles += name.starts_with("UserData.db.damaged-") && !name.ends_with("-journal") ? 1 : 0;
  }
  EXPECT_EQ(asideFiles, kDamages);

  // Every pick that no line reported failed is in the live database.
  int picks = 0;
  for (int index = 0; index < kProcesses; ++index) {
    picks += std::stoi(ReadFile(scratch / ("picks-" + std::to_string(index))));
  }
  EXPECT_EQ(Scalar("select count(distinct Word) || '/' || count(*) from EnglishUserV1"),
            std::to_string(picks) + "/" + std::to_string(picks));
}

TEST_F(ManyProcessesTest, ProcessesStartingTogetherOnAFreshHomeSayNothing) {
  constexpr int kProcesses = 8;
  for (int trial = 0; trial < 5; ++trial) {
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    const std::vector<std::string> errors = RunProcesses(
        kProcesses,
        [&](int) {
          StartStoreManagers(Folder());
          ReleaseStoreManagers();
        },
        dir_.path() / "processes");
    for (const std::string& error : errors) EXPECT_EQ(error, "");
    EXPECT_EQ(Scalar("select count(*) from sqlite_master where type = 'table'"), "7");
  }
}

// The race of processes starting together, made certain: a table or index
// that another process made between the look and the making is no failure.
TEST_F(ManyProcessesTest, MakingATableThatStandsAlreadySaysNothing) {
  StartStoreManagers(Folder());
  testing::internal::CaptureStderr();
  for (const UserTableSchema& table : SqliteDBManager::Schema()) {
    for (const std::string& statement : table.statements)
      EXPECT_EQ(GetStaticSQLiteCommand()->ExecuteNonQuery(statement.c_str()), 1) << statement;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace tavrini::test
