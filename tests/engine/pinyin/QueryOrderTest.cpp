// The pinyin query object: the orderings of both pads over hand-made
// buckets (recent words, contacts, English words, interleaved phrases, the
// cap), and whole queries over the small lexicon and the full dictionaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pinyin/PinYinQuery.h"
#include "tests/engine/pinyin/QueryTestSupport.h"

namespace {

using querytest::LexiconFixture;
using querytest::Node;

// Opens the query object's own lists to the test.
class OpenQuery : public PinYinQuery {
 public:
  using PinYinQuery::m_nSplitSize;
  using PinYinQuery::m_pAssociationList;
  using PinYinQuery::m_pEnglishList;
  using PinYinQuery::m_pLatelyList;
  using PinYinQuery::m_pPhoneList1;
  using PinYinQuery::m_pPhoneList2;
  using PinYinQuery::m_pUserList;
};

// Each test gets a fresh lexicon and a fresh OpenQuery. Candidates are built by hand and put
// straight into the query manager's buckets, and the query object's ordering is then checked on
// them.
class QueryOrderTest : public LexiconFixture {
 protected:
  void SetUp() override {
    // The lexicon's managers are brought up before the query object is made.
    LexiconFixture::SetUp();
    query_ = std::make_unique<OpenQuery>();
  }
  void TearDown() override {
    // Teardown runs in this order: the query object first, then the nodes the borrowing buckets
    // point at, and the managers last.
    query_.reset();
    ClearVectorObject2(&borrowed_);
    LexiconFixture::TearDown();
  }

  // Puts hand-made candidates into a bucket the query manager owns (single
  // same, single match) or one that only borrows them (kept alive here).
  void Own(CandList* (CPinYinQueryManager::*getter)(), std::vector<CCandNode*> nodes) {
    // Appends to the bucket, so anything already in it stays ahead of the new nodes.
    CandList& bucket = *(QueryManager()->*getter)();
    bucket.insert(bucket.end(), nodes.begin(), nodes.end());
  }
  void Borrow(CandList* (CPinYinQueryManager::*getter)(), std::vector<CCandNode*> nodes) {
    // The nodes are also recorded in borrowed_, which releases them in TearDown, because a
    // borrowing bucket does not.
    Own(getter, nodes);
    borrowed_.insert(borrowed_.end(), nodes.begin(), nodes.end());
  }
  std::vector<std::string> Result() { return Words(*query_->GetVectorCandNode()); }

  // Characters of falling frequency: their order is the order given.
  static std::vector<CCandNode*> Singles(const std::vector<std::string>& words, int32_t first = 100) {
    std::vector<CCandNode*> nodes;
    // Total frequency starts at first and drops by one per word; for example, Singles({"一", "二"})
    // gives 100 and 99.
    for (const std::string& word : words) nodes.push_back(Node(word, MB_PY_SINGLE, first--));
    return nodes;
  }

  std::unique_ptr<OpenQuery> query_;
  // Holds every node that was placed in a borrowing bucket; it is emptied with ClearVectorObject2
  // in TearDown.
  CandList borrowed_;
};

// The recent word and the phrase same entry are both 你好; they merge into one MB_LATELY candidate
// that keeps the phrase's usage of 7.
TEST_F(QueryOrderTest, RecentWordStandsForTheSamePhrase) {
  query_->m_pLatelyList->push_back(Node("你好", MB_LATELY, 1));
  Borrow(&CPinYinQueryManager::GetPYPhraseSameVectorCandNode, {Node("你好", MB_PY_PHRASE, 50, 7)});
  Own(&CPinYinQueryManager::GetPYSingleSameVectorCandNode, Singles({"你"}));
  query_->FillResult();
  EXPECT_EQ(Result(), (std::vector<std::string>{"你好", "你"}));
  EXPECT_EQ(query_->GetVectorCandNode()->front()->m_nType, MB_LATELY);
  EXPECT_EQ(query_->GetVectorCandNode()->front()->m_nFreq, 7);  // the phrase's use, for the next ordering
}

// Phone list 1 comes first, then phone list 2. 乙 was already among the phrases, so it moves up
// behind the contacts and takes the contact type. After it comes the recent word 丙, then the
// phrase 甲.
TEST_F(QueryOrderTest, ContactsGoToTheTop) {
  query_->m_pLatelyList->push_back(Node("丙", MB_LATELY, 1));
  Borrow(&CPinYinQueryManager::GetPYPhraseSameVectorCandNode,
         {Node("甲", MB_PY_PHRASE, 50), Node("乙", MB_PY_PHRASE, 40)});
  query_->m_pPhoneList1->push_back(Node("张三", MB_PHONE_BOOK));
  query_->m_pPhoneList1->push_back(Node("乙", MB_PHONE_BOOK));  // already shown: moves up
  query_->m_pPhoneList2->push_back(Node("李四", MB_PHONE_BOOK));
  query_->FillResult();
  EXPECT_EQ(Result(), (std::vector<std::string>{"张三", "李四", "乙", "丙", "甲"}));
  EXPECT_EQ(query_->GetCandNodeByCandWord("乙")->m_nType, MB_PHONE_BOOK);
}

TEST_F(QueryOrderTest, EnglishWordAtPositionThree) {
  Own(&CPinYinQueryManager::GetPYSingleSameVectorCandNode, Singles({"一", "二", "三", "四", "五"}));
  query_->m_pEnglishList->push_back(Node("hello", MB_EN_DICT));
  query_->FillResult();
  // The English word takes index 3, behind the first three characters.
  EXPECT_EQ(Result(), (std::vector<std::string>{"一", "二", "三", "hello", "四", "五"}));
}

// The user phrase has a usage of 1, and with it present the composed sentence is left out of the
// result entirely.
TEST_F(QueryOrderTest, UserPhrasesHideAComposedSentence) {
  query_->m_pUserList->push_back(Node("你号", MB_PY_USER, 0, 1));
  Borrow(&CPinYinQueryManager::GetPYPhraseSameVectorCandNode, {Node("你好", MB_PY_SENTENCE, 0)});
  query_->FillResult();
  EXPECT_EQ(Result(), (std::vector<std::string>{"你号"}));
}

TEST_F(QueryOrderTest, OneSyllableSpreadsAbnormalPhrasesAmongCharacters) {
  // With a split size of 1, phrase abnormal entries are spread through the characters, landing at
  // indexes 3 and 6. The test expects the abnormal match 西安市 to be left out despite its total of
  // 99.
  query_->m_nSplitSize = 1;
  Own(&CPinYinQueryManager::GetPYSingleSameVectorCandNode,
      Singles({"一", "二", "三", "四", "五", "六", "七"}));
  Borrow(&CPinYinQueryManager::GetPYPhraseAbnormalVectorCandNode,
         {Node("西安", MB_PY_PHRASE, 9), Node("西岸", MB_PY_PHRASE, 8)});
  Borrow(&CPinYinQueryManager::GetPYPhraseAbnormalMatchVectorCandNode, {Node("西安市", MB_PY_PHRASE, 99)});
  query_->m_pUserList->push_back(Node("先生", MB_PY_USER, 0, 1));  // not shown here
  query_->m_pPhoneList1->push_back(Node("张三", MB_PHONE_BOOK));   // nor this
  query_->FillResult();
  EXPECT_EQ(Result(), (std::vector<std::string>{"一", "二", "三", "西安", "四", "五", "西岸", "六", "七"}));
}

TEST_F(QueryOrderTest, AbnormalPhrasesOnceChosenAreNotShown) {
  // Split size 2. 反感 has a usage of 3 and 方案 a usage of 0, and only 方案 is shown, ahead of the
  // phrase same entry 方安.
  query_->m_nSplitSize = 2;
  Borrow(&CPinYinQueryManager::GetPYPhraseAbnormalVectorCandNode,
         {Node("方案", MB_PY_PHRASE, 9, 0), Node("反感", MB_PY_PHRASE, 8, 3)});
  Borrow(&CPinYinQueryManager::GetPYPhraseSameVectorCandNode, {Node("方安", MB_PY_PHRASE, 1)});
  query_->FillResult();
  EXPECT_EQ(Result(), (std::vector<std::string>{"方案", "方安"}));
}

// In nine-key order the user phrase comes first. Phrases then take indexes 3, 7 and 11 among the
// characters, and the sentence is not shown despite its total of 99.
TEST_F(QueryOrderTest, NineKeyPhrasesInterleaveAtThreeSevenEleven) {
  Own(&CPinYinQueryManager::GetPYSingleSameVectorCandNode,
      Singles({"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "s10"}));
  Borrow(&CPinYinQueryManager::GetPYPhraseSameVectorCandNode,
         {Node("p1", MB_PY_PHRASE, 30), Node("p2", MB_PY_PHRASE, 20), Node("p3", MB_PY_PHRASE, 10),
          Node("sentence", MB_PY_SENTENCE, 99)});
  query_->m_pUserList->push_back(Node("user", MB_PY_USER, 0, 1));
  query_->Fill9GResult();
  EXPECT_EQ(Result(), (std::vector<std::string>{"user", "s1", "s2", "p1", "s3", "s4", "s5", "p2", "s6", "s7",
                                                "s8", "p3", "s9", "s10"}));
}

TEST_F(QueryOrderTest, NineKeyAssociationPhraseAtPositionOne) {
  Own(&CPinYinQueryManager::GetPYSingleSameVectorCandNode, Singles({"一", "二", "三"}));
  query_->m_pAssociationList->push_back(Node("你好吗", MB_PY_USER));
  query_->Fill9GResult();
  // In nine-key order the association phrase takes index 1.
  EXPECT_EQ(Result(), (std::vector<std::string>{"一", "你好吗", "二", "三"}));
}

TEST_F(QueryOrderTest, TheCapStopsOrderingButNotPlacement) {
  // The cap is 3, so the contact plus 甲 and 乙 fill the list. 丙 and every character are left out.
  query_->SetMaxCandSize(3);
  Borrow(&CPinYinQueryManager::GetPYPhraseSameVectorCandNode,
         {Node("甲", MB_PY_PHRASE, 9), Node("乙", MB_PY_PHRASE, 8)});
  Borrow(&CPinYinQueryManager::GetPYPhraseMatchVectorCandNode, {Node("丙", MB_PY_PHRASE, 9)});
  Own(&CPinYinQueryManager::GetPYSingleSameVectorCandNode, Singles({"一", "二"}));
  Own(&CPinYinQueryManager::GetPYSingleMatchVectorCandNode, Singles({"三"}));
  query_->m_pPhoneList1->push_back(Node("张三", MB_PHONE_BOOK));
  query_->FillResult();
  EXPECT_EQ(Result(), (std::vector<std::string>{"张三", "甲", "乙"}));
}

TEST_F(QueryOrderTest, NineKeyDictionaryCapPerReading) {
  struct Case {
    int32_t readings;
    int32_t cap;
  } cases[] = {{5, 46}, {1, 180}, {20, 19}, {0, 180}};
  // Expected caps for a base of 180: 1 reading gives 180, 5 give 46, 20 give 19, and 0 gives the
  // same as 1.
  for (const Case& c : cases) EXPECT_EQ(PinYinQuery::NineKeyQueryCap(180, c.readings), c.cap) << c.readings;
}

TEST_F(QueryOrderTest, WholeQueriesOnTheSmallLexicon) {
  query_->QueryData("nihao");
  ASSERT_FALSE(Result().empty());
  EXPECT_EQ(Result().front(), "你好");

  // "64426" are the nine-key digits for ni hao.
  query_->Query9GData("64426");
  ASSERT_FALSE(Result().empty());
  EXPECT_EQ(Result().front(), "你好");
  EXPECT_FALSE(query_->GetFirst9GPyParse()->empty());

  // Digits without a syllable leave nothing of the previous query.
  query_->Query9GData("1");
  EXPECT_TRUE(Result().empty());
  EXPECT_EQ(query_->GetCandNodeByCandWord("你好"), nullptr);

  // Fixed syllables before the digits.
  query_->QuerySelect9GData("ni", "426");
  ASSERT_FALSE(Result().empty());
  EXPECT_EQ(Result().front(), "你好");
}

// Every prefix of each input is queried, one key at a time. After that, the composer's caches are
// trimmed and both must fit their budgets.
TEST_F(QueryOrderTest, LongAndOddInputsKeyByKey) {
  // Runs of partial syllables, long sentences, forty digits, bytes that are no pinyin.
  const std::vector<std::string> letters = {"webepefewebepefe", "nihaozhongguorennihaozhongguorennihao",
                                            std::string(40, 'a'), "x'y''z", "\xff\xfe\x01"};
  for (const std::string& input : letters) {
    for (size_t keys = 1; keys <= input.size(); ++keys) query_->QueryData(input.substr(0, keys));
  }
  const std::string digits = "9466448694664486946644869466448694664486";
  for (size_t keys = 1; keys <= digits.size(); ++keys) query_->Query9GData(digits.substr(0, keys));
  // Fixed syllables, followed by keys that are not letter digits.
  query_->QuerySelect9GData("zhong'guo", "0#");
  // LimitCaches runs before the size checks; the budgets are checked on the trimmed caches.
  Composer()->LimitCaches();
  EXPECT_LE(Composer()->GetSentenceCacheBytes(), kSentenceCacheBudget);
  EXPECT_LE(Composer()->GetLookupCacheBytes(), kLookupCacheBudget);
}

TEST_F(QueryOrderTest, AChoiceForgetsTheResultItPointedInto) {
  query_->QueryData("nihaozhongguo");
  ASSERT_NE(query_->GetCandNodeByCandWord("你好中国"), nullptr);
  // SelectCand returns 1 for a word in the result. It must then empty the result list, so no
  // lookup can return a node that the choice freed.
  EXPECT_EQ(query_->SelectCand("你好中国"), 1);
  EXPECT_TRUE(query_->GetVectorCandNode()->empty());
  EXPECT_EQ(query_->GetCandNodeByCandWord("你好中国"), nullptr);
  query_->QueryData("nihaozhongguo");
  EXPECT_EQ(Result().front(), "你好中国");
}

// The full dictionaries, when the `dicts` target has built them.
class FullDictionaryQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips the test when no full dictionary folder exists; StartOn needs the folder path to end
    // in "/".
    if (tavrini::test::FullDictDir().empty()) GTEST_SKIP() << "full dictionaries not built";
    LexiconFixture::StartOn(tavrini::test::FullDictDir().string() + "/");
    query_ = std::make_unique<PinYinQuery>();
    query_->SetMaxCandSize(180);
  }
  void TearDown() override {
    // The query object goes before the managers it reads from.
    query_.reset();
    LexiconFixture::Stop();
  }
  std::unique_ptr<PinYinQuery> query_;
};

TEST_F(FullDictionaryQueryTest, CommonWordsComeFirst) {
  struct Case {
    const char* input;
    bool nineKey;
    const char* word;
  } cases[] = {
      {"nihao", false, "你好"},
      {"64426", true, "你好"},
      {"zhongguo", false, "中国"},
      {"94664486", true, "中国"},
  };
  for (const Case& c : cases) {
    if (c.nineKey) {
      query_->Query9GData(c.input);
    } else {
      query_->QueryData(c.input);
    }
    const CandList& result = *query_->GetVectorCandNode();
    std::vector<std::string> firstThree;
    // Takes up to three words, so a shorter result list still works.
    for (size_t i = 0; i < result.size() && i < 3; ++i) firstThree.push_back(result[i]->m_sWord);
    EXPECT_NE(std::find(firstThree.begin(), firstThree.end(), c.word), firstThree.end())
        << c.input << ": " << ::testing::PrintToString(firstThree);
  }
}

// The composer keeps only the partial matches that a list of the shown length
// can reach: a short list must still be the start of a long one.
TEST_F(FullDictionaryQueryTest, ShortListIsTheStartOfALongOne) {
  auto typeKeyByKey = [&](const std::string& input, bool nineKey, int32_t shown) {
    // SelectData runs first to clear what the previous run left in the manager, so the capped and
    // uncapped runs start from the same state.
    SolSingleton<CPinYinQueryManager>::Singleton()->SelectData();
    // The cap on the shown list; the composer prunes partial matches against it.
    query_->SetMaxCandSize(shown);
    std::vector<std::vector<std::string>> lists;
    for (size_t keys = 1; keys <= input.size(); ++keys) {
      if (nineKey) {
        query_->Query9GData(input.substr(0, keys));
      } else {
        query_->QueryData(input.substr(0, keys));
      }
      std::vector<std::string> words;
      for (const CCandNode* node : *query_->GetVectorCandNode()) words.push_back(node->m_sWord);
      // Both runs are compared on at most their first eight words; that is all the cap of 8 can
      // show.
      words.resize(std::min<size_t>(words.size(), 8));
      lists.push_back(words);
    }
    return lists;
  };
  for (const auto& [input, nineKey] : {std::pair<std::string, bool>{"9579454996647", true},
                                       {"2555253224785", true},
                                       {"womendezuguo", false}}) {
    // A list capped at 8 must equal, key by key, the first eight words of an uncapped one.
    EXPECT_EQ(typeKeyByKey(input, nineKey, 8), typeKeyByKey(input, nineKey, 180)) << input;
  }
}

// A phrase walk that drops, as it reads them, the partial matches a list of
// so many words cannot reach keeps what a cut of everything read would keep,
// in the same order; what the walk reads up to kMaxPartialCandidates does not
// move. Runs of partial syllables stand for their completions, as in a query.
TEST_F(FullDictionaryQueryTest, PartialMatchesCutWhileReadingKeepWhatACutAfterwardsKeeps) {
  CPinYinDataManager* phrases = SolSingleton<CPinYinDataManager>::Singleton();
  const CPinYinMultipleManager* composer = SolSingleton<CPinYinMultipleManager>::Singleton();
  phrases->SetQueryMaxSize(180);
  auto words = [](const CandList& list) {
    std::vector<std::string> out;
    for (const CCandNode* node : list) out.push_back(node->m_sWord + "/" + node->m_sPinYin);
    return out;
  };
  // Lone initials read hundreds of partial matches in one walk; a partial
  // final stands for two completions, read by the joint walk.
  for (const std::string typed : {"z'g'r'm'h'g", "w'j'p'x'j'w'y", "s'h'd'y'g", "bia'zh'n"}) {
    // Starts with one empty combination; each syllable read extends every combination.
    std::vector<SplitPinYinVector> combinations(1);
    size_t index = 0;
    // Walks the apostrophe-separated parts; "bia'zh'n", for example, is read as bia, zh and n,
    // with index 0, 1 and 2.
    for (size_t begin = 0; begin <= typed.size(); ++index) {
      const size_t end = std::min(typed.find('\'', begin), typed.size());
      CSplitPinYin syllable;
      SolSingleton<CPinYinManager>::Singleton()->GetSplitPYByPinYin(typed.substr(begin, end - begin),
                                                                    syllable);
      // The last argument is true for the first four syllables only.
      composer->GetPinYinList(syllable, combinations, index < 4);
      begin = end + 1;
    }
    size_t read = 0;
    for (size_t limit : {1, 8, 180}) {
      CandList all, cut, exact;
      // A walk with no limit fills both exact and all; the next walk drops partial matches beyond
      // the limit as it reads them.
      phrases->GetWords(combinations, &exact, &all);
      phrases->GetWords(combinations, nullptr, &cut, limit);
      // Keeps the largest uncut count seen, for the check after the loop.
      read = std::max(read, all.size());
      // The cut walk must read fewer candidates only when there is more than kCutAfterWords times
      // the limit to read.
      if (all.size() > kCutAfterWords * limit) {
        EXPECT_LT(cut.size(), all.size()) << typed;
      }
      // Both lists lose whatever the limit cannot reach under MatchPinYinCandNodeOrder; what
      // remains must then agree in words, pinyin and order.
      CandList unreachable = TakeUnreachable(all, MatchPinYinCandNodeOrder, limit);
      CandList unreachableToo = TakeUnreachable(cut, MatchPinYinCandNodeOrder, limit);
      EXPECT_EQ(words(cut), words(all)) << typed << " " << limit;
      // Releases the removed entries as well as the lists the walks filled.
      for (CandList* list : {&unreachable, &unreachableToo, &all, &cut, &exact}) ClearVectorObject2(list);
    }
    // Each typed input must read more than 20 candidates; otherwise there was nothing for the cut
    // to drop.
    EXPECT_GT(read, 20u) << typed;
  }
}

}  // namespace

namespace {

TEST_F(QueryOrderTest, FixedTextShapeDecidesHowManyReadingsAreComposed) {
  struct Case {
    const char* fixed;
    bool keyboard;
  };
  const Case cases[] = {{"", true},      {"ni", true},          {"zhong'guo", true},
                        {"k'f't", true}, {"x'y''z'", true},     {"nihao", false},
                        {"kftq", false}, {"ni'hao'xyz", false}, {"ni'\xff", false}};
  // Empty text, one syllable, and apostrophe-separated parts all count, even parts of one letter
  // or empty parts. Run-together syllables, a part like "xyz", or a byte that is not pinyin do
  // not.
  for (const Case& c : cases) EXPECT_EQ(PinYinQuery::IsKeyboardFixedPinYin(c.fixed), c.keyboard) << c.fixed;

  // Every reading of the digits makes one sentence record after fixed
  // syllables; after fixed text of another shape only the first few do.
  const auto composed = [&](const char* fixed) {
    // Counts only the sentence records that this one call adds.
    const size_t before = Composer()->GetSentenceCache()->size();
    query_->QuerySelect9GData(fixed, "94664");
    return Composer()->GetSentenceCache()->size() - before;
  };
  // "ni'hao" has the separated shape, so it composes more than kMaxReadingsAfterOddFixed records;
  // "nihao" composes at most that many, and at least one.
  EXPECT_GT(composed("ni'hao"), PinYinQuery::kMaxReadingsAfterOddFixed);
  EXPECT_LE(composed("nihao"), PinYinQuery::kMaxReadingsAfterOddFixed);
  EXPECT_GE(composed("nihao"), 1u);
  EXPECT_FALSE(Result().empty());
}

}  // namespace
