// Dictionaries written by the compiler, read back by the engine: a small round
// trip, and spot checks on the full build from the Debian packages.
#include <algorithm>

#include "LexiconFixture.h"
#include "engine/pinyin/PinYinMultipleManager.h"
#include "tools/mkdict/PinyinDict.h"

namespace {

using V = std::vector<std::string>;

// Linear search; the word lists here are short candidate lists.
bool Has(const V& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

class CompiledDict : public LexiconTest {
 protected:
  // Left empty so that no lexicon is started before a test writes its own files; each test calls
  // Load itself.
  void SetUp() override {}

  // Loads the three files of `folder` (ending in "/").
  void Load(const std::string& folder) {
    // The pinyin manager and fuzzy manager come first. With an empty fuzzy config, splits stay
    // exact. Only the character table's result is left unchecked; a missing table there yields
    // empty lookups instead of a failure.
    SolSingleton<CPinYinManager>::Singleton()->Init();
    SolSingleton<CPinYinManager>::Singleton()->SetFuzzyConfig({});
    SolSingleton<CPinYinFuzzyManager>::Singleton()->Init();
    SolSingleton<CSingleWordManager>::Singleton()->Init((folder + "py.s.dat").c_str());
    ASSERT_EQ(SolSingleton<CPinYinSingleManager>::Singleton()->Init(folder.c_str()), 1);
    ASSERT_EQ(SolSingleton<CPinYinDataManager>::Singleton()->Init(folder.c_str()), 1);
    // Each query returns at most 5000 candidates, so the spot checks see full lists.
    SolSingleton<CPinYinSingleManager>::Singleton()->SetQueryMaxSize(5000);
    SolSingleton<CPinYinDataManager>::Singleton()->SetQueryMaxSize(5000);
  }

  // The first split of typed letters, as the query road reads it.
  static SplitPinYinVector Split(const std::string& letters) {
    // DoQueryForNewVersion can produce several splits; only the first is used. If the letters
    // produce no split, an empty vector is returned.
    std::vector<SplitPinYinVector> splits;
    Manager()->DoQueryForNewVersion(letters, &splits);
    return splits.empty() ? SplitPinYinVector{} : splits.front();
  }

  static std::vector<CCandNode*> Singles(Candidates& out, const std::string& letters) {
    // Returns the same node pointers that out.list holds, so the caller can compare their fields.
    SolSingleton<CPinYinSingleManager>::Singleton()->GetWord(Split(letters), &out.list);
    return out.list;
  }

  static V Phrases(const std::string& letters) {
    Candidates exact;
    // Passing nullptr for the partial list restricts the result to exact matches of the whole
    // split.
    SolSingleton<CPinYinDataManager>::Singleton()->GetWord(Split(letters), &exact.list, nullptr);
    return exact.Words();
  }
};

TEST_F(CompiledDict, SmallRoundTrip) {
  const std::vector<CharReading> readings = {
      {"中", "zhong", 100}, {"种", "zhong", 50}, {"重", "zhong", 80}, {"重", "chong", 60},
      {"国", "guo", 90},    {"行", "xing", 100}, {"行", "hang", 30},  {"你", "ni", 100},
      {"好", "hao", 100},   {"略", "lve", 5},    {"嗯", "ng", 1},     {"\xf0\xa0\x80\x80", "zhong", 1}};
  const std::vector<PhraseEntry> phrases = {{"中国", "zhong guo", 1000}, {"你好", "ni hao", 500},
                                            {"银行", "yin hang", 300},   {"中", "zhong guo", 5},
                                            {"一个", "yi", 5},           {"嗯嗯", "ng ng", 5}};
  // The inputs include a character above the three-byte UTF-8 range, the reading ng, and phrases
  // whose syllable count differs from their character count. The expected totals are 2 readings
  // and 3 phrases dropped, with 3 phrases kept.
  const PinyinDictFiles files = BuildPinyinDicts(readings, phrases);
  EXPECT_EQ(files.skippedReadings, 2u);
  EXPECT_EQ(files.skippedPhrases, 3u);
  EXPECT_EQ(files.phrases, 3u);

  // Every line is "pinyin<TAB>characters" followed by CR LF; characters best first.
  const std::string& table = files.charTable;
  ASSERT_GE(table.size(), 2u);
  EXPECT_EQ(table.substr(table.size() - 2), "\r\n");
  // The leading CR LF makes the match a whole line. Weights 100, 80 and 50 order the characters 中
  // 重 种.
  EXPECT_NE(table.find("\r\nzhong\t中重种\r\n"), std::string::npos);
  EXPECT_NE(table.find("\r\nyin\t银\r\n"), std::string::npos);
  // The reading lve is written out as lue.
  EXPECT_NE(table.find("lue\t略\r\n"), std::string::npos);
  // Every line has exactly one tab, so the count of LF equals the count of tabs.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), std::count(table.begin(), table.end(), '\t'));

  for (const auto& [name, bytes] :
       {std::pair{"py.s.dat", &files.charTable}, std::pair{"py.s.idx", &files.singleTree},
        std::pair{"py.u.v1.idx", &files.phraseTree}}) {
    tavrini::test::WriteFile(dir_.path() / name, *bytes);
  }
  Load(Folder());
  // A word's index is the concatenation of its characters' pairs, and these are the pairs the
  // table gives 中 and 国.
  EXPECT_EQ(Words()->GetIndexByWord("中国"), Pair(35, 122) + Pair(16, 135));

  Candidates zhong;
  const auto nodes = Singles(zhong, "zhong");
  ASSERT_EQ(zhong.Words(), (V{"中", "重", "种"}));
  // Base usage must fall in the list's order: 100 > 80 > 50.
  EXPECT_GT(nodes[0]->m_nBaseFreq, nodes[1]->m_nBaseFreq);
  EXPECT_GT(nodes[1]->m_nBaseFreq, nodes[2]->m_nBaseFreq);
  Candidates xing, hang;
  // 行 has two readings and must be listed under both syllables.
  Singles(xing, "xing");
  Singles(hang, "hang");
  EXPECT_EQ(xing.Words(), V{"行"});
  EXPECT_EQ(hang.Words(), V{"行"});

  EXPECT_EQ(Phrases("zhongguo"), V{"中国"});
  EXPECT_EQ(Phrases("ni'hao"), V{"你好"});
  EXPECT_EQ(Phrases("yinhang"), V{"银行"});
}

TEST_F(CompiledDict, FullBuildSpotChecks) {
  const std::filesystem::path full = tavrini::test::FullDictDir();
  if (full.empty()) GTEST_SKIP() << "the full dictionaries are not built (target dicts)";
  // Read from a copy: the readers map their files writable.
  for (const char* name : {"py.s.dat", "py.s.idx", "py.u.v1.idx"}) {
    // Copying keeps the shared build untouched by the writable mappings.
    std::filesystem::copy_file(full / name, dir_.path() / name);
  }
  Load(Folder());

  EXPECT_TRUE(Has(Phrases("zhong'guo"), "中国"));
  EXPECT_TRUE(Has(Phrases("zhongguo"), "中国"));
  EXPECT_TRUE(Has(Phrases("ni'hao"), "你好"));
  Candidates xing, hang;
  Singles(xing, "xing");
  Singles(hang, "hang");
  EXPECT_TRUE(Has(xing.Words(), "行"));
  EXPECT_TRUE(Has(hang.Words(), "行"));
  EXPECT_EQ(Words()->GetIndexByWord("中国"), Pair(35, 122) + Pair(16, 135));
}

// Everything a candidate carries out of a dictionary walk.
std::string Describe(const CCandNode* c) {
  // m_pData is printed as an address, so a joint walk must point into the same dictionary records
  // as the separate walks.
  return c->m_sWord + "|" + c->m_sPinYin + "|" + c->m_sCode + "|" + std::to_string(c->m_nType) + "|" +
         std::to_string(c->m_nPos) + "|" + std::to_string(c->m_nBaseFreq) + "|" + std::to_string(c->m_nFreq) +
         "|" + std::to_string(c->m_nTotalFreq) + "|" + std::to_string(c->m_nCompFreq) + "|" +
         std::to_string(reinterpret_cast<uintptr_t>(c->m_pData));
}

V Describe(const Candidates& found) {
  V lines;
  for (const CCandNode* c : found.list) lines.push_back(Describe(c));
  return lines;
}

// The composer reads a run of partial syllables as up to 32 completed inputs
// at once, and a partial syllable alone as all its completions; one joint walk
// must give what one walk per input gives, in the same order.
TEST_F(CompiledDict, JointWalksReadWhatOneWalkPerInputReads) {
  const std::filesystem::path full = tavrini::test::FullDictDir();
  if (full.empty()) GTEST_SKIP() << "the full dictionaries are not built (target dicts)";
  for (const char* name : {"py.s.dat", "py.s.idx", "py.u.v1.idx"}) {
    std::filesystem::copy_file(full / name, dir_.path() / name);
  }
  Load(Folder());
  CPinYinDataManager* phrases = SolSingleton<CPinYinDataManager>::Singleton();
  CPinYinSingleManager* singles = SolSingleton<CPinYinSingleManager>::Singleton();
  phrases->SetQueryMaxSize(40);
  const CPinYinMultipleManager composer;

  // Runs of partial syllables, single partial syllables and complete words, so that both the
  // many-input and the many-completion paths are exercised.
  for (const char* code : {"z", "zh", "x'm", "w'n", "zh'g", "s'h'j", "ni'h", "b'j'd'x", "xian", "a'e", "l'v",
                           "zhong'guo", "ch'sh'zh'r'y"}) {
    const SplitPinYinVector split = Split(code);
    std::vector<SplitPinYinVector> inputs(1);
    // Expands each syllable into the growing list of inputs; the last argument is true only for
    // the first four syllables.
    for (size_t i = 0; i < split.size(); ++i) composer.GetPinYinList(split[i], inputs, i < 4);
    ASSERT_FALSE(inputs.empty()) << code;

    Candidates jointExact, jointPartial, oneExact, onePartial;
    phrases->GetWords(inputs, &jointExact.list, &jointPartial.list);
    for (size_t i = 0; i < inputs.size(); ++i) {
      // Partial matches are gathered for the first input only, which is the single list the joint
      // walk is compared against.
      phrases->GetWord(inputs[i], &oneExact.list, i == 0 ? &onePartial.list : nullptr);
    }
    EXPECT_EQ(Describe(jointExact), Describe(oneExact)) << code;
    EXPECT_EQ(Describe(jointPartial), Describe(onePartial)) << code;

    std::vector<SplitPinYinVector> syllables;
    // Only the first syllable of each input is kept, giving one single-character lookup per input.
    for (const SplitPinYinVector& input : inputs) syllables.push_back(SplitPinYinVector{input.front()});
    Candidates jointSingles, oneSingles;
    singles->GetWords(syllables, &jointSingles.list);
    for (const SplitPinYinVector& syllable : syllables) singles->GetWord(syllable, &oneSingles.list);
    EXPECT_EQ(Describe(jointSingles), Describe(oneSingles)) << code;
  }

  // The pair rows answer what the map of index pairs answers.
  for (uint32_t initial = 0; initial < 256; ++initial) {
    // All 65,536 initial and final pairs are checked, including those that name no syllable, where
    // both lookups must agree, for example by both returning null.
    for (uint32_t final = 0; final < 256; ++final) {
      ASSERT_EQ(Words()->GetPinYinWordListOfPair(initial, final),
                Words()->GetPinYinWordListOfIndex(Pair(initial, final)))
          << initial << "," << final;
    }
  }
}

}  // namespace
