// Ordering of gathered candidates into the result, and association lookup.
#include <gtest/gtest.h>

#include "engine/base/SolSingleton.h"
#include "engine/lexicons/BaseQuery.h"
#include "engine/lexicons/LianXiangDataManager.h"
#include "tests/engine/lexicons/DictBytes.h"
#include "tests/support/TestSupport.h"

using tavrini::test::TempDir;
using tavrini::test::WriteFile;

namespace {

// Every abstract hook is stubbed to do nothing or return 1, so only BaseQuery's own ordering and
// association code runs. The accessors hand out its protected lists.
class TestQuery : public BaseQuery {
 public:
  int FillResult() override { return 1; }
  int QueryData(const std::string&) override { return 1; }
  int Query9GData(const std::string&) override { return 1; }
  int QuerySelect9GData(const std::string&, const std::string&) override { return 1; }
  void DoOrderCustomPhraseVectorCandNode() override {}
  int SelectCand(const std::string&) override { return 1; }

  CandList& Lately() { return *m_pLatelyList; }
  CandList& Phrases() { return *m_pPhraseList; }
  CandList& English() { return *m_pEnglishList; }
  // Reads the ordered result list that the DoOrder calls fill.
  std::vector<std::string> Result() {
    std::vector<std::string> words;
    for (const CCandNode* node : *GetVectorCandNode()) words.push_back(node->m_sWord);
    return words;
  }
};

// Returns a heap node. Nodes put into the query's own lists are left to the query; the test frees
// its extra list itself with DeleteVectorCandNode.
CCandNode* Node(const std::string& word, int32_t usage = 0, int32_t total = 0,
                const std::string& code = "c") {
  auto* node = new CCandNode();
  node->m_sWord = word;
  node->m_sCode = code;
  node->m_nFreq = usage;
  node->m_nTotalFreq = total;
  return node;
}

class BaseQueryTest : public ::testing::Test {
 protected:
  void SetUp() override { query_.Init(); }
  TestQuery query_;
};

TEST_F(BaseQueryTest, OrderingAdmitsEachWordOnceUpToTheMaximum) {
  query_.SetMaxCandSize(2);
  query_.Phrases() = {Node("A", 1), Node("A", 2), Node("H", 65535), Node("B", 3), Node("C", 4)};
  // With no comparator the list keeps its given order. The second "A" is a repeat, "H" with
  // frequency 65535 is never placed although there is room, and the maximum of 2 stops after "B".
  query_.DoOrderVectorCandNode(&query_.Phrases(), nullptr, false);
  EXPECT_EQ(query_.Result(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(query_.GetCandNodeByCandWord("A"), query_.Phrases()[0]);  // the first node stands for its word
  EXPECT_EQ(query_.GetCandNodeByCandWord("H"), nullptr);
  EXPECT_EQ(query_.GetCandNodeByCandWord(""), nullptr);
  EXPECT_EQ(query_.GetCandSplit(), "c");

  // A second list never brings a word back, and stable sorting keeps ties in order.
  query_.SetMaxCandSize(10);
  auto* second = new CandList{Node("D", 0, 1), Node("B", 0, 9), Node("E", 0, 1)};
  // Whether or not the comparator reorders D, B, E, "B" is skipped as already placed. D and E,
  // tied at 1, follow the existing results in their given order.
  query_.DoOrderVectorCandNode(second, MatchCandNodeOrder, false);
  EXPECT_EQ(query_.Result(), (std::vector<std::string>{"A", "B", "D", "E"}));
  BaseQuery::DeleteVectorCandNode(second);
}

TEST_F(BaseQueryTest, RecentWordAbsorbsItsDictionaryTwin) {
  query_.Lately() = {Node("中国", 0, 99, "khlg")};
  CCandNode* twin = Node("中国", 7, 12, "khlg");
  twin->m_nBaseFreq = 5;
  twin->m_nPos = 3;
  query_.Phrases() = {twin, Node("中国", 1, 1, "kh"), Node("跑车", 0, 0, "khlg")};
  // The recent list is ordered first, with the flag set. When the dictionary list follows, its
  // node with the same word and code "khlg" gives its counts and position to the recent node, and
  // the "kh" node is dropped as a repeat word.
  query_.DoOrderVectorCandNode(&query_.Lately(), MatchCandNodeOrder, true);
  query_.DoOrderVectorCandNode(&query_.Phrases(), nullptr, false);
  EXPECT_EQ(query_.Result(), (std::vector<std::string>{"中国", "跑车"}));
  const CCandNode* recent = query_.Lately()[0];
  EXPECT_EQ(query_.GetCandNodeByCandWord("中国"), recent);
  EXPECT_EQ(recent->m_bPart, 1);
  EXPECT_EQ(recent->m_nBaseFreq, 5);
  EXPECT_EQ(recent->m_nFreq, 7);
  EXPECT_EQ(recent->m_nTotalFreq, 12);
  EXPECT_EQ(recent->m_nPos, 3);
  // IsFindCandNode needs both the code and the word to match exactly; "k", a prefix of "kh", does
  // not count.
  EXPECT_TRUE(BaseQuery::IsFindCandNode("kh", "中国", &query_.Phrases()));
  EXPECT_FALSE(BaseQuery::IsFindCandNode("k", "中国", &query_.Phrases()));
}

TEST_F(BaseQueryTest, EnglishWordsGoToTheFourthPlace) {
  // Fewer than four results: appended. Five: inserted at index 3, the later before the earlier.
  for (const size_t results : {2u, 5u}) {
    TestQuery query;
    query.Init();
    for (size_t i = 0; i < results; ++i)
      query.Phrases().push_back(Node(std::string(1, static_cast<char>('0' + i))));
    query.DoOrderVectorCandNode(&query.Phrases(), nullptr, false);
    query.English() = {Node("e2", 1), Node("e1", 5)};
    // With two results, e1 and e2 are appended after "1". With five, each goes in at index 3, so
    // e2, placed second, pushes e1 to index 4, ahead of "3".
    query.DoOrderYYSamePhraseVectorCandNode();
    const std::vector<std::string> expected =
        results == 2 ? std::vector<std::string>{"0", "1", "e1", "e2"}
                     : std::vector<std::string>{"0", "1", "2", "e2", "e1", "3", "4"};
    EXPECT_EQ(query.Result(), expected);
  }
  // One letter is never placed, and only the first three are examined.
  TestQuery query;
  query.Init();
  query.Phrases() = {Node("go"), Node("x")};
  query.DoOrderVectorCandNode(&query.Phrases(), nullptr, false);
  query.English() = {Node("a", 9), Node("b", 8), Node("go", 7), Node("gone", 6)};
  // Of the first three English words, "a" and "b" are single letters and "go" is already a result,
  // so no new word is added.
  query.DoOrderYYSamePhraseVectorCandNode();
  EXPECT_EQ(query.Result(), (std::vector<std::string>{"go", "x"}));
  EXPECT_EQ(query.GetVectorCandNode()->front(), query.English()[2]);  // the English twin takes the front
}

TEST_F(BaseQueryTest, SplitSizeKeepsTheSmallest) {
  // Of 3, 2 and 4, the split size 2 is the one kept.
  for (int size : {3, 2, 4}) query_.SetSplitSize(size);
  query_.Phrases() = {Node("x")};
  // ResetObject empties the gathered lists. After it, as on a freshly initialised query,
  // GetCandSplit is empty even once sizes are set again.
  query_.ResetObject();
  EXPECT_TRUE(query_.Phrases().empty());
  query_.SetSplitSize(4);
  query_.SetSplitSize(5);
  EXPECT_EQ(query_.GetCandSplit(), "");
  TestQuery fresh;
  fresh.Init();
  EXPECT_EQ(fresh.GetCandSplit(), "");
}

class AssociationQueryTest : public BaseQueryTest {
 protected:
  void SetUp() override {
    BaseQueryTest::SetUp();
    using dictbytes::Phrase;
    // A negative weight builds an unweighted node with weight 0.
    auto p = [](char16_t c, int weight, std::vector<Phrase> children = {}) {
      return Phrase{c, weight >= 0, static_cast<uint16_t>(weight < 0 ? 0 : weight), std::move(children)};
    };
    // 中国 { 中国人(9), 中国民人(8), 中国话(3) }, abc中国 { abc中国人(4) }
    const std::vector<Phrase> firsts = {
        p(u'中', -1, {p(u'国', 1, {p(u'人', 9), p(u'民', -1, {p(u'人', 8)}), p(u'话', 3)})}),
        p(u'a', -1, {p(u'b', -1, {p(u'c', -1, {p(u'中', -1, {p(u'国', 2, {p(u'人', 4)})})})})}),
    };
    WriteFile(dir_.file("lx.dat"), dictbytes::Association(firsts).bytes);
    ASSERT_EQ(SolSingleton<CLianXiangDataManager>::Singleton()->Init((dir_.path().string() + "/").c_str()),
              1);
  }
  // The singleton is released after each test, so the next SetUp loads its own file.
  void TearDown() override { SolSingleton<CLianXiangDataManager>::Release(); }

  std::vector<std::string> Words(const CandList* list) {
    std::vector<std::string> words;
    for (const CCandNode* node : *list) words.push_back(node->m_sWord);
    return words;
  }
  TempDir dir_;
};

TEST_F(AssociationQueryTest, ContinuationsOfTheCommittedText) {
  EXPECT_EQ(query_.FindLX("中国"), 1);
  // Only the continuation after the committed text is offered, heaviest first: 人 (9), 民人 (8), 话
  // (3). 中国 itself carries weight 1 but is not listed.
  EXPECT_EQ(Words(query_.QueryLXCandNode("中国")), (std::vector<std::string>{"人", "民人", "话"}));
  query_.SetMaxCandSize(2);
  // The candidate maximum of 2 also caps the association list.
  EXPECT_EQ(Words(query_.QueryLXCandNode("中国")), (std::vector<std::string>{"人", "民人"}));

  // The text is cut by its characters, whatever their byte lengths.
  query_.SetMaxCandSize(100);
  // "abc" is three one-byte characters and 中国 is two three-byte ones, so the key is five
  // characters along the a-b-c-中-国 path.
  EXPECT_EQ(Words(query_.QueryLXCandNode("abc中国")), (std::vector<std::string>{"人"}));

  // Refused texts empty the list.
  for (const std::string& text :
       {std::string("中a"), std::string(513, 'a'), std::string(), std::string("\xff\xfe\xfd")}) {
    // The list is refilled before each text, so an empty list afterwards was emptied by that text.
    ASSERT_FALSE(query_.QueryLXCandNode("中国")->empty());
    EXPECT_EQ(query_.FindLX(text), 0);
    EXPECT_TRUE(query_.QueryLXCandNode(text)->empty());
  }
  EXPECT_EQ(query_.FindLX("天下"), 0);
}

TEST_F(AssociationQueryTest, ContinuationsOfTenCharactersOrMoreAreNotOffered) {
  using dictbytes::Phrase;
  auto p = [](char16_t c, int weight, std::vector<Phrase> children = {}) {
    return Phrase{c, weight >= 0, static_cast<uint16_t>(weight < 0 ? 0 : weight), std::move(children)};
  };
  // 甲乙 followed by one to eight more characters, the shorter the heavier.
  const std::u16string rest = u"一二三四五六七八";
  Phrase chain = p(rest.back(), 13);
  // The chain is built from the tail: i runs from 6 down to 0 with weight 20 - i, so 一 gets 20,
  // falling to 14 at 七, and 八 keeps 13.
  for (size_t i = rest.size() - 1; i-- > 0;) chain = p(rest[i], static_cast<int>(20 - i), {chain});
  WriteFile(dir_.file("lx.dat"), dictbytes::Association({p(u'甲', -1, {p(u'乙', 1, {chain})})}).bytes);
  ASSERT_EQ(SolSingleton<CLianXiangDataManager>::Singleton()->Init((dir_.path().string() + "/").c_str()), 1);
  const CandList* list = query_.QueryLXCandNode("甲乙");
  std::vector<size_t> lengths;
  // Each of these characters takes three bytes in UTF-8, so bytes / 3 counts characters.
  for (const CCandNode* node : *list) lengths.push_back(node->m_sWord.size() / 3);
  // The eight-character continuation would make 10 characters with 甲乙 and is left out. The rest
  // come shortest first because the shorter ones weigh more.
  EXPECT_EQ(lengths, (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
