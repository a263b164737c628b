// The completion table of partial syllables, its switch, and syllable matching.
#include "LexiconFixture.h"

namespace {

using Completion = LexiconTest;

std::vector<std::string> Completions(const char* key) {
  std::vector<std::string> texts;
  const CPinYinFuzzyList* list = SolSingleton<CPinYinFuzzyManager>::Singleton()->GetPinYinFuzzyList(key);
  if (list == nullptr) return {"<none>"};
  for (const CSinglePYInfo* record : *list->GetVectorFuzzySinglePYInfo())
    texts.emplace_back(record->GetPYCode());
  return texts;
}

TEST_F(Completion, TableRows) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Completions("a"), (V{"a", "an", "ai", "ao", "ang"}));
  EXPECT_EQ(Completions("o"), (V{"o", "ou"}));
  EXPECT_EQ(Completions("ra"), (V{"ran", "rang"}));
  EXPECT_EQ(Completions("sho"), (V{"shou"}));
  EXPECT_EQ(Completions("fi"), (V{"fiao"}));
  EXPECT_EQ(Completions("fia"), (V{"fiao"}));
  EXPECT_EQ(Completions("zhon"), (V{"zhong"}));
  for (const char* key : {"e", "b", "zh", "lo", "ca", "ZHO"}) EXPECT_EQ(Completions(key), V{"<none>"}) << key;
}

TEST_F(Completion, SwitchTurnsEveryLookupOff) {
  Fuzzy()->SetIsUsedSuperShortning(false);
  EXPECT_EQ(Fuzzy()->GetPinYinFuzzyList("a"), nullptr);
  EXPECT_FALSE(Fuzzy()->IsNeedFuzzy("zon"));
  // Without completions "con" is read as its own pair (7, 101), so "cong" does not match.
  const CSplitPinYin con = Typed("con");
  EXPECT_FALSE(Fuzzy()->IsMatchSplitPinYin(&con, 7, 122));
  Fuzzy()->SetIsUsedSuperShortning(true);
  EXPECT_TRUE(Fuzzy()->IsNeedFuzzy("zon"));
  EXPECT_TRUE(Fuzzy()->IsMatchSplitPinYin(&con, 7, 122));
  EXPECT_TRUE(Fuzzy()->IsMatchSplitPinYin(&con, 8, 122));  // chong, through the one-way c/ch rule
}

TEST_F(Completion, InitialsAndFinalsMatch) {
  EXPECT_TRUE(Fuzzy()->IsMatchSMAndYMIndex(7, 100, 8, 104));     // c matches chang
  EXPECT_FALSE(Fuzzy()->IsMatchSMAndYMIndex(8, 100, 7, 104));    // ch does not match cang
  EXPECT_TRUE(Fuzzy()->IsMatchSMAndYMIndex(34, 103, 35, 103));   // zan matches zhan
  EXPECT_FALSE(Fuzzy()->IsMatchSMAndYMIndex(34, 103, 35, 104));  // but not zhang
  Manager()->SetFuzzyConfig({"ch=c", "an=ang"});
  EXPECT_TRUE(Fuzzy()->IsMatchSMAndYMIndex(8, 100, 7, 104));
  EXPECT_TRUE(Fuzzy()->IsMatchSMAndYMIndex(34, 103, 35, 104));
}

}  // namespace
