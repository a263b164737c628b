// The Wubi query over a small Wubi and English dictionary and a user database,
// over tables the compiler builds from a small Wubi source, and over the full
// table against the weights of its source.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "engine/lexicons/WuBiQuery.h"
#include "tests/engine/lexicons/QueryTestSupport.h"
#include "tools/mkdict/Commands.h"
#include "tools/mkdict/Output.h"
#include "tools/mkdict/WubiTable.h"

using dictbytes::Entry;
using dictbytes::Node;
using querytest::E;
using querytest::Words;

namespace {

// Runs a sub-command of the dictionary compiler as its command line would.
int RunMkdict(const std::string& name, const Args& args) {
  for (const MkdictCommand& command : MkdictCommands()) {
    if (name == command.name) return command.run(args);
  }
  ADD_FAILURE() << "the dictionary compiler has no " << name << " command";
  return -1;
}

// A Wubi source with the source's weights.
const char kWeightedSource[] =
    "...\n"
    "僵\twglg\t7870000\n"
    "全国\twglg\t487000000\n"
    "毓\ttxgq\t5060000\n"
    "系列\ttxgq\t420000000\n"
    "繁殖\ttxgq\t15800000\n"
    "人们\twwwu\t124000000\n"
    "价位\twwwu\t25300000\n"
    "众\twwwu\t78000000\n"
    "工\tqq\t500\n"
    "啊\tqq\t100\n"
    "工\ta\t100\n"
    "或者\takfa\t300000\n"
    "节前\tabue\t1000\n"
    "區\taqqq\t90000000\n";  // outside GB2312, alone under its code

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

  // Builds the Wubi table of kWeightedSource into `name` under the test's
  // folder with the compiler's own command; the folder, or "" on failure.
  std::string BuildWubi(const std::string& name) {
    tavrini::test::WriteFile(Folder() + "source.yaml", kWeightedSource);
    const std::string built = Folder() + name;
    std::filesystem::create_directories(built);
    return RunMkdict("wubi", {Folder() + "source.yaml", built}) == 0 ? built : "";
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

// A table built from a Wubi source (the weights are the source's): each code
// lists its words by weight, whatever their length; two picks bring a word
// to the front and a pick of the word it passed puts that one back; the
// completions of a prefix list a character outside GB2312 last, and its own
// code still gives it.
TEST_F(WuBiQueryTest, BuiltTableListsBySourceWeightAndLearns) {
  const std::string built = BuildWubi("built/");
  ASSERT_FALSE(built.empty());
  SolSingleton<CWuBiDataManager>::Release();
  ASSERT_EQ(SolSingleton<CWuBiDataManager>::Singleton()->Init(built.c_str()), 1);

  // Each step picks `pick` (when given) from the list of `code`, then lists the code again.
  const struct {
    const char* code;
    const char* pick;
    std::vector<std::string> words;
  } steps[] = {
      {"wglg", nullptr, {"全国", "僵"}},
      {"wglg", "僵", {"全国", "僵"}},  // one pick is not enough
      {"wglg", "僵", {"僵", "全国"}},
      {"wglg", "全国", {"全国", "僵"}},
      {"txgq", nullptr, {"系列", "繁殖", "毓"}},
      {"txgq", "毓", {"系列", "毓", "繁殖"}},  // past the phrase it ties with
      {"txgq", "毓", {"毓", "系列", "繁殖"}},
      {"txgq", "系列", {"系列", "毓", "繁殖"}},
      {"wwwu", nullptr, {"人们", "众", "价位"}},
      {"wwwu", "价位", {"人们", "价位", "众"}},
      {"wwwu", "价位", {"价位", "人们", "众"}},
      {"qq", nullptr, {"工", "啊"}},  // no phrase: the characters as the engine puts them
      {"a", nullptr, {"工", "或者", "节前", "區"}},
      {"aqqq", nullptr, {"區"}},
  };
  for (const auto& step : steps) {
    if (step.pick != nullptr) {
      query_.QueryData(step.code);
      query_.SelectCand(step.pick);
    }
    query_.QueryData(step.code);
    EXPECT_EQ(Words(query_.GetVectorCandNode()), step.words)
        << step.code << " after " << (step.pick ? step.pick : "-");
  }
}

// The use counts a table starts with are the same in every build of the same
// source, so carrying the larger count of each word into a rebuilt table
// keeps the picks and adds nothing to the counts nobody raised.
TEST_F(WuBiQueryTest, PicksCarryIntoARebuiltTableOverItsStartingCounts) {
  const std::string installed = BuildWubi("installed/");
  const std::string fresh = BuildWubi("fresh/");
  ASSERT_FALSE(installed.empty());
  ASSERT_FALSE(fresh.empty());
  SolSingleton<CWuBiDataManager>::Release();
  ASSERT_EQ(SolSingleton<CWuBiDataManager>::Singleton()->Init(installed.c_str()), 1);
  for (int pick = 0; pick < 2; ++pick) {
    query_.QueryData("wglg");
    query_.SelectCand("僵");
  }
  query_.ResetObject();
  SolSingleton<CWuBiDataManager>::Release();

  std::string error;
  ASSERT_TRUE(CWuBiDataManager::CarryLearnedCounts(installed, fresh, error)) << error;
  ASSERT_EQ(SolSingleton<CWuBiDataManager>::Singleton()->Init(fresh.c_str()), 1);
  const struct {
    const char* code;
    std::vector<std::string> words;
  } lists[] = {{"wglg", {"僵", "全国"}}, {"txgq", {"系列", "繁殖", "毓"}}};
  for (const auto& list : lists) {
    query_.QueryData(list.code);
    EXPECT_EQ(Words(query_.GetVectorCandNode()), list.words) << list.code;
  }
  EXPECT_EQ(DictUsage("wglg", "僵"), 2);
  EXPECT_EQ(DictUsage("wglg", "全国"), 2);  // the counts the table starts with, not doubled
  EXPECT_EQ(DictUsage("txgq", "系列"), 2);
  query_.QueryData("wglg");
  query_.SelectCand("全国");
  query_.QueryData("wglg");
  EXPECT_EQ(Words(query_.GetVectorCandNode()), (std::vector<std::string>{"全国", "僵"}));
}

TEST_F(WuBiQueryTest, FullDictionaryBringsCommonWords) {
  const std::filesystem::path dict = tavrini::test::FullDictDir();
  if (dict.empty() || !std::filesystem::exists(dict / "wb.idx"))
    GTEST_SKIP() << "full dictionaries not built";
  SolSingleton<CWuBiDataManager>::Release();
  ASSERT_EQ(SolSingleton<CWuBiDataManager>::Singleton()->Init((dict.string() + "/").c_str()), 1);
  query_.SetMaxCandSize(180);
  // Full codes that rare characters of the source share with everyday words,
  // and (from txgg on) full codes whose characters the source uses less than
  // a phrase.
  const std::pair<const char*, const char*> firsts[] = {
      {"wqvb", "你好"},   {"khlg", "中国"}, {"pywf", "社会"}, {"thnn", "自己"},   {"wcng", "公司"},
      {"adpu", "其实"},   {"adqq", "基金"}, {"txgg", "第一"}, {"dmjg", "而是"},   {"pwuj", "空间"},
      {"fulk", "增加"},   {"thsu", "怎样"}, {"dmyy", "而言"}, {"cbth", "预算"},   {"dglg", "三国"},
      {"fgkh", "十足"},   {"wglg", "全国"}, {"wjjg", "但是"}, {"lwpg", "办公室"}, {"lgmw", "国内"},
      {"txgq", "系列"},   {"wwwu", "人们"}, {"amyy", "英文"}, {"nhwy", "收集"},   {"rcyi", "反应"},
      {"uyym", "北京市"},
  };
  for (const auto& [code, word] : firsts) {
    query_.QueryData(code);
    const std::vector<std::string> words = Words(query_.GetVectorCandNode());
    ASSERT_FALSE(words.empty()) << code;
    EXPECT_EQ(words.front(), word) << code;
  }
}

// Every code of the full table, and every prefix of one to three letters,
// typed through the query and held against the source's weights: each code
// lists its GB2312 entries in the order of their weights, and no prefix lists
// a character outside GB2312 among its completions before a GB2312 entry.
class WubiFullTableTest : public querytest::QueryTest {};

TEST_F(WubiFullTableTest, ListsFollowTheSourceWeights) {
  const std::filesystem::path dict = tavrini::test::FullDictDir();
  const char sourcePath[] = "/usr/share/rime-data/wubi86.dict.yaml";
  if (dict.empty() || !std::filesystem::exists(dict / "wb.idx") || !std::filesystem::exists(sourcePath))
    GTEST_SKIP() << "full dictionaries not built";
  WubiSource source;
  std::string error;
  ASSERT_TRUE(ReadWubiSource(sourcePath, source, error)) << error;
  SolSingleton<CWuBiDataManager>::Release();
  ASSERT_EQ(SolSingleton<CWuBiDataManager>::Singleton()->Init((dict.string() + "/").c_str()), 1);
  const SimplifiedFilter& filter = source.filter;

  // The GB2312 entries the table keeps, by code and word, with the source's
  // weights, and the prefixes of one to three letters. A 'z' after the first
  // letter is a wildcard when typed, so codes holding one are left out.
  std::vector<CodeTableEntry> built;
  ASSERT_TRUE(ReadCodeTable(dict.string(), "wb.idx", "wb.dat", built, error)) << error;
  std::map<std::string, std::map<std::string, double>> everyday;
  std::set<std::string> prefixes;
  for (const CodeTableEntry& entry : built) {
    const std::string& code = entry.code;
    if (code.find('z', 1) != std::string::npos) continue;
    const std::string word = Ucs2ToUtf8(entry.word);
    if (filter.IsGb2312Text(word)) everyday[code][word] = source.weights.at({code, entry.word});
    for (size_t length = 1; length <= 3 && length <= code.size(); ++length)
      prefixes.insert(code.substr(0, length));
  }
  // A character outside GB2312: a traditional form or a rare variant.
  const auto isVariant = [&](const std::string& word) {
    std::u16string units;
    return Utf8ToUcs2(word, units) && units.size() == 1 && IsChineseCharacter(word) && !filter.InGb2312(word);
  };

  WuBiQuery query;
  size_t notLed = 0;
  size_t outOfOrder = 0;
  std::vector<std::string> notLedExamples;
  for (const auto& [code, weights] : everyday) {
    double top = 0;
    for (const auto& [word, weight] : weights) top = std::max(top, weight);
    query.QueryData(code);
    const CandList* result = query.GetVectorCandNode();
    if (result->empty() || weights.count(result->front()->m_sWord) == 0 ||
        weights.at(result->front()->m_sWord) < top) {
      ++notLed;
      if (notLedExamples.size() < 10)
        notLedExamples.push_back(code + " " + (result->empty() ? "-" : result->front()->m_sWord));
    }
    double last = top;
    for (const CCandNode* node : *result) {
      const auto found = weights.find(node->m_sWord);
      if (node->m_sCode != code || found == weights.end()) continue;
      if (found->second > last) {
        ++outOfOrder;
        break;
      }
      last = found->second;
    }
  }

  size_t variantFirst = 0;
  std::vector<std::string> variantExamples;
  for (const std::string& prefix : prefixes) {
    query.QueryData(prefix);
    std::string variant;
    for (const CCandNode* node : *query.GetVectorCandNode()) {
      if (node->m_sCode.size() <= prefix.size()) continue;  // the prefix's own words come first
      if (variant.empty() && isVariant(node->m_sWord)) {
        variant = node->m_sWord;
      } else if (!variant.empty() && filter.IsGb2312Text(node->m_sWord)) {
        ++variantFirst;
        if (variantExamples.size() < 10)
          variantExamples.push_back(prefix + " " + variant + " " + node->m_sWord);
        break;
      }
    }
  }
  const auto join = [](const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
  };
  std::printf(
      "%zu codes: %zu not led by their most weighted GB2312 entry, %zu listing those entries out of "
      "their order; %zu prefixes: %zu listing a variant before a GB2312 completion\n",
      everyday.size(), notLed, outOfOrder, prefixes.size(), variantFirst);
  EXPECT_EQ(notLed, 0u) << join(notLedExamples);
  EXPECT_EQ(outOfOrder, 0u);
  EXPECT_EQ(variantFirst, 0u) << join(variantExamples);
}

}  // namespace
