// The Wubi query over a small Wubi and English dictionary and a user database.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/lexicons/WuBiQuery.h"
#include "tests/engine/lexicons/QueryTestSupport.h"
#include "tools/mkdict/Commands.h"

int RunWubi(const Args& args);

using dictbytes::Entry;
using dictbytes::Node;
using querytest::E;
using querytest::Words;

namespace {

// a(啊) { ab { abc(工 式 地区 区) { abcd(戈 工), abce(花园 34) } } }
std::vector<Node> SmallWubi() {
  Node abcd{'d', {E(u"戈", 40), E(u"工", 99)}, {}};
  Node abce{'e', {E(u"花园", 70), E(u"34", 1)}, {}};
  Node abc{'c', {E(u"工", 10), E(u"式", 5, 3), E(u"地区", 100, 3), E(u"区", 50)}, {abcd, abce}};
  return {Node{'a', {E(u"啊", 1)}, {Node{'b', {}, {abc}}}}};
}

// English words a, ab, abc.
std::vector<Node> SmallEnglish() {
  Node abc{'c', {E(u"abc", 5)}, {}};
  return {Node{'a', {E(u"a", 9)}, {Node{'b', {E(u"ab", 3)}, {abc}}}}};
}

// Exposes the gathering lists so that ordering can be driven with hand-made nodes.
class TestWuBiQuery : public WuBiQuery {
 public:
  CandList& ExactSingles() { return *m_pExactSingleList; }
  CandList& PartSingles() { return *m_pPartSingleList; }
  CandList& Custom() { return *m_pCustomList; }
  CandList& English() { return *m_pEnglishList; }
};

CCandNode* Made(const std::string& word, uint16_t pos = 0, int32_t usage = 0, int32_t type = MB_WB_DICT) {
  auto* node = new CCandNode();
  node->m_sWord = word;
  node->m_sCode = "abcd";
  node->m_nPos = pos;
  node->m_nFreq = usage;
  node->m_nType = type;
  return node;
}

class WuBiQueryTest : public querytest::QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    LoadWubi(SmallWubi());
    LoadEnglish(SmallEnglish());
    Sql("insert into WuBiUserPhraseV1 values(NULL, 'abc', '用户', 5);"
        "insert into WuBiUserPhraseV1 values(NULL, 'abcx', '前缀', 2);"
        "insert into WuBiUserPhraseV1 values(NULL, 'ab', '短用户', 9);"
        "insert into DuanYuUserPhraseV1 values(NULL, 'abc', '短语', 0);"
        "insert into DuanYuUserPhraseV1 values(NULL, 'ab', '简短', 0);"
        "insert into LatelyUserPhraseV1 (Code, Word, Pos, Freq, ChildType) values ('abc', '区', 3, 1, 6);"
        "insert into LatelyUserPhraseV1 (Code, Word, Pos, Freq, ChildType) values ('abc', '拼音', 4, 1, 2);"
        "insert into WuBiCustomPhraseV1 values(NULL, 'abcd', '自定', 1);");
  }

  // Usage count of `word` under `code` as the dictionary file holds it now.
  int32_t DictUsage(const std::string& code, const std::string& word) {
    CandList lists[4];
    SolSingleton<CWuBiDataManager>::Singleton()->QueryData(code.c_str(), &lists[0], &lists[1], &lists[2],
                                                           &lists[3]);
    int32_t usage = -1;
    for (CandList& list : lists) {
      for (const CCandNode* node : list) {
        if (node->m_sWord == word && node->m_sCode == code) usage = node->m_nFreq;
      }
      ClearVectorObject2(&list);
    }
    return usage;
  }

  WuBiQuery query_;
};

TEST_F(WuBiQueryTest, ResultListForTypedCodes) {
  struct Case {
    const char* code;
    std::vector<std::string> words;
  } cases[] = {
      // Recent word first (standing for its dictionary twin); the exact group
      // by usage, length and total; the English word fourth; then the longer
      // codes by total, with 工 kept where the exact group placed it.
      {"abc", {"区", "用户", "式", "abc", "地区", "工", "短语", "花园", "戈", "34", "前缀"}},
      // Two letters: no user phrases, but the short phrase and the English word.
      {"ab", {"简短", "地区", "工", "ab", "花园", "区", "戈", "式", "34"}},
      // One letter: a one-letter English word is never shown.
      {"a", {"啊", "地区", "工", "花园", "区", "戈", "式", "34"}},
      // A custom phrase at its position 1.
      {"abcd", {"自定", "工", "戈"}},
      {"q", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(query_.QueryData(c.code), 1);
    EXPECT_EQ(Words(query_.GetVectorCandNode()), c.words) << c.code;
  }

  query_.QueryData("abc");
  const struct {
    const char* word;
    int32_t type;
  } types[] = {{"区", MB_LATELY},   {"用户", MB_WB_USER}, {"式", MB_WB_DICT},
               {"abc", MB_EN_DICT}, {"短语", MB_DUANYU},  {"前缀", MB_WB_USER}};
  for (const auto& t : types) {
    const CCandNode* node = query_.GetCandNodeByCandWord(t.word);
    ASSERT_NE(node, nullptr) << t.word;
    EXPECT_EQ(node->m_nType, t.type) << t.word;
  }
  EXPECT_EQ(query_.GetCandSplit(), "abc");
}

TEST_F(WuBiQueryTest, PickLearnsWhereTheWordCameFrom) {
  query_.QueryData("abc");
  for (const char* word : {"区", "式", "用户", "短语", "前缀", "不在结果"})
    EXPECT_EQ(query_.SelectCand(word), 1);

  // The recent word moves to the top position of its code; its dictionary twin is not counted.
  EXPECT_EQ(Rows("select Word, Pos, Freq from LatelyUserPhraseV1 where Word='区'"),
            std::vector<std::string>{"区|5|2"});
  EXPECT_EQ(DictUsage("abc", "区"), 0);
  EXPECT_EQ(DictUsage("abc", "式"), 4);
  EXPECT_EQ(Rows("select Code, Word, Freq from WuBiUserPhraseV1 where Freq != 9 order by ID"),
            (std::vector<std::string>{"abc|用户|6", "abcx|前缀|3"}));
  EXPECT_EQ(Rows("select Word, Freq from DuanYuUserPhraseV1 where Code='abc'"),
            std::vector<std::string>{"短语|1"});
  // Only the picked recent word was recorded.
  EXPECT_EQ(Rows("select count(*) from LatelyUserPhraseV1"), std::vector<std::string>{"2"});
}

TEST_F(WuBiQueryTest, ResetLeavesNoViewOnFreedNodes) {
  query_.QueryData("abc");
  const std::vector<std::string> before = Words(query_.GetVectorCandNode());
  query_.SelectCand("式");
  EXPECT_EQ(query_.Query9GData("2"), 1);
  EXPECT_EQ(query_.QuerySelect9GData("", "2"), 1);
  EXPECT_EQ(Words(query_.GetVectorCandNode()), before);  // the nine-key calls keep the last result

  query_.ResetObject();
  EXPECT_TRUE(query_.GetVectorCandNode()->empty());
  EXPECT_EQ(query_.GetCandNodeByCandWord("式"), nullptr);
  EXPECT_EQ(query_.SelectCand("式"), 1);
  EXPECT_EQ(DictUsage("abc", "式"), 4);
}

TEST(WuBiQueryOrdering, CustomPhrasesTakeTheirPlaces) {
  struct Case {
    size_t results;
    std::vector<std::pair<std::string, uint16_t>> custom;  // word, position
    std::vector<std::string> expected;
  } cases[] = {
      {0, {{"X", 5}}, {"X"}},
      {3, {{"X", 1}, {"Y", 0}}, {"Y", "X", "A", "B", "C"}},  // both to the front, the later first
      {3, {{"X", 3}}, {"A", "B", "C", "X"}},                 // a position equal to the count appends
      {3, {{"X", 2}}, {"A", "X", "B", "C"}},
      {3, {{"X", 2}, {"Y", 2}}, {"A", "Y", "X", "B", "C"}},  // counted against the growing list
      {3, {{"B", 1}}, {"A", "B", "C"}},                      // a word already shown is not placed again
  };
  for (const Case& c : cases) {
    TestWuBiQuery query;
    for (size_t i = 0; i < c.results; ++i) query.ExactSingles().push_back(Made(std::string(1, 'A' + i)));
    for (const auto& [word, pos] : c.custom) query.Custom().push_back(Made(word, pos, 0, MB_WB_CUSTOM));
    query.FillResult();
    EXPECT_EQ(Words(query.GetVectorCandNode()), c.expected) << c.results << " results";
  }
}

TEST(WuBiQueryOrdering, MaximumBoundsTheGroupsButNotCustomOrEnglish) {
  TestWuBiQuery query;
  query.SetMaxCandSize(5);
  for (int i = 0; i < 10; ++i) query.ExactSingles().push_back(Made(std::string(1, 'a' + i), 0, i));
  query.PartSingles().push_back(Made("longer", 0, 99));
  query.Custom().push_back(Made("custom", 1, 0, MB_WB_CUSTOM));
  query.English().push_back(Made("english", 0, 0, MB_EN_DICT));
  query.FillResult();
  EXPECT_EQ(Words(query.GetVectorCandNode()),
            (std::vector<std::string>{"custom", "j", "i", "english", "h", "g", "f"}));
}

TEST_F(WuBiQueryTest, AutoMadePhrasesAreOfferedAndStoredWhenPicked) {
  CAutoMakeManager* maker = SolSingleton<CAutoMakeManager>::Singleton();
  maker->SetMode(CAutoMakeManager::kModeStore);
  maker->SetCodeSource([](const std::string& word) {
    return word.size() == 2 ? std::vector<std::string>{"abce"} : std::vector<std::string>{};
  });
  for (const char* commit : {"1", "2", "3", "4"}) maker->SetWord(commit);

  // 34 is a dictionary word of the code, so only 12 and 23 are made candidates.
  query_.QueryData("abce");
  EXPECT_EQ(Words(query_.GetVectorCandNode()), (std::vector<std::string>{"12", "23", "34", "花园"}));
  EXPECT_EQ(query_.GetCandNodeByCandWord("12")->m_nType, MB_WB_USER);

  query_.SelectCand("12");
  EXPECT_EQ(Rows("select Code, Word, Freq from WuBiUserPhraseV1 where Code='abce'"),
            std::vector<std::string>{"abce|12|1"});
  query_.QueryData("abce");
  EXPECT_EQ(Words(query_.GetVectorCandNode()), (std::vector<std::string>{"23", "12", "34", "花园"}));
  EXPECT_GE(query_.GetCandNodeByCandWord("12")->m_nID, 1);
}

// A table built from a source whose weights make a phrase at least 100 times
// as used as every character of its code: the phrase comes first, until the
// typist's own picks say otherwise.
TEST_F(WuBiQueryTest, BuiltTablePutsAFarMoreUsedPhraseBeforeTheCharacter) {
  tavrini::test::WriteFile(Folder() + "source.yaml",
                           "...\n"
                           "第一\ttxgg\t445000000\n"
                           "第五\ttxgg\t78100000\n"  // 1,033 times 鳘: first as well
                           "鳘\ttxgg\t75600\n"
                           "究竟\tpwuj\t46900000\n"  // 66 times 窨: after it
                           "空间\tpwuj\t419000000\n"
                           "窨\tpwuj\t707000\n"
                           "工\tqq\t500\n"  // no phrase: the characters as before
                           "啊\tqq\t100\n");
  const std::string built = Folder() + "built/";
  std::filesystem::create_directories(built);
  ASSERT_EQ(RunWubi({Folder() + "source.yaml", built}), 0);
  SolSingleton<CWuBiDataManager>::Release();
  ASSERT_EQ(SolSingleton<CWuBiDataManager>::Singleton()->Init(built.c_str()), 1);

  const struct {
    const char* code;
    std::vector<std::string> words;
  } cases[] = {
      {"txgg", {"第一", "第五", "鳘"}},
      {"pwuj", {"空间", "窨", "究竟"}},
      {"qq", {"工", "啊"}},
  };
  for (const auto& c : cases) {
    query_.QueryData(c.code);
    EXPECT_EQ(Words(query_.GetVectorCandNode()), c.words) << c.code;
  }
  EXPECT_EQ(DictUsage("txgg", "第一"), 1);
  EXPECT_EQ(DictUsage("txgg", "鳘"), 0);

  // A pick of the character ties it with the phrases, and the shorter word leads.
  query_.QueryData("txgg");
  query_.SelectCand("鳘");
  query_.QueryData("txgg");
  EXPECT_EQ(Words(query_.GetVectorCandNode()), (std::vector<std::string>{"鳘", "第一", "第五"}));
}

TEST_F(WuBiQueryTest, FullDictionaryBringsCommonWords) {
  const std::filesystem::path dict = tavrini::test::FullDictDir();
  if (dict.empty() || !std::filesystem::exists(dict / "wb.idx"))
    GTEST_SKIP() << "full dictionaries not built";
  SolSingleton<CWuBiDataManager>::Release();
  ASSERT_EQ(SolSingleton<CWuBiDataManager>::Singleton()->Init((dict.string() + "/").c_str()), 1);
  query_.SetMaxCandSize(180);
  // Full codes that rare characters of the source share with everyday words,
  // and (from txgg on) full codes whose GB2312 character the source uses at
  // most a hundredth as much as a phrase.
  const std::pair<const char*, const char*> firsts[] = {
      {"wqvb", "你好"}, {"khlg", "中国"}, {"pywf", "社会"}, {"thnn", "自己"},
      {"wcng", "公司"}, {"adpu", "其实"}, {"adqq", "基金"}, {"txgg", "第一"},
      {"dmjg", "而是"}, {"pwuj", "空间"}, {"fulk", "增加"}, {"thsu", "怎样"},
      {"dmyy", "而言"}, {"cbth", "预算"}, {"dglg", "三国"}, {"fgkh", "十足"},
  };
  for (const auto& [code, word] : firsts) {
    query_.QueryData(code);
    const std::vector<std::string> words = Words(query_.GetVectorCandNode());
    ASSERT_FALSE(words.empty()) << code;
    EXPECT_EQ(words.front(), word) << code;
  }
}

}  // namespace
