// Several processes learning in one "UserData.db" at once, as the keyboard
// window and consoles on one home do.
#include "engine/store/EnglishUserPhraseManager.h"
#include "engine/store/LatelyUserPhraseManager.h"
#include "engine/store/PhoneBookManager.h"
#include "engine/store/PinYin9GUserPhraseManager.h"
#include "engine/store/PinYinUserPhraseManager.h"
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
       CCandNode* node = Find(shown.list, "你好");
       return node != nullptr && Get<CPinYinUserPhraseManager>()->SelectData(node) == 1;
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
       CCandNode* node = Find(exact.list, "你们");
       return node != nullptr && Get<CWuBiUserPhraseManager>()->SelectData(node) == 1;
     },
     1},
    // Short phrases come with the database (the test adds the row); the engine never adds one.
    {"Wubi short phrase", "你好呀", nullptr,
     [] {
       OwnedList shown;
       Get<CDuanYuUserPhraseManager>()->QueryData("nhy", &shown.list);
       CCandNode* node = Find(shown.list, "你好呀");
       return node != nullptr && Get<CDuanYuUserPhraseManager>()->SelectData(node) == 1;
     },
     3},
    {"English word", "hello", [] { Get<CEnglishUserPhraseManager>()->InsertData("hello"); },
     [] {
       OwnedList shown;
       Get<CEnglishUserPhraseManager>()->QueryData("hel", &shown.list, false);
       CCandNode* node = Find(shown.list, "hello");
       return node != nullptr && Get<CEnglishUserPhraseManager>()->SelectData(node) == 1;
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
       CCandNode* node = Find(first.list, "张三");
       return node != nullptr && Get<CPhoneBookManager>()->SelectData(node) == 1;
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

}  // namespace
}  // namespace tavrini::test
