// Sentence composition: whole phrases against composed sentences, the cut
// rules, the prefix and repetition shortcuts, the lookups and their caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/pinyin/QueryTestSupport.h"

namespace {

using querytest::LexiconFixture;

// Owns the candidates a composer call hands over only when they are copies;
// QueryDictionary's lists borrow from the cache, so they are never freed here.
struct Owned {
  CandList list;
  ~Owned() { ClearVectorObject2(&list); }
};

int g_callbackSplits = 0;
void CountSplit(SplitPinYinVector*) {
  ++g_callbackSplits;
}

class CompositionTest : public LexiconFixture {
 protected:
  // The first whole-split candidate of a fresh query of `syllables`.
  const CCandNode* Compose(const std::string& syllables) {
    split_ = Split(syllables);
    results_.clear();
    partials_.clear();
    Composer()->QueryDictionary(split_, &results_, &partials_, false);
    return results_.empty() ? nullptr : results_.front();
  }
  static std::string PartWord(const CCandNode* sentence, size_t index) {
    const auto* parts = sentence ? sentence->Parts() : nullptr;
    return parts && index < parts->size() ? (*parts)[index]->m_sWord : "<none>";
  }

  // Every composition of a long input typed key by key, with the caches given
  // the budget `bytes` each. Each entry holds the whole-split answers and the
  // partial matches of one keystroke.
  std::vector<std::vector<std::string>> TypeLongInput(size_t bytes) {
    CPinYinMultipleManager* composer = Composer();
    const std::vector<std::string> syllables = {
        "ni", "hao", "zhong", "guo", "ren", "wo", "men",  "de", "ha", "ha", "ha", "yi",  "ge", "ren",
        "ha", "ha",  "ha",    "ha",  "zhe", "ge", "fang", "an", "xi", "an", "ni", "hao", "de"};
    composer->SelectData();
    composer->SetCacheBudgets(bytes, bytes);
    std::vector<std::vector<std::string>> lists;
    std::string typed;
    for (const std::string& syllable : syllables) {
      typed += (typed.empty() ? "" : "'") + syllable;
      composer->LimitCaches();
      SplitPinYinVector split = Split(typed);
      CandList results, partials;
      composer->QueryDictionary(split, &results, &partials, false);
      std::vector<std::string> list = Words(results);
      list.push_back("|");
      for (const std::string& word : Words(partials)) list.push_back(word);
      lists.push_back(list);
    }
    return lists;
  }

  SplitPinYinVector split_;
  CandList results_;   // borrowed from the sentence cache
  CandList partials_;  // borrowed from the sentence cache
};

TEST_F(CompositionTest, PhraseOrComposedSentence) {
  struct Case {
    const char* syllables;
    const char* word;
    int32_t type;
    uint16_t weight;
  } cases[] = {
      {"ni'hao", "你好", MB_PY_PHRASE, 0},                  // a phrase spells it: no sentence
      {"ni'zhong", "你中", MB_PY_SENTENCE, 1},              // most frequent character of each syllable
      {"ni'hao'zhong'guo", "你好中国", MB_PY_SENTENCE, 1},  // two phrases joined
      {"ni'ka'hao", "你ka好", MB_PY_SENTENCE, 102},         // a syllable with no character keeps its letters
  };
  for (const Case& c : cases) {
    const CCandNode* first = Compose(c.syllables);
    ASSERT_NE(first, nullptr) << c.syllables;
    EXPECT_EQ(first->m_sWord, c.word) << c.syllables;
    EXPECT_EQ(first->m_nType, c.type) << c.syllables;
    EXPECT_EQ(first->m_nWeight, c.weight) << c.syllables;
    if (c.type == MB_PY_SENTENCE) {
      EXPECT_EQ(first->m_nChildType, MB_SENTENCE_CHILD);
      EXPECT_EQ(results_.size(), 1u) << c.syllables;
    }
  }
  // Every phrase that spells the split comes back, not only the best.
  Compose("ni'gao");
  EXPECT_EQ(Words(results_), (std::vector<std::string>{"你高"}));
}

TEST_F(CompositionTest, SentenceCodeAndPinyinAreTheConcatenationOfItsParts) {
  const CCandNode* first = Compose("ni'hao'zhong'guo");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->Parts(), nullptr);
  ASSERT_EQ(first->Parts()->size(), 2u);
  const CCandNode* left = first->Parts()->at(0);
  const CCandNode* right = first->Parts()->at(1);
  EXPECT_EQ(first->m_sCode, left->m_sCode + right->m_sCode);
  EXPECT_EQ(first->m_sPinYin, left->m_sPinYin + right->m_sPinYin);
  EXPECT_EQ(first->m_sCode.size(), 8u);
  EXPECT_EQ(first->m_nTotalFreq, 0);
}

TEST_F(CompositionTest, OneSyllableAndWholeOnly) {
  pGlobalsProcessSetSplitPinYinProc = CountSplit;
  g_callbackSplits = 0;

  SplitPinYinVector one = Split("ni");
  CandList results;
  CandList partials;
  Composer()->QueryDictionary(one, &results, &partials, false);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(g_callbackSplits, 0);
  EXPECT_TRUE(Composer()->GetSentenceCache()->empty());

  SplitPinYinVector noPhrase = Split("ni'zhong");
  Composer()->QueryDictionary(noPhrase, &results, &partials, true);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(g_callbackSplits, 1);
  ASSERT_EQ(Composer()->GetSentenceCache()->size(), 1u);
  EXPECT_TRUE(Composer()->GetSentenceCache()->front()->m_pVectorCandNode->empty());
}

TEST_F(CompositionTest, FunctionSyllableStandsAloneBeforeAPhrase) {
  struct Case {
    const char* syllables;
    const char* left;
    const char* right;
  } cases[] = {
      {"yi'ge'ren", "一", "个人"},   // numeral: 一 + 个人, though 一个 outranks 个人
      {"zhe'ge'ren", "这个", "人"},  // 这个 outranks 个人: cut after it
      {"na'ge'ren", "那", "个人"},   // 个人 outranks 那个: cut before the overlap
  };
  for (const Case& c : cases) {
    const CCandNode* first = Compose(c.syllables);
    ASSERT_NE(first, nullptr) << c.syllables;
    EXPECT_EQ(PartWord(first, 0), c.left) << c.syllables;
    EXPECT_EQ(PartWord(first, 1), c.right) << c.syllables;
    Composer()->SelectData();
  }
}

TEST_F(CompositionTest, SixSyllablesReuseTheSentenceOfTheirFirstFive) {
  // Five syllables of three pieces (weight 2): the sixth joins onto a copy of it.
  const CCandNode* five = Compose("ni'hao'wo'men'de");
  ASSERT_NE(five, nullptr);
  ASSERT_EQ(five->m_sWord, "你好我们的");
  ASSERT_EQ(five->m_nWeight, 2);
  const CCandNode* six = Compose("ni'hao'wo'men'de'ren");
  ASSERT_NE(six, nullptr);
  EXPECT_EQ(six->m_sWord, "你好我们的人");
  EXPECT_EQ(PartWord(six, 0), "你好我们的");
  EXPECT_EQ(PartWord(six, 1), "人");
  EXPECT_EQ(six->m_nWeight, 3);

  // Without the earlier keystroke the same six syllables are cut from the front.
  Composer()->SelectData();
  const CCandNode* fresh = Compose("ni'hao'wo'men'de'ren");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->m_sWord, "你好我们的人");
  EXPECT_EQ(PartWord(fresh, 0), "你好");

  // Nor do the five composed for a code that the six do not extend serve.
  Composer()->SelectData();
  Composer()->BeginInput("nihaowomende");
  Compose("ni'hao'wo'men'de");
  Composer()->BeginInput("x");
  Composer()->BeginInput("nihaowomenderen");
  EXPECT_EQ(PartWord(Compose("ni'hao'wo'men'de'ren"), 0), "你好");
}

TEST_F(CompositionTest, RepetitiveInputJoinsTheLastTwoOntoTheEarlierSentence) {
  Compose("ha'ha'ha'ha'ha");
  CandList fivePartials = partials_;
  std::stable_sort(fivePartials.begin(), fivePartials.end(), MatchPinYinCandNodeOriginalOrder);
  const CCandNode* seven = Compose("ha'ha'ha'ha'ha'ha'ha");
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->m_sWord, "哈哈哈哈哈哈哈");
  EXPECT_EQ(PartWord(seven, 1), "哈哈");
  // The partial matches are those of the five, by total frequency.
  ASSERT_FALSE(fivePartials.empty());
  EXPECT_EQ(Words(partials_), Words(fivePartials));
}

TEST_F(CompositionTest, CutRulesAndSyllableLists) {
  std::vector<int32_t> lengths;
  struct Length {
    int32_t n;
    std::vector<int32_t> tried;
    std::vector<int32_t> expected;
  } lengthCases[] = {{7, {7}, {5}}, {3, {3, 2}, {1}}, {1, {1}, {}}, {4, {4}, {3}}};
  for (const Length& c : lengthCases) {
    lengths.clear();
    Composer()->GetResult(c.n, c.tried, lengths);
    EXPECT_EQ(lengths, c.expected) << c.n;
  }

  for (const char* yes : {"de", "liang", "ba", "jiu", "ye", "bing"})
    EXPECT_EQ(Composer()->CheckPinYin(yes), 1) << yes;
  for (const char* no : {"le", "ma", ""}) EXPECT_EQ(Composer()->CheckPinYin(no), 0) << no;

  struct Similar {
    const char* syllables;
    int32_t expected;
  } similarCases[] = {
      {"ha'ha'ha'ha'ha", 1},     // one text repeated: 4 * 100 / 5 = 80
      {"ha'ha'ha'ha", 0},        // four syllables never pass the ratio tests
      {"b'c'd'e'f", 1},          // one letter each: 5 * 100 / 5 = 100
      {"zhang'san'li'si", 0},    // the last text has two letters
      {"ni'h'h'h", 0},           // only 5 letters
      {"zhong'guo'h'ren'h", 1},  // a one-letter ending seen before
  };
  for (const Similar& c : similarCases) {
    SplitPinYinVector split = Split(c.syllables);
    EXPECT_EQ(Composer()->CheckSimilarity(&split), c.expected) << c.syllables;
  }
  EXPECT_EQ(Composer()->CheckSimilarity(nullptr), 0);

  // The four-syllable test only looks at four syllables and spares a final particle.
  SplitPinYinVector five = Split("zhe'ge'ren'hao'ma");
  EXPECT_EQ(Composer()->Check4Frequency(five, -1), 1);
  SplitPinYinVector particle = Split("zhe'ge'ren'ma");
  EXPECT_EQ(Composer()->Check4Frequency(particle, -1), 1);
  SplitPinYinVector plain = Split("zhe'ge'ren'hao");
  EXPECT_EQ(Composer()->Check4Frequency(plain, -1), 0);
}

TEST_F(CompositionTest, LookupsAndTheirCache) {
  // FindQuery compares texts only, and the number of syllables.
  SplitPinYinVector key = Split("ni'hao");
  SQueryVectorSplitPYParse record;
  *record.m_pVectorSplitPY = key;
  (*record.m_pVectorSplitPY)[0].m_nYMIndex = 7;
  EXPECT_TRUE(FindQuery(&key)(&record));
  SplitPinYinVector longer = Split("ni'hao'ma");
  EXPECT_FALSE(FindQuery(&longer)(&record));
  EXPECT_FALSE(FindQuery(&key)(nullptr));

  // A run beyond the split is refused without caching.
  Owned out;
  SplitPinYinVector four = Split("ni'hao'zhong'guo");
  EXPECT_EQ(Composer()->CheckWhole(four, &out.list, nullptr, true, 2, 3), 0);
  EXPECT_TRUE(Composer()->GetLookupCache()->empty());

  // A syllable without characters reads as found-but-empty, and is cached so.
  SplitPinYinVector ka = Split("ka");
  EXPECT_EQ(Composer()->CheckWhole(ka, &out.list, nullptr, true, 0, 1), 1);
  EXPECT_TRUE(out.list.empty());
  ASSERT_EQ(Composer()->GetLookupCache()->size(), 1u);
  EXPECT_EQ(Composer()->CheckWhole(ka, &out.list, nullptr, true, 0, 1), 1);
  EXPECT_EQ(Composer()->GetLookupCache()->size(), 1u);

  // A partial-only phrase lookup answers 0 and leaves the partials.
  Owned partials;
  SplitPinYinVector niHaoMa = Split("ni'hao'ma");
  EXPECT_EQ(Composer()->CheckWhole(niHaoMa, &out.list, &partials.list, true, 0, 0), 0);
  EXPECT_EQ(Words(partials.list), (std::vector<std::string>{"你好"}));

  // Whether partial syllables stand for their completions changes what a run
  // reads; a cached lookup answers as a fresh one under the setting of the
  // moment, whatever was looked up before under the other.
  CPinYinFuzzyManager* fuzzy = SolSingleton<CPinYinFuzzyManager>::Singleton();
  for (const char* syllables : {"zho", "zho'guo"}) {
    SplitPinYinVector run = Split(syllables);
    auto lookup = [&](bool completing, bool useCache) {
      fuzzy->SetIsUsedSuperShortning(completing);
      Owned found;
      const int32_t answer = Composer()->CheckWhole(run, &found.list, nullptr, useCache, 0, 0);
      fuzzy->SetIsUsedSuperShortning(true);
      return std::make_pair(answer, Words(found.list));
    };
    const auto freshOn = lookup(true, false);
    const auto freshOff = lookup(false, false);
    ASSERT_FALSE(freshOn.second.empty()) << syllables;
    EXPECT_NE(freshOn, freshOff) << syllables;
    Composer()->SelectData();
    for (bool completing : {false, true, false, true}) {
      EXPECT_EQ(lookup(completing, true), completing ? freshOn : freshOff) << syllables << completing;
    }
  }

  // A lone vowel reads only itself, and completion is on again afterwards.
  Owned a;
  SplitPinYinVector vowel = Split("a");
  Composer()->CheckWhole(vowel, &a.list, nullptr, false, 0, 1);
  EXPECT_EQ(Words(a.list), (std::vector<std::string>{"啊"}));
  EXPECT_TRUE(fuzzy->GetIsUsedSuperShortning());
}

TEST_F(CompositionTest, ReadingCombinationsAreOrderedAndBounded) {
  CPinYinFuzzyManager* fuzzy = SolSingleton<CPinYinFuzzyManager>::Singleton();
  auto completions = [&](const char* text) {
    return *fuzzy->GetPinYinFuzzyList(text)->GetVectorFuzzySinglePYInfo();
  };
  const auto bia = completions("bia");  // biao, bian
  const auto zho = completions("zho");  // zhou, zhong
  ASSERT_GE(bia.size(), 2u);
  ASSERT_GE(zho.size(), 2u);

  std::vector<SplitPinYinVector> combinations(1);
  Composer()->CombinePinYin(combinations, bia, true);
  Composer()->CombinePinYin(combinations, zho, true);
  ASSERT_EQ(combinations.size(), bia.size() * zho.size());
  EXPECT_STREQ(combinations[0][0].m_szPinYin, bia[0]->GetPYCode());
  EXPECT_STREQ(combinations[0][1].m_szPinYin, zho[0]->GetPYCode());
  EXPECT_STREQ(combinations[1][1].m_szPinYin, zho[1]->GetPYCode());
  EXPECT_STREQ(combinations[zho.size()][0].m_szPinYin, bia[1]->GetPYCode());

  // A long run of partial syllables: the combinations stop growing.
  std::vector<SplitPinYinVector> many(1);
  for (int i = 0; i < 16; ++i) {
    Composer()->GetPinYinList(Split(i % 2 ? "bia" : "zho").front(), many, i < 4);
    EXPECT_LE(many.size(), kMaxReadingCombinations);
  }
  for (const SplitPinYinVector& combination : many) EXPECT_EQ(combination.size(), 16u);
}

TEST_F(CompositionTest, WhatTheCachesGiveUpChangesNoAnswer) {
  const auto roomy = TypeLongInput(SIZE_MAX);
  EXPECT_EQ(TypeLongInput(0), roomy);
  EXPECT_EQ(TypeLongInput(2000), roomy);
  // The sentence reused as the start of the long input is there to see.
  EXPECT_EQ(roomy[5].front(), "你好中国人我");
}

TEST_F(CompositionTest, CachesStayWithinTheirBudgetAndAChoiceFreesThem) {
  // A long composition typed key by key, with no choice in between.
  const std::string syllables[] = {"ni", "hao", "zhong", "guo", "ren", "wo", "men", "de"};
  constexpr size_t kBudget = 64 * 1024;
  constexpr size_t kLookupBudget = 2 * 1024;
  Composer()->SetCacheBudgets(kBudget, kLookupBudget);
  std::string typed;
  constexpr int kRounds = 1500;
  for (int round = 0; round < kRounds; ++round) {
    typed += (typed.empty() ? "" : "'") + syllables[round % 8];
    if (round % 8 == 7) typed = syllables[round % 3];
    Composer()->LimitCaches();
    EXPECT_LE(Composer()->GetSentenceCacheBytes(), kBudget);
    Compose(typed);
    // Nothing borrows a lookup's candidates: its cache keeps to its budget
    // even in the middle of a query.
    ASSERT_LE(Composer()->GetLookupCacheBytes(), kLookupBudget) << typed;
  }
  EXPECT_GT(Composer()->GetSentenceCache()->size(), 0u);
  // The count follows what the records hold.
  size_t held = 0;
  for (const SQueryVectorSplitPYParse* record : *Composer()->GetSentenceCache()) held += RecordBytes(record);
  EXPECT_GE(Composer()->GetSentenceCacheBytes(), held);
  held = 0;
  for (const SQueryVectorSplitPYParse* record : *Composer()->GetLookupCache()) held += RecordBytes(record);
  EXPECT_GE(Composer()->GetLookupCacheBytes(), held);

  Composer()->SelectData();
  EXPECT_TRUE(Composer()->GetSentenceCache()->empty());
  EXPECT_TRUE(Composer()->GetLookupCache()->empty());
  EXPECT_EQ(Composer()->GetSentenceCacheBytes(), 0u);
}

TEST_F(CompositionTest, JoiningOntoASentenceNestsIt) {
  Owned results;
  Owned first;
  first.list.push_back(querytest::Node("你好", MB_PY_PHRASE, 5));
  Composer()->InsertQueryResult(&first.list, nullptr, &results.list, nullptr, true);
  EXPECT_TRUE(first.list.empty());
  for (const char* word : {"中国", "人"}) {
    Owned next;
    next.list.push_back(querytest::Node(word, MB_PY_PHRASE, 5));
    Composer()->InsertQueryResult(&next.list, nullptr, &results.list, nullptr, true);
  }
  ASSERT_EQ(results.list.size(), 1u);
  const CCandNode* sentence = results.list.front();
  EXPECT_EQ(sentence->m_sWord, "你好中国人");
  EXPECT_EQ(sentence->m_nWeight, 2);
  ASSERT_NE(sentence->Parts(), nullptr);
  const CCandNode* left = sentence->Parts()->at(0);
  EXPECT_EQ(left->m_sWord, "你好中国");
  ASSERT_NE(left->Parts(), nullptr);
  EXPECT_EQ(left->Parts()->size(), 2u);

  // An empty source changes nothing, even with clear.
  Owned empty;
  Composer()->InsertQueryResult(&empty.list, nullptr, &results.list, nullptr, true);
  EXPECT_EQ(results.list.front()->m_sWord, "你好中国人");
}

}  // namespace
