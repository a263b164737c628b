// Recent words, English user words and the phone book.
#include "engine/store/EnglishUserPhraseManager.h"
#include "engine/store/LatelyUserPhraseManager.h"
#include "engine/store/PhoneBookManager.h"
#include "tests/engine/store/StoreTestSupport.h"

namespace tavrini::test {
namespace {

std::vector<std::string> WordsOf(const CandList& list) {
  std::vector<std::string> words;
  for (const CCandNode* node : list) words.push_back(node->m_sWord);
  return words;
}

class LatelyTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    lately_.Init(nullptr);
  }
  void Choose(const std::string& code, const std::string& word, int32_t childType = MB_WB_DICT) {
    CCandNode node;
    node.m_sCode = code;
    node.m_sWord = word;
    node.m_nChildType = childType;
    ASSERT_EQ(lately_.SelectData(&node), 1);
  }
  std::string PosFreq(const std::string& word) {
    return Scalar("select Pos || '/' || Freq from LatelyUserPhraseV1 where Word = '" + word + "'");
  }
  CLatelyUserPhraseManager lately_;
};

TEST_F(LatelyTest, RecordingMovesAWordToTheTop) {
  Choose("ab", "甲");
  EXPECT_EQ(PosFreq("甲"), "1/1");
  Choose("ab", "甲");  // already the most recent: keeps its place
  EXPECT_EQ(PosFreq("甲"), "1/2");
  Choose("ab", "乙");
  EXPECT_EQ(PosFreq("乙"), "2/1");
  Choose("ab", "甲");
  EXPECT_EQ(PosFreq("甲"), "3/3");
  Choose("ab", "乙");
  EXPECT_EQ(PosFreq("乙"), "4/2");
  Sql("update LatelyUserPhraseV1 set Pos = 4 where Word = '乙'; insert into LatelyUserPhraseV1 "
      "(Code, Word, Pos, Freq, ChildType) values ('cd', '丙', 1, 1, 6);");
  Choose("ab", "丁");
  EXPECT_EQ(PosFreq("丁"), "5/1");
  EXPECT_EQ(Scalar("select count(*) from LatelyUserPhraseV1"), "4");

  CCandNode empty;
  empty.m_sCode = "ab";
  EXPECT_EQ(lately_.SelectData(&empty), 0);
}

// A damaged or foreign database can hold any integer: positions and counts
// stop at their ceilings instead of wrapping round.
TEST_F(LatelyTest, PositionsAndCountsAtTheirCeilingStayThere) {
  Sql("insert into LatelyUserPhraseV1 (Code, Word, Pos, Freq, ChildType) values "
      "('ab', '甲', 2147483647, 2147483647, 6), ('ab', '乙', 5, 65534, 6);");
  Choose("ab", "甲");  // the most recent word, recorded again
  EXPECT_EQ(PosFreq("甲"), "2147483647/65534");
  Choose("ab", "乙");  // moves to the top
  EXPECT_EQ(PosFreq("乙"), "2147483647/65534");
  Choose("ab", "丙");  // a new word
  EXPECT_EQ(PosFreq("丙"), "2147483647/1");
}

TEST_F(LatelyTest, QueryKeepsOnlyTheWantedKindAndDropsTheRest) {
  Choose("ni", "你", MB_PY_PHRASE);
  Choose("ni", "拟", MB_WB_DICT);
  OwnedList found;
  auto* earlier = new CCandNode();
  earlier->m_nChildType = MB_PY_PHRASE;
  found.list.push_back(earlier);  // candidates already in the list are filtered as well
  EXPECT_EQ(lately_.QueryData(MB_WB_DICT, "ni", &found.list), 1);
  ASSERT_EQ(found.list.size(), 1u);
  CCandNode* node = found.list[0];
  EXPECT_EQ(node->m_sWord, "拟");
  EXPECT_EQ(node->m_nType, MB_LATELY);
  EXPECT_EQ(node->m_sPinYin, "ni");
  EXPECT_EQ(node->m_nTotalFreq, 2);
  EXPECT_EQ(node->m_nFreq, 1);
}

TEST_F(LatelyTest, QuotesAndWildcardsAreKeptAsTyped) {
  Choose("a'b", "它's");
  Choose("a%", "百分");
  OwnedList found;
  lately_.QueryData(MB_WB_DICT, "a'b", &found.list);
  EXPECT_EQ(WordsOf(found.list), std::vector<std::string>{"它's"});
  EXPECT_EQ(Scalar("select Code from LatelyUserPhraseV1 where Word = '它''s'"), "a'b");
  Choose("a'b", "它's");
  EXPECT_EQ(Scalar("select Freq from LatelyUserPhraseV1 where Code = 'a''b'"), "2");
  Sql("update LatelyUserPhraseV1 set Freq = 65534");
  Choose("a'b", "它's");
  EXPECT_EQ(Scalar("select Freq from LatelyUserPhraseV1 where Code = 'a''b'"), "65534");
}

class EnglishTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    english_.Init();
  }
  CEnglishUserPhraseManager english_;
};

TEST_F(EnglishTest, LearnsWordsAndFindsThemByLettersOrDigits) {
  EXPECT_EQ(Scalar("select count(*) from sqlite_master where name = 'EnglishUserV1_Index_Code'"), "1");
  ASSERT_EQ(english_.InsertData("hello"), 1);
  EXPECT_EQ(Rows("select Code, Word, Freq from EnglishUserV1"),
            (std::vector<std::vector<std::string>>{{"43556", "hello", "0"}}));
  for (const char* word : {"Hello", "don't", "abc1", "h%"}) EXPECT_EQ(english_.InsertData(word), 0) << word;
  EXPECT_EQ(english_.InsertData(""), 1);

  struct Case {
    const char* code;
    bool nineKey;
    std::vector<std::string> words;
  } cases[] = {{"hel", false, {"hello"}}, {"HEL", false, {"hello"}}, {"435", true, {"hello"}},
               {"h_l", false, {}},        {"%", false, {}},          {"4_5", true, {}}};
  for (const Case& c : cases) {
    OwnedList found;
    EXPECT_EQ(english_.QueryData(c.code, &found.list, c.nineKey), 1);
    EXPECT_EQ(WordsOf(found.list), c.words) << c.code;
  }

  OwnedList found;
  english_.QueryData("hel", &found.list, false);
  ASSERT_EQ(found.list.size(), 1u);
  CCandNode* node = found.list[0];
  EXPECT_EQ(node->m_nType, MB_EN_USER);
  EXPECT_EQ(node->m_sCode, "hello");
  EXPECT_EQ(node->m_sPinYin, "hello");
  EXPECT_EQ(node->m_nFreq, 0);
  EXPECT_EQ(english_.SelectData(node), 1);
  EXPECT_EQ(Scalar("select Freq from EnglishUserV1 where Word = 'hello'"), "1");
  EXPECT_EQ(english_.SelectData(nullptr), 0);
}

class PhoneBookTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    phoneBook_.Init();
  }
  int Import(std::vector<std::string> names) { return phoneBook_.DoInsertData(&names); }
  CPhoneBookManager phoneBook_;
};

TEST_F(PhoneBookTest, ImportsEachNameOnceWithItsPinyin) {
  EXPECT_EQ(phoneBook_.DoInsertData(nullptr), 0);
  EXPECT_EQ(Import({}), 0);
  EXPECT_EQ(Import({"张三", "O'Brien", "李四", "张三", "张 三", "张三'); DELETE FROM PhoneBookV1; --"}), 1);
  EXPECT_EQ(Rows("select Code, Word, SMCode, HSMCode, Freq from PhoneBookV1 order by ID"),
            (std::vector<std::vector<std::string>>{{"zhang'san", "张三", "zhs", "zs", "0"},
                                                   {"li'si", "李四", "ls", "ls", "0"}}));
  EXPECT_EQ(Import({"张三", "李四"}), 0);
  EXPECT_EQ(Import({"张三", "中国"}), 1);
  EXPECT_EQ(Scalar("select count(*) from PhoneBookV1"), "3");
  EXPECT_EQ(phoneBook_.DeleteAll(), 1);
  OwnedList first, second;
  phoneBook_.QueryData("zhang'san", &first.list, &second.list);
  EXPECT_TRUE(first.list.empty());
}

// An empty table answers without a lookup; names imported or cleared later
// are seen at once.
TEST_F(PhoneBookTest, LookupsFollowImportsAndClearing) {
  auto found = [&](const char* reading) {
    OwnedList list;
    phoneBook_.Query9GData(reading, &list.list);
    return WordsOf(list.list);
  };
  EXPECT_TRUE(found("zhang'san").empty());
  Import({"张三"});
  EXPECT_EQ(found("zhang'san"), std::vector<std::string>{"张三"});
  phoneBook_.DeleteAll();
  EXPECT_TRUE(found("zhang'san").empty());
  Import({"张三"});
  EXPECT_EQ(found("zhang'san"), std::vector<std::string>{"张三"});
}

TEST_F(PhoneBookTest, FailedImportIsRolledBackAndReportedAsFailure) {
  Import({"张三"});
  Sql("create trigger NoLi before insert on PhoneBookV1 when new.Word = '李四' begin select raise(abort, "
      "'no'); end;");
  EXPECT_EQ(Import({"中国", "李四", "你好"}), 0);
  EXPECT_EQ(Rows("select Word from PhoneBookV1"), (std::vector<std::vector<std::string>>{{"张三"}}));
}

// Contacts are refreshed by a clear and an import; an import that fails after
// the clear leaves the names that were there in the file, and they stay
// cleared: the next import that goes in deletes them.
TEST_F(PhoneBookTest, ClearTakesEffectTogetherWithTheImportThatFollows) {
  auto found = [&](const char* reading) {
    OwnedList list;
    phoneBook_.Query9GData(reading, &list.list);
    return WordsOf(list.list);
  };
  Import({"张三"});
  Sql("create trigger NoLi before insert on PhoneBookV1 when new.Word = '李四' begin select raise(abort, "
      "'no'); end;");
  EXPECT_EQ(phoneBook_.DeleteAll(), 1);
  EXPECT_TRUE(found("zhang'san").empty());  // cleared as far as lookups go
  EXPECT_EQ(Import({"中国", "李四", "你好"}), 0);
  EXPECT_EQ(Rows("select Word from PhoneBookV1"), (std::vector<std::vector<std::string>>{{"张三"}}));
  EXPECT_TRUE(found("zhang'san").empty());
  EXPECT_EQ(Import({"中国"}), 1);
  EXPECT_EQ(Rows("select Word from PhoneBookV1"), (std::vector<std::vector<std::string>>{{"中国"}}));
  EXPECT_TRUE(found("zhang'san").empty());

  // A successful import after a clear replaces the names.
  phoneBook_.DeleteAll();
  EXPECT_EQ(Import({"中国"}), 1);
  EXPECT_EQ(Rows("select Word from PhoneBookV1"), (std::vector<std::vector<std::string>>{{"中国"}}));
  // A clear followed by no names, or by none at all, empties the table.
  phoneBook_.DeleteAll();
  EXPECT_EQ(Import({}), 0);
  EXPECT_EQ(Scalar("select count(*) from PhoneBookV1"), "0");
  Import({"张三"});
  phoneBook_.DeleteAll();
  phoneBook_.ApplyPendingClear();
  EXPECT_EQ(Scalar("select count(*) from PhoneBookV1"), "0");
}

// A host's text that is not valid UTF-8 or holds a control character would be
// stored and shown byte for byte; it is skipped and the import goes on.
TEST_F(PhoneBookTest, TextsThatAreNoNameToShowAreSkipped) {
  const std::vector<std::string> unshowable = {
      "张三\xff",              // a byte that UTF-8 never uses
      "李\x01四",              // C0 control
      "李\x7f三",              // DEL
      "张\xc2\x85四",          // C1 control (NEL)
      "张三\xe4\xb8",          // a character cut short
      "\xc0\xaf李四",          // overlong "/"
      "\xed\xa0\x80张四",      // surrogate
      "\xf4\x90\x80\x80李三",  // past U+10FFFF
  };
  std::vector<std::string> names = unshowable;
  names.push_back("李四");
  bool anyNew = false;
  EXPECT_TRUE(phoneBook_.ImportNames(names, anyNew));
  EXPECT_TRUE(anyNew);
  EXPECT_EQ(Rows("select Word from PhoneBookV1"), (std::vector<std::vector<std::string>>{{"李四"}}));
  EXPECT_TRUE(phoneBook_.ImportNames(unshowable, anyNew));
  EXPECT_FALSE(anyNew);
  EXPECT_EQ(Scalar("select count(*) from PhoneBookV1"), "1");
}

TEST_F(PhoneBookTest, QueriesByInitialsOnBothPads) {
  Import({"张三", "李四", "中国"});
  struct Case {
    const char* typed;
    std::vector<std::string> first, second;
  } cases[] = {
      {"zhang'san", {"张三"}, {}}, {"z's", {}, {"张三"}},  // an open syllable before the last: second list
      {"zh's", {}, {"张三"}},      {"l'si", {}, {"李四"}},
      {"li's", {"李四"}, {}},  // only the last syllable open
      {"z'g", {}, {"中国"}},       {"c's", {}, {}},
  };
  for (const Case& c : cases) {
    OwnedList first, second;
    EXPECT_EQ(phoneBook_.QueryData(c.typed, &first.list, &second.list), 1);
    EXPECT_EQ(WordsOf(first.list), c.first) << c.typed;
    EXPECT_EQ(WordsOf(second.list), c.second) << c.typed;
  }

  OwnedList first, second;
  phoneBook_.QueryData("zhang'san", &first.list, &second.list);
  ASSERT_EQ(first.list.size(), 1u);
  CCandNode* name = first.list[0];
  EXPECT_EQ(name->m_nType, MB_PHONE_BOOK);
  EXPECT_EQ(name->m_sPinYin, "zhang'san");
  EXPECT_EQ(name->m_sCode, IndexOf("zhang'san"));
  EXPECT_EQ(name->m_nFreq, 1);
  EXPECT_EQ(phoneBook_.SelectData(name), 1);
  EXPECT_EQ(Scalar("select Freq from PhoneBookV1 where Word = '张三'"), "2");

  OwnedList pad;
  phoneBook_.Query9GData("li'si", &pad.list);
  ASSERT_EQ(pad.list.size(), 1u);
  EXPECT_EQ(pad.list[0]->m_nFreq, 0);  // as stored on the nine-key pad
  phoneBook_.SelectData(pad.list[0]);
  EXPECT_EQ(pad.list[0]->m_nFreq, 1);
  EXPECT_EQ(Scalar("select Freq from PhoneBookV1 where Word = '李四'"), "0");

  Sql("update PhoneBookV1 set Freq = 65534 where Word = '张三'");
  name->m_nFreq = 65534;
  phoneBook_.SelectData(name);
  EXPECT_EQ(Scalar("select Freq from PhoneBookV1 where Word = '张三'"), "65534");
  CCandNode latin;
  latin.m_sWord = "Tom";
  EXPECT_EQ(phoneBook_.SelectData(&latin), 0);
}

}  // namespace
}  // namespace tavrini::test
