// Syllable records, the syllable model's conversions and its fuzzy relation.
#include <set>
#include <string>
#include <vector>

#include "LexiconFixture.h"
#include "engine/base/PinYinServices.h"
#include "engine/pinyin/PinYinTables.h"

namespace {

// CSinglePYInfo::Init splits a syllable into initial and final indexes. Texts that are only a
// start or a bare sound, such as a, eng, con or qio, get final 101 and are not full, while co, lv
// and zhuang get a final of their own.
TEST(SyllableRecords, SplitIntoInitialAndFinal) {
  struct Case {
    const char* text;
    uint32_t initial;
    uint32_t final;
    bool full;
  };
  const Case cases[] = {
      {"zhuang", 35, 128, true}, {"lv", 20, 136, true},    {"nve", 22, 138, true}, {"a", 1, 101, false},
      {"eng", 12, 101, false},   {"er", 14, 101, false},   {"co", 7, 121, true},   {"con", 7, 101, false},
      {"qio", 26, 101, false},   {"qion", 26, 101, false},
  };
  for (const Case& c : cases) {
    CSinglePYInfo record;
    record.Init(c.text);
    EXPECT_EQ(record.GetSMIndex(), c.initial) << c.text;
    EXPECT_EQ(record.GetYMIndex(), c.final) << c.text;
    EXPECT_EQ(record.GetFullPY(), c.full) << c.text;
  }
}

// The set drops duplicates, so its size matching kSyllableCount shows that each text appears once.
// Lengths must never grow from one entry to the next, every record must find a non-zero initial,
// and 417 of them are full syllables.
TEST(SyllableRecords, TableHoldsEverySyllableOnceLongestFirst) {
  std::set<std::string> texts(std::begin(g_pRankPY), std::end(g_pRankPY));
  EXPECT_EQ(texts.size(), kSyllableCount);
  size_t full = 0;
  for (size_t i = 0; i < kSyllableCount; ++i) {
    if (i > 0) {
      EXPECT_LE(std::strlen(g_pRankPY[i]), std::strlen(g_pRankPY[i - 1]));
    }
    CSinglePYInfo record;
    record.Init(g_pRankPY[i]);
    EXPECT_NE(record.GetSMIndex(), 0u) << g_pRankPY[i];
    full += record.GetFullPY();
  }
  EXPECT_EQ(full, 417u);
  // Each initial comes before every shorter initial that is its prefix.
  for (size_t i = 0; i < kInitialCount; ++i) {
    // A later initial that is longer than an earlier one and starts with it breaks the order; for
    // example, z listed before zh fails here.
    for (size_t j = i + 1; j < kInitialCount; ++j) {
      const std::string later(g_pRankSM[j]);
      EXPECT_FALSE(later.size() > std::strlen(g_pRankSM[i]) && later.rfind(g_pRankSM[i], 0) == 0) << later;
    }
  }
}

// Init makes one record per UTF-8 lead byte, so the stray 0x80 and the 0xF8 byte make no record
// and three remain. An index past the count gives null.
TEST(CharacterList, CutsUtf8ByLeadBytes) {
  CPinYinWordList list;
  // A four-byte character, a stray continuation byte and a 0xF8 byte, then two three-byte characters.
  list.Init("\xf0\xa0\x80\x80\x80\xf8中国");
  list.SetPinYin("zhong");
  ASSERT_EQ(list.GetCount(), 3u);
  EXPECT_STREQ(list.GetSingleWordInfoOfIndex(0)->GetWord(), "\xf0\xa0\x80\x80");
  EXPECT_STREQ(list.GetSingleWordInfoOfIndex(1)->GetWord(), "中");
  EXPECT_STREQ(list.GetSingleWordInfoOfIndex(2)->GetWord(), "国");
  EXPECT_EQ(list.GetSingleWordInfoOfIndex(3), nullptr);
  EXPECT_EQ(list.GetSingleWordInfoOfIndex(1)->GetVectorPinYinList()->front(), "zhong");
  // A sequence cut short by the end keeps the bytes that remain.
  list.Init("中\xe5\x9b");
  ASSERT_EQ(list.GetCount(), 2u);
  EXPECT_STREQ(list.GetSingleWordInfoOfIndex(1)->GetWord(), "\xe5\x9b");
}

// SetPinYin appends its reading to every record, while AddPYCode appends to one record only, so
// the first record ends with three readings and the second with two.
TEST(CharacterList, PinYinAddedToOneRecordStaysItsOwn) {
  CPinYinWordList list;
  list.Init("中国");
  list.SetPinYin("zhong");
  list.GetSingleWordInfoOfIndex(0)->AddPYCode("zhong4");
  list.SetPinYin("guo");
  using Readings = std::vector<std::string>;
  EXPECT_EQ(*list.GetSingleWordInfoOfIndex(0)->GetVectorPinYinList(), (Readings{"zhong", "zhong4", "guo"}));
  EXPECT_EQ(*list.GetSingleWordInfoOfIndex(1)->GetVectorPinYinList(), (Readings{"zhong", "guo"}));
  // A new text starts every record without any pinyin.
  list.Init("中");
  EXPECT_TRUE(list.GetSingleWordInfoOfIndex(0)->GetVectorPinYinList()->empty());
}

using SyllableModel = LexiconTest;

// ConvertSplit maps one piece to indexes. A bare initial such as zh, or text with no syllable
// after its initial such as gn or zhuagn, keeps final 100; a partial text like con or ia gets 101;
// uppercase, a digit or the empty string give initial 0 and final 100.
TEST_F(SyllableModel, ConvertSplit) {
  struct Case {
    const char* text;
    uint32_t initial;
    uint32_t final;
  };
  const Case cases[] = {{"zhuang", 35, 128}, {"zh", 35, 100}, {"a", 1, 101},       {"con", 7, 101},
                        {"ia", 36, 101},     {"gn", 16, 100}, {"zhuagn", 35, 100}, {"", 0, 100},
                        {"A", 0, 100},       {"5", 0, 100}};
  for (const Case& c : cases) {
    CSplitPinYin out;
    Manager()->ConvertSplit(c.text, out);
    EXPECT_EQ(out.m_nSMIndex, c.initial) << c.text;
    EXPECT_EQ(out.m_nYMIndex, c.final) << c.text;
  }
}

// Typed keeps the letters as typed but carries zhuang's indexes 35 and 128, where ConvertSplit
// above gives zhuagn final 100.
TEST_F(SyllableModel, SegmentKeepsTypedTextWithCorrectedIndexes) {
  const CSplitPinYin split = Typed("zhuagn");
  EXPECT_STREQ(split.m_szPinYin, "zhuagn");
  EXPECT_EQ(split.m_nSMIndex, 35u);
  EXPECT_EQ(split.m_nYMIndex, 128u);
  // A segment longer than the record's text is cut, never overrun.
  const CSplitPinYin longer = Typed("zhuangzhuang");
  EXPECT_EQ(std::strlen(longer.m_szPinYin), 6u);
}

// GetPYIndex joins one index pair per syllable and puts a % after each bare initial, so nh gives
// n%h%. An apostrophe only separates syllables and does not change the codes.
TEST_F(SyllableModel, PYIndexAndPattern) {
  std::string pattern;
  EXPECT_EQ(Manager()->GetPYIndex("nihao", pattern), Pair(22, 110) + Pair(17, 105));
  EXPECT_EQ(pattern, "nihao");
  pattern.clear();
  EXPECT_EQ(Manager()->GetPYIndex("nh", pattern), Pair(22, 100) + Pair(17, 100));
  EXPECT_EQ(pattern, "n%h%");
  EXPECT_EQ(Manager()->GetPYIndex("ni'hao"), Pair(22, 110) + Pair(17, 105));
  // Letters the trie cannot split leave the pattern untouched.
  pattern = "keep";
  EXPECT_EQ(Manager()->GetPYIndex("NI", pattern), "");
  EXPECT_EQ(pattern, "keep");
}

// GetSplitIndex converts each apostrophe-separated piece as given, so the empty piece between two
// apostrophes, or an empty input, becomes the pair 0, 100.
TEST_F(SyllableModel, SplitIndexConvertsEveryPiece) {
  EXPECT_EQ(Manager()->GetSplitIndex("ni'hao"), Pair(22, 110) + Pair(17, 105));
  EXPECT_EQ(Manager()->GetSplitIndex("ni''hao"), Pair(22, 110) + Pair(0, 100) + Pair(17, 105));
  EXPECT_EQ(Manager()->GetSplitIndex(""), Pair(0, 100));
}

// DoQueryForNewVersion appends to the vector, so the first results survive and those for hao start
// at the earlier size.
TEST_F(SyllableModel, SplitsAppendAfterEarlierOnes) {
  std::vector<SplitPinYinVector> splits;
  Manager()->DoQueryForNewVersion("xian", &splits);
  ASSERT_FALSE(splits.empty());
  const size_t first = splits.size();
  const std::string firstText = splits.front().front().m_szPinYin;
  Manager()->DoQueryForNewVersion("hao", &splits);
  ASSERT_GT(splits.size(), first);
  EXPECT_EQ(splits.front().front().m_szPinYin, firstText);
  EXPECT_STREQ(splits[first].front().m_szPinYin, "hao");
}

// The digits follow the phone keypad: n and o on 6, i and h on 4, a on 2, and the apostrophe adds
// no digit.
TEST_F(SyllableModel, NineKeyConversions) {
  EXPECT_EQ(Manager()->Get9GSplitByPinYin("ni'hao"), "64426");
  EXPECT_TRUE(Manager()->Check9GMatch('6', 'n'));
  EXPECT_FALSE(Manager()->Check9GMatch('6', 'a'));
  EXPECT_TRUE(Manager()->Check9GMatch('7', 's'));
  EXPECT_TRUE(Manager()->Check9GMatch('9', 'z'));

  std::vector<std::string> readings{"keep"};
  std::vector<std::string> singles{"keep"};
  // Digit strings with no reading leave both vectors as they were.
  for (const char* digits : {"641", ""}) {
    Manager()->GetPYCodeBy9Gong(digits, &readings, &singles);
    EXPECT_EQ(readings, std::vector<std::string>{"keep"}) << digits;
    EXPECT_EQ(singles, std::vector<std::string>{"keep"}) << digits;
  }
  Manager()->GetPYCodeBy9Gong("64", &readings, &singles);
  EXPECT_GT(readings.size(), 1u);
  EXPECT_NE(std::find(singles.begin(), singles.end(), "ni"), singles.end());
}

// Each SetFuzzyConfig replaces the relations set before it, so the r=l pair no longer holds after
// the second call. A relation holds in both orders.
TEST_F(SyllableModel, FuzzyConfigRelatesInitialsAndFinals) {
  Manager()->SetFuzzyConfig({"r=l"});
  EXPECT_TRUE(Manager()->CheckIsLegalFuzzy(27, 20));
  EXPECT_TRUE(Manager()->CheckIsLegalFuzzy(20, 27));
  EXPECT_FALSE(Manager()->CheckIsLegalFuzzy(27, 22));

  // Entries with an empty right side (z=) or no equals sign (x) relate nothing, so z (34) and zh
  // (35) stay apart.
  Manager()->SetFuzzyConfig({"uang=uan", "an=ang", "n=l", "z=", "x"});
  EXPECT_TRUE(Manager()->CheckIsLegalFuzzy(127, 128));
  EXPECT_TRUE(Manager()->CheckIsLegalFuzzy(103, 104));  // "an" relates finals although it is an initial too
  EXPECT_TRUE(Manager()->CheckIsLegalFuzzy(22, 20));
  EXPECT_FALSE(Manager()->CheckIsLegalFuzzy(34, 35));
  EXPECT_FALSE(Manager()->CheckIsLegalFuzzy(27, 20));

  Manager()->SetFuzzyConfig({});
  EXPECT_FALSE(Manager()->CheckIsLegalFuzzy(127, 128));
  EXPECT_FALSE(Manager()->CheckIsLegalFuzzy(22, 20));
}

// The services reach the model only while the lexicon runs; after StopLexicon the same calls
// return an empty code and false.
TEST_F(SyllableModel, ServicesForwardWhileTheModelLives) {
  PinYinServices& services = GetPinYinServices();
  EXPECT_EQ(services.GetPYIndex("nihao"), Pair(22, 110) + Pair(17, 105));
  EXPECT_EQ(services.GetSplitIndex("ni'hao"), Pair(22, 110) + Pair(17, 105));
  EXPECT_EQ(services.Get9GSplitByPinYin("ni'hao"), "64426");
  EXPECT_TRUE(services.Check9GMatch('6', 'n'));
  EXPECT_TRUE(services.IsNeedFuzzy("zho"));
  EXPECT_EQ(services.GetIndexByWord("中国"), Pair(35, 122) + Pair(16, 135));
  StopLexicon();
  EXPECT_EQ(GetPinYinServices().GetPYIndex("nihao"), "");
  EXPECT_FALSE(GetPinYinServices().IsNeedFuzzy("zho"));
}

}  // namespace
