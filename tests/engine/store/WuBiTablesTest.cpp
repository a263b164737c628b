// Wubi user phrases, short phrases, custom phrases and symbol categories.
#include <algorithm>

#include "engine/store/WuBiCustomPhraseManager.h"
#include "engine/store/WuBiUserPhraseManager.h"
#include "tests/engine/store/StoreTestSupport.h"

namespace tavrini::test {
namespace {

// Collects each candidate's m_sCode in list order, so a test can compare what a lookup returned
// and in what order; an empty list gives an empty vector.
std::vector<std::string> CodesOf(const CandList& list) {
  std::vector<std::string> codes;
  for (const CCandNode* node : list) codes.push_back(node->m_sCode);
  return codes;
}

// The base store setup runs first, then each manager is initialised with nullptr; the first test
// relies on this leaving the three phrase tables, each with its code index, present and empty.
class WuBiTablesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    user_.Init(nullptr);
    shortPhrases_.Init(nullptr);
    custom_.Init(nullptr);
  }
  CWuBiUserPhraseManager user_;
  CDuanYuUserPhraseManager shortPhrases_;
  CWuBiCustomPhraseManager custom_;
};

// Comparing the whole sorted list means no other index may exist. The lookups on the empty tables
// still return 1, so 1 means the query ran, not that something was found.
TEST_F(WuBiTablesTest, CreatesTablesWithCodeIndexes) {
  EXPECT_EQ(Rows("select name from sqlite_master where type='index' order by name"),
            (std::vector<std::vector<std::string>>{{"DuanYuUserPhraseV1_Index_Code"},
                                                   {"WuBiCustomPhraseV1_Index_Code"},
                                                   {"WuBiUserPhraseV1_Index_Code"}}));
  OwnedList exact, prefix;
  EXPECT_EQ(user_.QueryData("abcd", &exact.list, &prefix.list), 1);
  EXPECT_EQ(shortPhrases_.QueryData("abc", &exact.list), 1);
  EXPECT_EQ(custom_.QueryData("zz", &exact.list), 1);
  EXPECT_TRUE(exact.list.empty());
}

// With these rows, "abc" gives exact {abc} and prefix {abcd, abcw}; "abcde" is two letters longer,
// so it is left out. The two-letter "ab" is the only case here that returns 0. "a_c" finds nothing
// although "abc" exists, so "_" does not match any letter either.
TEST_F(WuBiTablesTest, UserPhrasesByExactCodeAndOneMoreLetter) {
  Sql("insert into WuBiUserPhraseV1 values(NULL, 'abc', '甲', 5);"
      "insert into WuBiUserPhraseV1 values(NULL, 'abcd', '乙', 1);"
      "insert into WuBiUserPhraseV1 values(NULL, 'abcw', '丙', 1);"
      "insert into WuBiUserPhraseV1 values(NULL, 'abcde', '丁', 1);"
      "insert into WuBiUserPhraseV1 values(NULL, 'ab%_', '戊', 1);");
  struct Case {
    const char* code;
    int result;
    std::vector<std::string> exact, prefix;
  } cases[] = {
      {"ab", 0, {}, {}},         {"abc", 1, {"abc"}, {"abcd", "abcw"}},
      {"abcd", 1, {"abcd"}, {}}, {"ab%", 1, {}, {"ab%_"}},  // "%" typed is a letter, not a wildcard
      {"a_c", 1, {}, {}},
  };
  for (const Case& c : cases) {
    OwnedList exact, prefix;
    EXPECT_EQ(user_.QueryData(c.code, &exact.list, &prefix.list), c.result) << c.code;
    EXPECT_EQ(CodesOf(exact.list), c.exact) << c.code;
    EXPECT_EQ(CodesOf(prefix.list), c.prefix) << c.code;
  }
  // The exact node also carries the code in m_sPinYin. Selecting it adds one to the stored count,
  // 5 to 6.
  OwnedList exact, prefix;
  user_.QueryData("abc", &exact.list, &prefix.list);
  ASSERT_EQ(exact.list.size(), 1u);
  CCandNode* node = exact.list[0];
  EXPECT_EQ(node->m_nType, MB_WB_USER);
  EXPECT_EQ(node->m_sWord, "甲");
  EXPECT_EQ(node->m_sPinYin, "abc");
  EXPECT_EQ(node->m_nFreq, 5);
  EXPECT_EQ(user_.SelectData(node), 1);
  EXPECT_EQ(Scalar("select Freq from WuBiUserPhraseV1 where Code = 'abc'"), "6");
}

// Two things are checked. The word must not contain lower-case a-z. The stored count is 1 whatever
// m_nFreq held (9 here), and the new row's ID is written back into m_nID.
TEST_F(WuBiTablesTest, InsertedPhraseGetsItsOwnRowId) {
  CCandNode made;
  made.m_sCode = "wxyz";
  made.m_sWord = "它's";
  made.m_nFreq = 9;
  EXPECT_EQ(user_.InsertData(&made), 0);  // a word with a-z
  made.m_sWord = "它'S";
  ASSERT_EQ(user_.InsertData(&made), 1);
  EXPECT_EQ(
      Scalar("select Word || '|' || Freq from WuBiUserPhraseV1 where ID = " + std::to_string(made.m_nID)),
      "它'S|1");

  // A failed insert must not hand out the id of the table's last row.
  Sql("insert into WuBiUserPhraseV1 values(NULL, 'last', '末', 3);"
      "create trigger NoInsert before insert on WuBiUserPhraseV1 begin select raise(abort, 'no'); end;");
  // The trigger makes the insert fail, yet InsertData still reports 1. The node's ID stays 0, and
  // selecting it must leave the row 'last' at count 3.
  CCandNode refused;
  refused.m_sCode = "qqqq";
  refused.m_sWord = "拒";
  ASSERT_EQ(user_.InsertData(&refused), 1);
  EXPECT_EQ(refused.m_nID, 0);
  refused.m_nFreq = 40;
  user_.SelectData(&refused);
  EXPECT_EQ(Scalar("select Code || Freq from WuBiUserPhraseV1 where Word = '末'"), "last3");
}

// Codes with an apostrophe match their own rows; "%" and the empty code find nothing but still
// return 1. "ab" gets only its own row, not abc or abcx.
TEST_F(WuBiTablesTest, ShortPhrasesAndTheirCounts) {
  Sql("insert into DuanYuUserPhraseV1 values(NULL, 'ab', '短', 1);"
      "insert into DuanYuUserPhraseV1 values(NULL, 'abc', 'the phrase', 1);"
      "insert into DuanYuUserPhraseV1 values(NULL, 'abcx', '长的', 1);"
      "insert into DuanYuUserPhraseV1 values(NULL, 'a''b', '撇', 65534);");
  struct Case {
    const char* code;
    std::vector<std::string> codes;
  } cases[] = {
      {"ab", {"ab"}}, {"abc", {"abc", "abc", "abcx"}}, {"a'b", {"a'b", "a'b"}}, {"a%", {}}, {"", {}},
  };
  for (const Case& c : cases) {
    OwnedList found;
    EXPECT_EQ(shortPhrases_.QueryData(c.code, &found.list), 1);
    EXPECT_EQ(CodesOf(found.list), c.codes) << c.code;
  }
  OwnedList found;
  shortPhrases_.QueryData("abc", &found.list);
  ASSERT_FALSE(found.list.empty());
  EXPECT_EQ(found.list[0]->m_nType, MB_DUANYU);
  // Selecting raises the stored count from 1 to 2. A null node is refused with 0 and nothing is
  // written.
  EXPECT_EQ(shortPhrases_.SelectData(found.list[0]), 1);  // a-z allowed here
  EXPECT_EQ(Scalar("select Freq from DuanYuUserPhraseV1 where Code = 'abc'"), "2");
  EXPECT_EQ(shortPhrases_.SelectData(nullptr), 0);

  // The row already holds 65534, and selecting it must not raise that count.
  OwnedList top;
  shortPhrases_.QueryData("a'b", &top.list);
  ASSERT_FALSE(top.list.empty());
  shortPhrases_.SelectData(top.list[0]);
  EXPECT_EQ(Scalar("select Freq from DuanYuUserPhraseV1 where Word = '撇'"), "65534");
}

TEST_F(WuBiTablesTest, CustomPhrasesAndSymbolCategories) {
  Sql("insert into WuBiCustomPhraseV1 values(1, 'abcd', '自定', 2);"
      "insert into WuBiCustomPhraseV1 values(2, 'abcd', '又一', 65537);"
      "insert into WuBiCustomPhraseV1 values(3, 'zzdx', '希腊$[ΑΒΓ]', 0);"
      "insert into WuBiCustomPhraseV1 values(4, 'zzdx', '$[Δ]', 0);"
      "insert into WuBiCustomPhraseV1 values(5, 'zzqq', '$[x]', 0);"
      "insert into WuBiCustomPhraseV1 values(6, 'zzzs', '$[一二】', 0);"
      "insert into WuBiCustomPhraseV1 values(7, 'zzks', '$[', 0);"
      "insert into WuBiCustomPhraseV1 values(8, 'zzqr', '$[a\xc0\xaf\xed\xa0\x80"
      "b]', 0);");
  // For custom phrases m_nPos comes from the stored count column (2 for the first row) and m_nFreq
  // is 0.
  OwnedList phrases;
  ASSERT_EQ(custom_.QueryData("abcd", &phrases.list), 1);
  ASSERT_EQ(phrases.list.size(), 2u);
  EXPECT_EQ(phrases.list[0]->m_nType, MB_WB_CUSTOM);
  EXPECT_EQ(phrases.list[0]->m_nPos, 2);
  EXPECT_EQ(phrases.list[1]->m_nPos, 1);  // low 16 bits of 65537
  EXPECT_EQ(phrases.list[1]->m_nFreq, 0);

  // Only the characters between "$[" and "]" become candidates, numbered from 0 and carrying the
  // row's code; the text before "$[" is not a candidate.
  OwnedList greek;
  custom_.QueryData("zzdx", &greek.list);
  std::vector<std::string> words;
  for (CCandNode* node : greek.list) words.push_back(node->m_sWord + std::to_string(node->m_nPos));
  EXPECT_EQ(words, (std::vector<std::string>{"Α0", "Β1", "Γ2"}));
  EXPECT_EQ(greek.list[0]->m_sCode, "zzdx");

  OwnedList numerals;
  custom_.QueryData("zzzs", &numerals.list);  // a closing character of three bytes
  ASSERT_EQ(numerals.list.size(), 2u);
  EXPECT_EQ(numerals.list[1]->m_sWord, "二");

  // An overlong form and a surrogate are no symbols.
  OwnedList malformed;
  custom_.QueryData("zzqr", &malformed.list);
  words.clear();
  for (CCandNode* node : malformed.list) words.push_back(node->m_sWord);
  EXPECT_EQ(words, (std::vector<std::string>{"a", "b"}));

  // Query "zz" lists the symbol categories, numbered in list order. The two zzdx rows give two
  // entries, and zzks gives one even though its word is only "$[". Rows zzqq and zzqr give no
  // category.
  OwnedList categories;
  custom_.QueryData("zz", &categories.list);
  // Rows come in the database's order; the numbering follows the entries made.
  words.clear();
  for (size_t i = 0; i < categories.list.size(); ++i) {
    EXPECT_EQ(categories.list[i]->m_nType, MB_WB_SYMBOL);
    EXPECT_EQ(categories.list[i]->m_nPos, i);
    words.push_back(categories.list[i]->m_sWord);
  }
  std::sort(words.begin(), words.end());
  EXPECT_EQ(words,
            (std::vector<std::string>{"(中文数字)zs", "(大写希腊)dx", "(大写希腊)dx", "(括号数字)ks"}));

  // A three-letter code, a five-letter code, a code with no rows, and zzks with an empty "$[" all
  // return 1 with no candidates.
  for (const char* code : {"zzk", "abcde", "ab", "zzks"}) {
    OwnedList none;
    EXPECT_EQ(custom_.QueryData(code, &none.list), 1);
    EXPECT_TRUE(none.list.empty()) << code;
  }
  // An apostrophe in the code is refused here with 0, unlike in the short-phrase table.
  OwnedList quoted;
  EXPECT_EQ(custom_.QueryData("ab'd", &quoted.list), 0);
  EXPECT_TRUE(quoted.list.empty());
}

}  // namespace
}  // namespace tavrini::test
