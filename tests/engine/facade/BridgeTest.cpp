// The bridge: how candidate lists become shown words, the setters and getters,
// and what the operations answer where the engine has nothing.
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/CommonUtil.h"
#include "engine/facade/LexiconOperation.h"
#include "tests/engine/facade/EngineFixture.h"

namespace {

using facadetest::EngineTest;

struct OwnedList {
  ~OwnedList() { ClearVectorObject2(&list); }
  void Add(const std::string& word, const std::string& code) {
    auto* node = new CCandNode();
    node->m_sWord = word;
    node->m_sCode = code;
    list.push_back(node);
  }
  CandList list;
};

TEST(BridgeFreshEngineTest, StartsWithNoInputMethodAndSimplifiedCharacters) {
  SolSingleton<CDBTableQuery>::Release();
  EXPECT_EQ(CLexiconWrapper::getInputMethod(), 0);
  EXPECT_EQ(SolSingleton<CDBTableQuery>::Singleton()->GetCharacterSet(), CS_SIMPLIFIED);
  // No query object: every list is empty, the split text too.
  EXPECT_TRUE(CLexiconWrapper::queryNormal("nihao").empty());
  EXPECT_TRUE(CLexiconWrapper::querySelect("", "64426").empty());
  EXPECT_EQ(CLexiconWrapper::getCandSplit(), "");
  SolSingleton<CDBTableQuery>::Release();
}

TEST(BridgeFreshEngineTest, CharacterSetOtherThanTraditionalMeansSimplified) {
  const struct {
    long given;
    CharacterSet stored;
  } cases[] = {
      {0, CS_SIMPLIFIED}, {1, CS_SIMPLIFIED}, {2, CS_TRADITIONAL}, {3, CS_SIMPLIFIED}, {-2, CS_SIMPLIFIED}};
  for (const auto& c : cases) {
    CLexiconWrapper::setCharacterSet(c.given);
    EXPECT_EQ(SolSingleton<CDBTableQuery>::Singleton()->GetCharacterSet(), c.stored) << c.given;
  }
  SolSingleton<CDBTableQuery>::Release();
}

TEST(BridgeWordsTest, WubiWordsCarryTheRestOfTheirCode) {
  SolSingleton<CDBTableQuery>::Release();
  CLexiconWrapper::setInputMethod(WB_26);
  OwnedList candidates;
  candidates.Add("你好", "wqvb");  // longer code: the rest follows the word
  candidates.Add("你", "wq");      // the typed code itself: nothing follows
  candidates.Add("他", "wb");      // another code: nothing follows
  candidates.Add("工", "wqaa");    // one word, two codes: two entries
  candidates.Add("工", "wqab");
  candidates.Add("你好", "wqvb");  // a repeat is dropped
  const std::string typed = "wq";
  EXPECT_EQ(CLexiconOperation::CandidateWords(&candidates.list, &typed, true),
            (std::vector<std::string>{"你好vb", "你", "他", "工aa", "工ab"}));

  // An empty typed code begins every code; outside Wubi nothing is appended.
  const std::string empty;
  EXPECT_EQ(CLexiconOperation::CandidateWords(&candidates.list, &empty, true).front(), "你好wqvb");
  CLexiconWrapper::setInputMethod(PY_26);
  EXPECT_EQ(CLexiconOperation::CandidateWords(&candidates.list, &typed, true).front(), "你好");
  SolSingleton<CDBTableQuery>::Release();
}

TEST(BridgeWordsTest, TraditionalFormsThatCoincideAreShownOnce) {
  SolSingleton<CDBTableQuery>::Release();
  CLexiconWrapper::setInputMethod(PY_26);
  CLexiconWrapper::setCharacterSet(2);
  OwnedList candidates;
  candidates.Add("中国", "a");
  candidates.Add("中國", "b");
  candidates.Add("你好", "c");
  EXPECT_EQ(CLexiconOperation::CandidateWords(&candidates.list, nullptr, true),
            (std::vector<std::string>{"中國", "你好"}));
  // Association words keep their repeats.
  EXPECT_EQ(CLexiconOperation::CandidateWords(&candidates.list, nullptr, false),
            (std::vector<std::string>{"中國", "中國", "你好"}));
  EXPECT_TRUE(CLexiconOperation::CandidateWords(nullptr, nullptr, true).empty());
  SolSingleton<CDBTableQuery>::Release();
}

TEST_F(EngineTest, QueriesOfEachPadThroughTheBridge) {
  CLexiconWrapper::setInputMethod(PY_26);
  std::vector<std::string> words = CLexiconWrapper::queryNormal("nihao");
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words.front(), "你好");
  EXPECT_EQ(CLexiconWrapper::getCandSplit(), "ni'hao");
  // Readings belong to the nine-key pad only.
  EXPECT_TRUE(CLexiconWrapper::getFirst9GPyParse().empty());

  CLexiconWrapper::setInputMethod(PY_9G);
  words = CLexiconWrapper::querySelect("", "64426");
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words.front(), "你好");
  EXPECT_EQ(CLexiconWrapper::getCandSplit(), "ni'hao");
  EXPECT_TRUE(Contains(CLexiconWrapper::getFirst9GPyParse(), "ni"));
  // Fixed syllables with no digits after them have no readings of their own;
  // those of the digits typed before must not stay beside the pad.
  CLexiconWrapper::querySelect("ni'hao", "");
  EXPECT_TRUE(CLexiconWrapper::getFirst9GPyParse().empty());

  CLexiconWrapper::setInputMethod(WB_26);
  EXPECT_EQ(CLexiconWrapper::queryNormal("wq"), (std::vector<std::string>{"你", "你好vb", "你们iy"}));
  EXPECT_EQ(CLexiconWrapper::getCandSplit(), "");
  // The Wubi pad has no nine-key query: an empty list, never the last one.
  EXPECT_TRUE(CLexiconWrapper::querySelect("", "94").empty());

  CLexiconWrapper::setInputMethod(PY_26);
  CLexiconWrapper::setCharacterSet(2);
  EXPECT_EQ(CLexiconWrapper::queryNormal("zhongguo").front(), "中國");
}

TEST_F(EngineTest, ShownWubiEntriesStandForTheirWordAlone) {
  CLexiconWrapper::setInputMethod(WB_26);
  ASSERT_EQ(CLexiconWrapper::queryNormal("wq"), (std::vector<std::string>{"你", "你好vb", "你们iy"}));
  const struct {
    const char* shown;
    const char* word;
  } cases[] = {
      {"你好vb", "你好"},
      {"你们iy", "你们"},
      {"你", "你"},
      {"你好vx", "你好vx"},  // no entry of the list: unchanged
  };
  for (const auto& c : cases) EXPECT_EQ(CLexiconWrapper::getCandWord(c.shown), c.word) << c.shown;
  // The rest of the code is cut after the traditional conversion, as it was appended.
  CLexiconWrapper::setCharacterSet(2);
  ASSERT_EQ(CLexiconWrapper::queryNormal("wqv"), std::vector<std::string>{"你好b"});
  EXPECT_EQ(CLexiconWrapper::getCandWord("你好b"), "你好");
  // Pinyin entries carry no code.
  CLexiconWrapper::setInputMethod(PY_26);
  CLexiconWrapper::queryNormal("nihao");
  EXPECT_EQ(CLexiconWrapper::getCandWord("你好"), "你好");
}

TEST_F(EngineTest, UserStoreOpensOnlyInAnExistingFolder) {
  EXPECT_TRUE(Engine()->IsUserStoreOpen());
  CLexiconWrapper::release();
  EXPECT_FALSE(Engine()->IsUserStoreOpen());
  // Nothing in the engine creates the database's folder.
  CLexiconWrapper::initDBSystem(DictFolder(), (dir_.path() / "nowhere").string() + "/");
  EXPECT_FALSE(Engine()->IsUserStoreOpen());
  CLexiconWrapper::setInputMethod(PY_26);
  EXPECT_EQ(CLexiconWrapper::queryNormal("nihao").front(), "你好");
}

TEST_F(EngineTest, AssociationWordsFollowPinyinAndWubiOnly) {
  CLexiconWrapper::setInputMethod(PY_26);
  const std::vector<std::string> words = CLexiconWrapper::getThinkVectorCandNode("你好");
  EXPECT_TRUE(Contains(words, "吗"));
  EXPECT_TRUE(Contains(words, "啊"));
  CLexiconWrapper::setInputMethod(WB_26);
  EXPECT_FALSE(CLexiconWrapper::getThinkVectorCandNode("你好").empty());
  for (long method : {0L, 5L, 6L}) {
    CLexiconWrapper::setInputMethod(method);
    EXPECT_TRUE(CLexiconWrapper::getThinkVectorCandNode("你好").empty()) << method;
  }
}

TEST_F(EngineTest, TraditionalTextsFindTheSameAssociationWordsConverted) {
  CLexiconWrapper::setCharacterSet(2);
  for (long method : {PY_26, PY_9G, WB_26}) {
    CLexiconWrapper::setInputMethod(method);
    // Texts as the keyboard committed them: in traditional characters, or in
    // characters that both sets share.
    EXPECT_EQ(CLexiconWrapper::getThinkVectorCandNode("中國"), std::vector<std::string>{"人"}) << method;
    EXPECT_EQ(CLexiconWrapper::getThinkVectorCandNode("你好"), (std::vector<std::string>{"嗎", "啊"}))
        << method;
  }
  CLexiconWrapper::setCharacterSet(1);
  EXPECT_EQ(CLexiconWrapper::getThinkVectorCandNode("中国"), std::vector<std::string>{"人"});
}

TEST_F(EngineTest, QuerySelectOutsideTheNineKeyPadNeverShowsACommittedList) {
  CLexiconWrapper::setInputMethod(PY_26);
  ASSERT_FALSE(CLexiconWrapper::queryNormal("zhongguoren").empty());
  EXPECT_TRUE(CLexiconWrapper::selectCand("中国人", {}, ""));
  // The composer's candidates are gone: nothing may still point at them.
  EXPECT_TRUE(CLexiconWrapper::querySelect("", "94664486").empty());
  EXPECT_EQ(CLexiconWrapper::getCandSplit(), "");
  EXPECT_TRUE(Engine()->GetVectorCandNode()->empty());
}

TEST_F(EngineTest, EnglishPickShorterThanTheTypedCodeIsHeldBack) {
  for (long method : {5L, 6L}) {
    CLexiconWrapper::setInputMethod(method);
    if (method == 5) {
      CLexiconWrapper::queryNormal("hello");
      EXPECT_EQ(CLexiconWrapper::getCandSplit(), "hello");
    } else {
      CLexiconWrapper::querySelect("he'l", "56");
      EXPECT_EQ(Engine()->GetQueryCode(), "hel56");
    }
    EXPECT_FALSE(CLexiconWrapper::selectCand("hel", {}, "")) << method;
    EXPECT_TRUE(CLexiconWrapper::selectCand("hello", {}, "")) << method;
  }
}

TEST_F(EngineTest, QueryCodeIsKeptForNineKeyWithoutFixedPinyinAndForEnglish) {
  const struct {
    long method;
    bool select;
    const char* fixed;
    const char* code;
    const char* kept;
  } cases[] = {
      {PY_9G, true, "", "64426", "64426"},  {PY_9G, true, "ni", "426", ""},
      {PY_26, false, "", "nihao", ""},      {WB_26, false, "", "wq", ""},
      {EN_26, false, "", "hello", "hello"},
  };
  for (const auto& c : cases) {
    CLexiconWrapper::setInputMethod(c.method);
    if (c.select) {
      CLexiconWrapper::querySelect(c.fixed, c.code);
    } else {
      CLexiconWrapper::queryNormal(c.code);
    }
    EXPECT_EQ(Engine()->GetQueryCode(), c.kept) << c.method << " " << c.code;
  }
}

TEST_F(EngineTest, SelectCandPinYinIgnoresItsArgument) {
  CLexiconWrapper::setInputMethod(PY_26);
  CLexiconWrapper::queryNormal("zhongguoren");
  ASSERT_FALSE(CLexiconWrapper::selectCand("中国", {}, ""));
  EXPECT_EQ(CLexiconWrapper::getSelectCandPinYin(""), "zhong'guo");
  EXPECT_EQ(CLexiconWrapper::getSelectCandPinYin("anything"), "zhong'guo");
}

}  // namespace
