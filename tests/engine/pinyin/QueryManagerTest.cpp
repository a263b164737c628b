// The query manager: routing of splits into the buckets, the survival of one
// composed sentence, and the release of borrowed candidates after a choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/pinyin/QueryTestSupport.h"

namespace {

using querytest::LexiconFixture;
using querytest::Node;

class QueryManagerTest : public LexiconFixture {
 protected:
  // Calls the given getter on the shared query manager and returns its list by reference, so a
  // test can read, assign or clear the manager's own bucket in place.
  CandList& Bucket(CandList* (CPinYinQueryManager::*getter)()) { return *(QueryManager()->*getter)(); }
  CandList& SingleSame() { return Bucket(&CPinYinQueryManager::GetPYSingleSameVectorCandNode); }
  CandList& SingleMatch() { return Bucket(&CPinYinQueryManager::GetPYSingleMatchVectorCandNode); }
  CandList& PhraseSame() { return Bucket(&CPinYinQueryManager::GetPYPhraseSameVectorCandNode); }
  CandList& PhraseMatch() { return Bucket(&CPinYinQueryManager::GetPYPhraseMatchVectorCandNode); }
  CandList& PhraseAbnormal() { return Bucket(&CPinYinQueryManager::GetPYPhraseAbnormalVectorCandNode); }

  // Stops at the first candidate of type MB_PY_SENTENCE; an empty list gives false.
  static bool HasSentence(const CandList& list) {
    for (const CCandNode* node : list) {
      if (node->m_nType == MB_PY_SENTENCE) return true;
    }
    return false;
  }
};

// Each reading is six bytes long with its apostrophe, and the test expects the minimum split size
// to be 6.
TEST_F(QueryManagerTest, NineKeyReadingsSetTheSplitSizeInBytes) {
  std::vector<std::string> readings{"ni'hao", "ni'gao"};
  QueryManager()->Query9GData(&readings);
  EXPECT_EQ(QueryManager()->GetMinSplitSize(), 6);
  // ni'hao is queried first: its phrase is in phrase same, with 你高 of the second reading.
  EXPECT_EQ(Words(PhraseSame()), (std::vector<std::string>{"你好", "你高"}));
}

// Each case puts hand-made candidates into phrase same and runs OnlyOneCheck against the code
// "nihao". Read in order, the case names give the ranking: any phrase beats a sentence; then a
// shorter pinyin; then a pinyin equal to the code, whatever the frequencies; then the lower
// weight; then the higher frequency; then the earlier candidate. A sentence with no Latin letters
// beats one that has them.
TEST_F(QueryManagerTest, OnlyOneComposedSentenceSurvives) {
  struct Case {
    const char* name;
    std::vector<CCandNode*> phraseSame;
    std::vector<std::string> expected;
  };
  // Builds one sentence candidate; weight defaults to 1 and frequency to 0, so cases that leave
  // them out tie on both.
  auto sentence = [](const char* word, const char* pinyin, uint16_t weight = 1, int32_t freq = 0) {
    CCandNode* node = Node(word, MB_PY_SENTENCE, freq);
    node->m_sPinYin = pinyin;
    node->m_nWeight = weight;
    return node;
  };
  std::vector<Case> cases = {
      {"a lone sentence stays, letters and all", {sentence("ni好", "nihao")}, {"ni好"}},
      {"a phrase beats every sentence",
       {sentence("你号", "nihao"), Node("你好", MB_PY_PHRASE), sentence("尼好", "nihao")},
       {"你好"}},
      {"the shorter sentence", {sentence("你好啊", "nihaoa"), sentence("尼号", "nihao")}, {"尼号"}},
      {"the typed pinyin, whatever the frequencies",
       {sentence("你高", "nigao", 1, 900), sentence("尼号", "nihao", 5, 1)},
       {"尼号"}},
      {"then the lightest", {sentence("你号", "nihao", 2, 900), sentence("尼号", "nihao", 1, 1)}, {"尼号"}},
      {"then the most frequent",
       {sentence("你号", "nihao", 1, 1), sentence("尼号", "nihao", 1, 9)},
       {"尼号"}},
      {"the first of equals", {sentence("你号", "nihao"), sentence("尼号", "nihao")}, {"你号"}},
      {"no letters beats letters", {sentence("你ka", "nika"), sentence("尼号", "nihao")}, {"尼号"}},
  };
  std::vector<std::string> readings{"ni'hao", "ni'gao"};
  // Runs once, before all the cases, so that every case uses the manager state this nine-key query
  // leaves behind; each case then replaces only the phrase same list.
  QueryManager()->Query9GData(&readings);  // a split size of 6 bytes
  // Single same is emptied here so that it does not carry the nine-key query's characters into the
  // cases.
  ClearVectorObject2(&SingleSame());
  for (Case& c : cases) {
    // The bucket and the case now point at the same nodes.
    PhraseSame() = c.phraseSame;
    QueryManager()->OnlyOneCheck("nihao");
    EXPECT_EQ(Words(PhraseSame()), c.expected) << c.name;
    // The bucket is emptied without releasing anything first; the nodes are then released once,
    // through the case's own vector, which still lists every node the case began with.
    PhraseSame().clear();
    ClearVectorObject2(&c.phraseSame);
  }
}

// "xian" is a single syllable. The character 先 lands in single same, and the phrase 西安 (xi an)
// goes to phrase abnormal; no composed sentence may appear there.
TEST_F(QueryManagerTest, CodeOfOneSyllableSendsPhrasesAside) {
  QueryManager()->QueryData("xian", true);
  EXPECT_EQ(Words(SingleSame()), (std::vector<std::string>{"先"}));
  EXPECT_TRUE(PhraseSame().empty());
  EXPECT_TRUE(PhraseMatch().empty());
  EXPECT_TRUE(SingleMatch().empty());
  EXPECT_EQ(Words(PhraseAbnormal()), (std::vector<std::string>{"西安"}));
  EXPECT_FALSE(HasSentence(PhraseAbnormal()));
}

// "fangan" can split as fang'an or fan'gan. Each split yields one phrase: one goes to phrase same
// and the other to phrase abnormal. Either assignment is accepted.
TEST_F(QueryManagerTest, LaterSplitAfterAPhraseGoesAside) {
  QueryManager()->QueryData("fangan", true);
  ASSERT_EQ(PhraseSame().size(), 1u);
  ASSERT_EQ(PhraseAbnormal().size(), 1u);
  const std::vector<std::string> both{PhraseSame().front()->m_sWord, PhraseAbnormal().front()->m_sWord};
  EXPECT_TRUE(both == (std::vector<std::string>{"方案", "反感"}) ||
              both == (std::vector<std::string>{"反感", "方案"}));
}

// The lexicon has no phrase for the whole code, so a sentence 你好中国 is composed and is the only
// entry in phrase same. Single match starts with 你.
TEST_F(QueryManagerTest, ComposedSentenceWhenNoPhraseSpellsTheCode) {
  QueryManager()->QueryData("nihaozhongguo", true);
  ASSERT_EQ(PhraseSame().size(), 1u);
  EXPECT_EQ(PhraseSame().front()->m_sWord, "你好中国");
  EXPECT_EQ(Words(SingleMatch()).front(), "你");
}

TEST_F(QueryManagerTest, NoSplitLeavesEverythingEmpty) {
  // The three codes are empty, digits only, and apostrophes only; none of them yields a syllable.
  for (const char* code : {"", "123", "'''"}) {
    QueryManager()->QueryData(code, true);
    // The test expects 100 as the minimum split size whenever nothing was split.
    EXPECT_EQ(QueryManager()->GetMinSplitSize(), 100) << code;
    EXPECT_TRUE(SingleSame().empty() && PhraseSame().empty() && PhraseAbnormal().empty()) << code;
  }
}

TEST_F(QueryManagerTest, AChoiceLeavesNoBucketPointingAtFreedCandidates) {
  QueryManager()->QueryData("nihaozhongguo", true);
  ASSERT_FALSE(PhraseSame().empty());
  // SelectData has to empty the buckets that only borrow candidates, and the composer's sentence
  // cache along with them.
  QueryManager()->SelectData();
  EXPECT_TRUE(PhraseSame().empty());
  EXPECT_TRUE(PhraseMatch().empty());
  EXPECT_TRUE(PhraseAbnormal().empty());
  EXPECT_TRUE(Composer()->GetSentenceCache()->empty());
  // The next query works on fresh caches.
  QueryManager()->QueryData("nihaozhongguo", true);
  EXPECT_EQ(Words(PhraseSame()), (std::vector<std::string>{"你好中国"}));
}

}  // namespace
