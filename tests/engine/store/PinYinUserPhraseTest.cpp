// Pinyin user phrases of both pads: learning round trips, the query by
// initials and pattern, and the two one-time upgrades.
#include <algorithm>
#include <functional>

#include "engine/store/PinYin9GUserPhraseManager.h"
#include "engine/store/PinYinUserPhraseManager.h"
#include "tests/engine/store/StoreTestSupport.h"

namespace tavrini::test {
namespace {

// The fixture holds both pads' managers over one database in the test folder; every test calls
// letters_.Init before nineKey_.Init, because the nine-key rows go into the PinYinUserPhraseV2
// table that the letter manager creates.
class PinYinUserPhraseTest : public StoreTest {
 protected:
  // A composed candidate as the pinyin query hands it over.
  static std::unique_ptr<CCandNode> Composed(const std::string& pinyin, const std::string& word) {
    // The code is the pinyin's index, not the pinyin itself; the type marks the candidate as
    // composed, and a stored row comes back typed MB_PY_USER instead.
    auto node = std::make_unique<CCandNode>();
    node->m_sCode = IndexOf(pinyin);
    node->m_sWord = word;
    node->m_nType = MB_PY_SENTENCE;
    return node;
  }
  // The nodes stay in found's list for the length of the call; only their words are copied out, in
  // the order the query gave them.
  std::vector<std::string> Words(const char* typed) {
    OwnedList found;
    letters_.QueryData(typed, &found.list);
    std::vector<std::string> words;
    for (CCandNode* node : found.list) words.push_back(node->m_sWord);
    return words;
  }

  CPinYinUserPhraseManager letters_;
  CPinYin9GUserPhraseManager nineKey_;
};

TEST_F(PinYinUserPhraseTest, NewDatabaseGetsTheTableWithoutIndex) {
  ASSERT_EQ(letters_.Init(Folder().c_str()), 1);
  EXPECT_EQ(nineKey_.Init(), 1);
  // Ten columns: the ID used by later queries and the nine columns read back elsewhere in this
  // suite.
  EXPECT_EQ(Scalar("select count(*) from pragma_table_info('PinYinUserPhraseV2')"), "10");
  EXPECT_EQ(Scalar("select count(*) from sqlite_master where type='index'"), "0");
  EXPECT_EQ(Scalar("select count(*) from sqlite_master where name like 'PinYin9G%'"), "0");
}

TEST_F(PinYinUserPhraseTest, LetterKeyboardLearnsAndCountsAPhrase) {
  letters_.Init(Folder().c_str());
  auto chosen = Composed("zhong'guo", "中国");
  // A first learning stores Freq as NULL but leaves the candidate at 1, with m_sPinYin taken from
  // m_sCode.
  ASSERT_EQ(letters_.InsertData(chosen.get()), 1);
  EXPECT_EQ(chosen->m_sPinYin, chosen->m_sCode);
  EXPECT_EQ(chosen->m_nFreq, 1);
  auto rows =
      Rows("select Code,SMCode,HSMCode,GCurCode,GCode,GSplitCode,GJPCode,Word,Freq from PinYinUserPhraseV2");
  ASSERT_EQ(rows.size(), 1u);
  // The digits follow the phone keypad: z9 h4 o6 n6 g4 and g4 u8 o6 give 94664486, and the
  // initials z and g give GJPCode 94.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"zhong'guo", "zhg", "zg", "94664486", "94664486", "zhong'guo",
                                               "94", "中国", "NULL"}));

  OwnedList found;
  letters_.QueryData("z'g", &found.list);
  ASSERT_EQ(found.list.size(), 1u);
  CCandNode* node = found.list[0];
  EXPECT_EQ(node->m_nType, MB_PY_USER);
  EXPECT_EQ(node->m_sPinYin, "zhong'guo");
  EXPECT_EQ(node->m_sCode, IndexOf("zhong'guo"));
  EXPECT_EQ(node->m_nFreq, 1);
  // A NULL count stands for one use, so the first pick stores 2 and the next stores 3.
  ASSERT_EQ(letters_.SelectData(node), 1);
  EXPECT_EQ(Scalar("select Freq from PinYinUserPhraseV2"), "2");
  letters_.SelectData(node);
  EXPECT_EQ(Scalar("select Freq from PinYinUserPhraseV2"), "3");
}

// zh'g matches through SMCode zhg and z'g through HSMCode zg. A single syllable ("zh"), a wrong
// initial ("zh'c") or a third syllable ("n'h'a") matches nothing.
TEST_F(PinYinUserPhraseTest, LetterQueryMatchesInitialsAndFoldedInitials) {
  letters_.Init(Folder().c_str());
  letters_.InsertData(Composed("zhong'guo", "中国").get());
  letters_.InsertData(Composed("ni'hao", "你好").get());
  struct Case {
    const char* typed;
    std::vector<std::string> words;
  } cases[] = {
      {"z'g", {"中国"}}, {"zh'g", {"中国"}}, {"zhong'guo", {"中国"}}, {"zh'c", {}},  {"z'c", {}},
      {"zh", {}},        {"n'h", {"你好"}},  {"ni'hao", {"你好"}},    {"n'h'a", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Words(c.typed), c.words) << c.typed;
}

// Twelve rows share the pinyin ni'hao, but a query returns only ten, highest count first.
TEST_F(PinYinUserPhraseTest, LetterQueryGivesTheTenMostUsed) {
  letters_.Init(Folder().c_str());
  for (int i = 0; i < 12; ++i) letters_.InsertData(Composed("ni'hao", "词" + std::to_string(i)).get());
  Sql("update PinYinUserPhraseV2 set Freq = ID where ID > 1");  // row 1 keeps NULL
  OwnedList found;
  letters_.QueryData("n'h", &found.list);
  // Freq equals ID, which runs 2 to 12 for 词1 to 词11. The top ten are 词11 (12) down to 词2 (3), so
  // 词1 (2) and 词0 (NULL) are left out.
  ASSERT_EQ(found.list.size(), 10u);
  EXPECT_EQ(found.list[0]->m_sWord, "词11");
  EXPECT_EQ(found.list[9]->m_sWord, "词2");
}

TEST_F(PinYinUserPhraseTest, RefusalsAndOddWords) {
  letters_.Init(Folder().c_str());
  nineKey_.Init();
  auto latin = Composed("ni'hao", "ni好");
  // A word with lower-case Latin letters is refused by both pads, with 0. Neither a row nor the
  // candidate's count changes.
  EXPECT_EQ(letters_.InsertData(latin.get()), 0);
  EXPECT_EQ(nineKey_.InsertData(latin.get(), "ni'hao"), 0);
  EXPECT_EQ(letters_.SelectData(latin.get()), 0);
  EXPECT_EQ(letters_.InsertData(nullptr), 0);
  EXPECT_EQ(latin->m_nFreq, 0);
  EXPECT_EQ(Scalar("select count(*) from PinYinUserPhraseV2"), "0");

  // Capitals are accepted; an apostrophe in a word is stored as itself; the
  // same phrase learned twice is one row that counts both.
  EXPECT_EQ(letters_.InsertData(Composed("ni'hao", "NI好").get()), 1);
  // The quote and semicolons are kept as text in Word and run no statement; the count below shows
  // the table still there with all three rows.
  EXPECT_EQ(letters_.InsertData(Composed("ni'hao", "你'); DROP TABLE X; --").get()), 1);
  EXPECT_EQ(letters_.InsertData(Composed("ni'hao", "你好").get()), 1);
  EXPECT_EQ(letters_.InsertData(Composed("ni'hao", "你好").get()), 1);
  // Three rows: NI好, the quoted word, and one 你好 row whose NULL count became 2 on the second
  // learning.
  EXPECT_EQ(Scalar("select count(*) from PinYinUserPhraseV2"), "3");
  EXPECT_EQ(Scalar("select Freq from PinYinUserPhraseV2 where Word = '你好'"), "2");
  EXPECT_EQ(Words("n'h").size(), 3u);

  // A candidate without a row is counted in memory only.
  auto unstored = Composed("ni'hao", "你好");
  // The candidate was composed and not returned by a query, so it carries no row ID. The stored 你好
  // row keeps its 2, and only the in-memory count moves from 0 to 1.
  EXPECT_EQ(letters_.SelectData(unstored.get()), 1);
  EXPECT_EQ(unstored->m_nFreq, 1);
  EXPECT_EQ(Scalar("select count(*) from PinYinUserPhraseV2 where Freq is not null"), "1");
}

TEST_F(PinYinUserPhraseTest, LetterCountStopsBelowTheSkipValue) {
  letters_.Init(Folder().c_str());
  letters_.InsertData(Composed("ni'hao", "你好").get());
  Sql("update PinYinUserPhraseV2 set Freq = 65534");
  OwnedList found;
  letters_.QueryData("n'h", &found.list);
  ASSERT_EQ(found.list.size(), 1u);
  letters_.SelectData(found.list[0]);
  // At 65534 a pick still raises the candidate to 65535, but the stored count stays at 65534.
  EXPECT_EQ(found.list[0]->m_nFreq, 65535);
  EXPECT_EQ(Scalar("select Freq from PinYinUserPhraseV2"), "65534");
}

// The nine-key pad stores the split the user typed ("n'h") in GSplitCode. Its GCurCode holds the
// digits of that split, 64, and GCode holds the full digits, 64426.
TEST_F(PinYinUserPhraseTest, NineKeyLearnsUnderTheChosenSplit) {
  letters_.Init(Folder().c_str());
  nineKey_.Init();
  auto chosen = Composed("ni'hao", "你好");
  ASSERT_EQ(nineKey_.InsertData(chosen.get(), "n'h"), 1);
  letters_.InsertData(Composed("ni'hao", "拟好").get());
  auto rows = Rows(
      "select Code,SMCode,HSMCode,GCurCode,GCode,GSplitCode,GJPCode,Freq from PinYinUserPhraseV2 "
      "order by ID");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"ni'hao", "nh", "", "64", "64426", "n'h", "64", "NULL"}));
  EXPECT_EQ(rows[1][3], "64426");  // a letter-keyboard row is found by its full digits only

  struct Case {
    const char* digits;
    int result;
    std::vector<std::string> words;
  } cases[] = {{"64", 1, {"你好"}}, {"64426", 1, {"拟好"}}, {"644", 1, {}}, {"644261", 1, {}}, {"6", 0, {}}};
  for (const Case& c : cases) {
    OwnedList found;
    EXPECT_EQ(nineKey_.QueryData(c.digits, &found.list), c.result) << c.digits;
    std::vector<std::string> words;
    for (CCandNode* node : found.list) words.push_back(node->m_sWord);
    EXPECT_EQ(words, c.words) << c.digits;
  }
  // Without a list to fill, the query returns 0.
  EXPECT_EQ(nineKey_.QueryData("64", nullptr), 0);

  OwnedList found;
  nineKey_.QueryData("64", &found.list);
  ASSERT_EQ(found.list.size(), 1u);
  // The candidate carries the typed split as its pinyin, but its code is still the index of the
  // full pinyin.
  EXPECT_EQ(found.list[0]->m_sPinYin, "n'h");
  EXPECT_EQ(found.list[0]->m_sCode, IndexOf("ni'hao"));
  EXPECT_EQ(found.list[0]->m_nFreq, 1);
  nineKey_.SelectData(found.list[0], "n'h");
  EXPECT_EQ(Scalar("select Freq from PinYinUserPhraseV2 where ID = 1"), "2");

  // The same cap as on the letter pad: the stored 65534 stays and only the candidate reaches
  // 65535.
  Sql("update PinYinUserPhraseV2 set Freq = 65534 where ID = 1");
  found.list[0]->m_nFreq = 65534;
  nineKey_.SelectData(found.list[0], "n'h");
  EXPECT_EQ(found.list[0]->m_nFreq, 65535);
  EXPECT_EQ(Scalar("select Freq from PinYinUserPhraseV2 where ID = 1"), "65534");
}

// Association returns a single continuation, the row with the higher count: 种果 at 5 beats 中国,
// whose NULL counts as 1.
TEST_F(PinYinUserPhraseTest, NineKeyAssociationTakesTheMostUsedContinuation) {
  letters_.Init(Folder().c_str());
  nineKey_.Init();
  letters_.InsertData(Composed("zhong'guo", "中国").get());
  letters_.InsertData(Composed("zhong'guo", "种果").get());
  Sql("update PinYinUserPhraseV2 set Freq = 5 where Word = '种果'");
  OwnedList found;
  // 94664 returns 0 and adds nothing. 946644, a longer prefix of both rows' 94664486, returns 1.
  EXPECT_EQ(nineKey_.QueryDataForLX("94664", &found.list), 0);
  EXPECT_EQ(nineKey_.QueryDataForLX("946644", &found.list), 1);
  ASSERT_EQ(found.list.size(), 1u);
  EXPECT_EQ(found.list[0]->m_sWord, "种果");
  EXPECT_EQ(found.list[0]->m_sPinYin, "zhong'guo");
  EXPECT_EQ(found.list[0]->m_nFreq, 5);
  // Wildcards in typed digits are taken literally.
  OwnedList none;
  nineKey_.QueryDataForLX("9466%_", &none.list);
  EXPECT_TRUE(none.list.empty());
}

// A database written before a phrase was one row can hold several rows of
// it: each pad shows it once with their counts added up, and a pick counts in
// the row it shows.
TEST_F(PinYinUserPhraseTest, RowsOfOnePhraseShowOnceWithTheirSum) {
  // The three rows all have the same codes and word. Their counts NULL, 4 and 2 add up to 1 + 4 +
  // 2 = 7.
  letters_.Init(Folder().c_str());
  nineKey_.Init();
  for (const char* freq : {"NULL", "4", "2"}) {
    Sql(std::string(
            "insert into PinYinUserPhraseV2(Code,SMCode,HSMCode,GCurCode,GCode,GSplitCode,GJPCode,Word,"
            "Freq) values('zhong''guo', 'zhg', 'zg', '94664486', '94664486', 'zhong''guo', '94', '中国', ") +
        freq + ")");
  }
  letters_.InsertData(Composed("zhong'guo", "种果").get());
  // Each pad pairs its query with the pick that goes with it. The nine-key picks pass the split
  // the row was learned under.
  struct Pad {
    const char* name;
    std::function<void(CandList&)> query;
    std::function<void(CCandNode*)> pick;
  };
  const Pad pads[] = {
      {"letters", [&](CandList& list) { letters_.QueryData("z'g", &list); },
       [&](CCandNode* node) { letters_.SelectData(node); }},
      {"nine keys", [&](CandList& list) { nineKey_.QueryData("94664486", &list); },
       [&](CCandNode* node) { nineKey_.SelectData(node, "zhong'guo"); }},
      {"association", [&](CandList& list) { nineKey_.QueryDataForLX("946644", &list); },
       [&](CCandNode* node) { nineKey_.SelectData(node, "zhong'guo"); }},
  };
  int picks = 0;
  for (const Pad& pad : pads) {
    SCOPED_TRACE(pad.name);
    OwnedList found;
    pad.query(found.list);
    ASSERT_FALSE(found.list.empty());
    EXPECT_EQ(found.list[0]->m_sWord, "中国");
    // Each earlier pick has added one, so the pads in turn see 7, 8 and 9. The lone 种果 row (1)
    // ranks below.
    EXPECT_EQ(found.list[0]->m_nFreq, 7 + picks);
    // The merged candidate carries the first row's ID, and each pick counts in that row.
    EXPECT_EQ(found.list[0]->m_nID, 1);
    EXPECT_EQ(std::count_if(found.list.begin(), found.list.end(),
                            [](const CCandNode* node) { return node->m_sWord == "中国"; }),
              1);
    pad.pick(found.list[0]);
    ++picks;
  }
  // Three picks took row 1 from NULL to 2, 3 and then 4, so with the 4 and 2 of the other rows the
  // sum is 4 + 4 + 2 = 10.
  EXPECT_EQ(Scalar("select sum(max(ifnull(Freq, 0), 1)) from PinYinUserPhraseV2 where Word = '中国'"), "10");
}

// Letter Init copies each V1 row into V2 and computes the digit columns, then drops V1.
TEST_F(PinYinUserPhraseTest, LetterUpgradeKeepsEveryRow) {
  Sql("create table PinYinUserPhraseV1(ID integer primary key, Code text, Word text, Freq integer, SMCode "
      "text, "
      "HSMCode text);"
      "insert into PinYinUserPhraseV1 values(1, 'zhong''guo', '中国', 7, 'zhg', 'zg');"
      "insert into PinYinUserPhraseV1 values(2, 'xi''an', '西''安', NULL, 'xa', '');");
  letters_.Init(Folder().c_str());
  EXPECT_EQ(Scalar("select count(*) from sqlite_master where name = 'PinYinUserPhraseV1'"), "0");
  auto rows = Rows(
      "select Code,SMCode,HSMCode,GCurCode,GCode,GSplitCode,GJPCode,Word,Freq from PinYinUserPhraseV2 "
      "order by Word");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"zhong'guo", "zhg", "zg", "94664486", "94664486", "zhong'guo",
                                               "94", "中国", "7"}));
  // xi'an gives 9426 by keypad and 92 from its initials. The word keeps its apostrophe, and a NULL
  // V1 count arrives as 0, while 7 stays 7.
  EXPECT_EQ(rows[1],
            (std::vector<std::string>{"xi'an", "xa", "", "9426", "9426", "xi'an", "92", "西'安", "0"}));
}

// The nine-key upgrade takes Code as GCurCode and the split as GSplitCode. The other columns are
// worked out from the full pinyin, and a NULL count becomes 1.
TEST_F(PinYinUserPhraseTest, NineKeyUpgradeKeepsEveryRow) {
  letters_.Init(Folder().c_str());
  Sql("create table PinYin9GUserPhraseV1(ID integer primary key, Code text, PinYin text, Split text, Word "
      "text, "
      "Freq integer);"
      "insert into PinYin9GUserPhraseV1 values(1, '64', 'ni''hao', 'n''h', '你''好', NULL);"
      "insert into PinYin9GUserPhraseV1 values(2, '94664486', 'zhong''guo', 'zhong''guo', '中国', 9);");
  nineKey_.Init();
  EXPECT_EQ(Scalar("select count(*) from sqlite_master where name = 'PinYin9GUserPhraseV1'"), "0");
  auto rows = Rows(
      "select Code,SMCode,HSMCode,GCurCode,GCode,GSplitCode,GJPCode,Word,Freq from PinYinUserPhraseV2 "
      "order by GCurCode");
  ASSERT_EQ(rows.size(), 2u);
  // From ni'hao with the split n'h this gives GCode 64426, SMCode nh and an empty HSMCode.
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"ni'hao", "nh", "", "64", "64426", "n'h", "64", "你'好", "1"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"zhong'guo", "zhg", "zg", "94664486", "94664486", "zhong'guo",
                                               "94", "中国", "9"}));
}

// Neither upgrade drops its old table when the copy into V2 cannot be made.
TEST_F(PinYinUserPhraseTest, FailedUpgradesKeepTheOldTables) {
  // The nine-key upgrade without the new table to copy into.
  Sql("create table PinYin9GUserPhraseV1(ID integer primary key, Code text, PinYin text, Split text, Word "
      "text, "
      "Freq integer);"
      "insert into PinYin9GUserPhraseV1 values(1, '64', 'ni''hao', 'n''h', '你好', 3);");
  // No letter Init has run yet, so PinYinUserPhraseV2 is absent and the nine-key V1 row stays.
  nineKey_.Init();
  EXPECT_EQ(Scalar("select count(*) from PinYin9GUserPhraseV1"), "1");

  // The letter upgrade while another connection holds the write lock.
  Sql("create table PinYinUserPhraseV1(ID integer primary key, Code text, Word text, Freq integer, SMCode "
      "text, "
      "HSMCode text);"
      "insert into PinYinUserPhraseV1 values(1, 'ni''hao', '你好', 2, 'nh', '');");
  // A second connection holds the write lock through the whole of letters_.Init and releases it
  // only after Init has returned.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  letters_.Init(Folder().c_str());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Scalar("select count(*) from PinYinUserPhraseV1"), "1");
  // letters_.Init leaves the nine-key V1 table in place as well.
  EXPECT_EQ(Scalar("select count(*) from PinYin9GUserPhraseV1"), "1");
}

}  // namespace
}  // namespace tavrini::test
