// The store across an engine release: every manager is released in the
// facade's order and started again on the same folder.
#include "engine/store/EnglishUserPhraseManager.h"
#include "engine/store/LatelyUserPhraseManager.h"
#include "engine/store/PhoneBookManager.h"
#include "engine/store/PinYin9GUserPhraseManager.h"
#include "engine/store/PinYinUserPhraseManager.h"
#include "engine/store/WuBiCustomPhraseManager.h"
#include "engine/store/WuBiUserPhraseManager.h"
#include "tests/engine/store/StoreTestSupport.h"

namespace tavrini::test {
namespace {

// Fixture whose TearDown releases the managers again, so they are released even when an assertion
// ends a test early; both tests here also release before TearDown.
class LifecycleTest : public StoreTest {
 protected:
  void StartEngine(const std::string& folder) { StartStoreManagers(folder); }
  void ReleaseEngine() { ReleaseStoreManagers(); }
  void TearDown() override {
    ReleaseEngine();
    StoreTest::TearDown();
  }
};

TEST_F(LifecycleTest, LearnedRowsSurviveAReleaseAndRestart) {
  // The fixture's own database is closed before the engine starts on the same folder.
  CloseDatabase();
  StartEngine(Folder());
  SolSingleton<CEnglishUserPhraseManager>::Singleton()->InsertData("hello");
  std::vector<std::string> names{"张三"};
  SolSingleton<CPhoneBookManager>::Singleton()->DoInsertData(&names);
  ReleaseEngine();

  // A fresh start on the same folder, so the word and the name below can only come from the file.
  StartEngine(Folder());
  OwnedList words;
  SolSingleton<CEnglishUserPhraseManager>::Singleton()->QueryData("he", &words.list, false);
  ASSERT_EQ(words.list.size(), 1u);
  // Raises the stored Freq of "hello" from 0 to 1, which is read back after the release.
  SolSingleton<CEnglishUserPhraseManager>::Singleton()->SelectData(words.list[0]);
  OwnedList first, second;
  // With the open syllable "z" before the last one, the name comes back in the second list.
  SolSingleton<CPhoneBookManager>::Singleton()->QueryData("z's", &first.list, &second.list);
  EXPECT_EQ(second.list.size(), 1u);
  ReleaseEngine();
  EXPECT_EQ(Scalar("select Freq from EnglishUserV1"), "1");
}

TEST_F(LifecycleTest, EngineWithoutDatabaseRunsWithoutLearning) {
  CloseDatabase();
  // The folder does not exist, and the check further down shows that the engine never creates it.
  StartEngine(dir_.path().string() + "/absent/");
  auto* letters = SolSingleton<CPinYinUserPhraseManager>::Singleton();
  CCandNode chosen;
  chosen.m_sCode = IndexOf("ni'hao");
  chosen.m_sWord = "你好";
  // Learning still reports 1 without storing anything, and the query reports 1 with an empty list,
  // while the phone-book import reports 0.
  EXPECT_EQ(letters->InsertData(&chosen), 1);
  OwnedList found;
  EXPECT_EQ(letters->QueryData("n'h", &found.list), 1);
  EXPECT_TRUE(found.list.empty());
  std::vector<std::string> names{"张三"};
  EXPECT_EQ(SolSingleton<CPhoneBookManager>::Singleton()->DoInsertData(&names), 0);
  CCandNode recent;
  recent.m_sCode = "ab";
  recent.m_sWord = "甲";
  EXPECT_EQ(SolSingleton<CLatelyUserPhraseManager>::Singleton()->SelectData(&recent), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "absent"));

  // The next start on a usable folder creates every table.
  ReleaseEngine();
  StartEngine(Folder());
  // Seven tables are expected once the folder is usable.
  EXPECT_EQ(Scalar("select count(*) from sqlite_master where type = 'table'"), "7");
}

}  // namespace
}  // namespace tavrini::test
