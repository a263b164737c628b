// The `wubi`, `english` and `assoc` commands: small text sources compiled and
// read back through the engine's readers, their errors, and spot checks on
// the full dictionaries when they are built.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/SolSingleton.h"
#include "engine/lexicons/BaseQuery.h"
#include "engine/lexicons/LianXiangDataManager.h"
#include "engine/lexicons/WuBiDataManager.h"
#include "engine/lexicons/YingYuDataManager.h"
#include "tests/support/TestSupport.h"
#include "tools/mkdict/Commands.h"
#include "tools/mkdict/Output.h"
#include "tools/mkdict/PhraseSource.h"
#include "tools/mkdict/WubiTable.h"

int RunWubi(const Args& args);
int RunWubiStats(const Args& args);
int RunEnglish(const Args& args);
int RunAssociation(const Args& args);

using tavrini::test::FixturesDir;
using tavrini::test::FullDictDir;
using tavrini::test::ReadFile;
using tavrini::test::TempDir;
using tavrini::test::WriteFile;

namespace {

std::string Fixture(const std::string& name) {
  return (FixturesDir() / "lexicons" / name).string();
}

struct OwnedList {
  CandList nodes;
  ~OwnedList() { ClearVectorObject2(&nodes); }
  std::vector<std::string> Words() const {
    std::vector<std::string> words;
    for (const CCandNode* node : nodes) words.push_back(node->m_sWord);
    return words;
  }
};

class AssociationQuery : public BaseQuery {
 public:
  int FillResult() override { return 1; }
  int QueryData(const std::string&) override { return 1; }
  int Query9GData(const std::string&) override { return 1; }
  int QuerySelect9GData(const std::string&, const std::string&) override { return 1; }
  void DoOrderCustomPhraseVectorCandNode() override {}
  int SelectCand(const std::string&) override { return 1; }
};

std::vector<std::string> Continuations(const std::string& folder, const std::string& text) {
  SolSingleton<CLianXiangDataManager>::Release();
  std::vector<std::string> words;
  if (SolSingleton<CLianXiangDataManager>::Singleton()->Init(folder.c_str()) == 1) {
    AssociationQuery query;
    query.Init();
    for (const CCandNode* node : *query.QueryLXCandNode(text)) words.push_back(node->m_sWord);
  }
  SolSingleton<CLianXiangDataManager>::Release();
  return words;
}

TEST(MkdictWubi, BestEntriesAndSubtreesFirst) {
  TempDir out;
  ASSERT_EQ(RunWubi({Fixture("wubi.dict.yaml"), out.path().string()}), 0);
  CWuBiDataManager wubi;
  ASSERT_EQ(wubi.Init((out.path().string() + "/").c_str()), 1);
  OwnedList exact, partial;
  ASSERT_EQ(wubi.QueryData("a", &exact.nodes, &partial.nodes), 1);
  EXPECT_EQ(exact.Words(),
            (std::vector<std::string>{"工", "啊"}));  // the duplicate 工 merged, the comment skipped
  EXPECT_EQ(partial.Words(), (std::vector<std::string>{"式"}));
  OwnedList none, all;
  ASSERT_EQ(wubi.QueryData("", &none.nodes, &all.nodes), 1);
  // The subtree holding the heaviest word comes first; the character beyond 16 bits is dropped.
  EXPECT_EQ(all.Words(), (std::vector<std::string>{"中", "中国", "跨国", "跑车", "工", "啊", "式", "地区"}));
  // Compressed weights keep their order and leave room for learnt counts.
  EXPECT_GT(all.nodes[0]->m_nBaseFreq, all.nodes[1]->m_nBaseFreq);
  EXPECT_LE(all.nodes[0]->m_nBaseFreq, INT32_MAX - 65536);
}

// Codes where uncommon characters meet common ones. Every word's code is
// made up; the weights are the source's counts.
const char kWubiRare[] =
    "...\n"
    "中国\tkhlg\t1220000000\n"
    "䟧\tkhlg\t3770\n"  // outside GB2312, before 中国 by its length alone
    "跑车\tkhlg\t12200000\n"
    "弎\tadd\t218000\n"  // alone under its code: stays typeable
    "們\twuwn\t90000\n"  // a traditional form beside its simplified one
    "们\twuwn\t65000\n"
    "於\tywuy\t500\n"  // GB2312, but t2s writes 于 wherever it meets it
    "就是\tywuy\t90000\n"
    "乾\tfjtn\t5000\n"  // GB2312 and left as it is in 乾隆
    "干活\tfjtn\t80000\n"
    "乾隆\tfjbt\t100\n"
    "⺌\tihyt\t0\n"  // a radical is a character too
    "小旗\tihyt\t392000\n"
    "〇\tllll\t12400000\n"  // the numeral, a symbol: outside the rule
    "田\tllll\t87400000\n"
    "€\tzzhb\t0\n"  // symbols stay whatever GB2312 holds, after those it holds
    "￥\tzzhb\t0\n"
    "妳们\tvqwu\t10\n"     // a phrase with an uncommon character
    "矾\tdmyy\t2110000\n"  // a GB2312 character, kept, after a phrase 100 times as used
    "而言\tdmyy\t300000000\n";

// The words of each code of a built table, in file order.
std::map<std::string, std::vector<std::string>> WordsByCode(const std::string& folder) {
  std::vector<CodeTableEntry> entries;
  std::string error;
  EXPECT_TRUE(ReadCodeTable(folder, "wb.idx", "wb.dat", entries, error)) << error;
  std::map<std::string, std::vector<std::string>> words;
  for (const CodeTableEntry& entry : entries) words[entry.code].push_back(Ucs2ToUtf8(entry.word));
  return words;
}

TEST(MkdictWubi, UncommonCharactersLeaveTheCodesOfCommonEntries) {
  TempDir dir;
  WriteFile(dir.file("rare.yaml"), kWubiRare);
  std::filesystem::create_directories(dir.path() / "raw");
  std::filesystem::create_directories(dir.path() / "out");
  WubiSource source;
  std::string error;
  ASSERT_TRUE(ReadWubiSource(dir.file("rare.yaml"), source, error)) << error;

  // The table as the source has it, then as the builder writes it.
  CodeTableFiles raw;
  ASSERT_TRUE(BuildCodeTable(source.entries, false, raw, error)) << error;
  WriteFile(dir.path() / "raw" / "wb.idx", raw.idx);
  WriteFile(dir.path() / "raw" / "wb.dat", raw.dat);
  ASSERT_EQ(RunWubi({dir.file("rare.yaml"), dir.file("out")}), 0);

  const std::map<std::string, std::vector<std::string>> expected = {
      {"khlg", {"中国", "跑车"}}, {"add", {"弎"}},          {"wuwn", {"们"}},   {"ywuy", {"就是"}},
      {"fjtn", {"干活", "乾"}},   {"fjbt", {"乾隆"}},       {"ihyt", {"小旗"}}, {"llll", {"田", "〇"}},
      {"zzhb", {"￥", "€"}},      {"dmyy", {"而言", "矾"}},
  };
  EXPECT_EQ(WordsByCode(dir.file("out")), expected);

  const WubiListStats before = MeasureWubiLists(source.entries, source);
  std::vector<CodeTableEntry> built;
  ASSERT_TRUE(ReadCodeTable(dir.file("raw"), "wb.idx", "wb.dat", built, error)) << error;
  EXPECT_EQ(MeasureWubiLists(built, source).uncommonFirst, before.uncommonFirst);
  EXPECT_EQ(before.uncommonFirst, (std::vector<std::string>{"ihyt ⺌", "khlg 䟧", "wuwn 們", "ywuy 於"}));
  EXPECT_EQ(before.shortCodes, 1u);
  EXPECT_EQ(before.shortUncommonFirst, 1u);  // 弎, which no common entry shares add with
  // Begun by a shorter or an uncommon word, or (zzhb) a symbol outside GB2312
  // of the same weight.
  EXPECT_EQ(before.notLedByWeight, (std::vector<std::string>{"dmyy 矾", "fjtn 乾", "ihyt ⺌", "khlg 䟧",
                                                             "wuwn 們", "ywuy 於", "zzhb €"}));
  EXPECT_EQ(before.outOfWeightOrder, 3u);  // dmyy, fjtn and ywuy

  ASSERT_TRUE(ReadCodeTable(dir.file("out"), "wb.idx", "wb.dat", built, error)) << error;
  const WubiListStats after = MeasureWubiLists(built, source);
  EXPECT_EQ(after.codes, expected.size());
  EXPECT_TRUE(after.uncommonFirst.empty());
  EXPECT_TRUE(after.notLedByWeight.empty());
  EXPECT_EQ(after.outOfWeightOrder, 0u);

  EXPECT_EQ(RunWubiStats({dir.file("rare.yaml"), dir.file("out")}), 0);
  EXPECT_NE(RunWubiStats({dir.file("rare.yaml"), dir.file("missing")}), 0);
  WriteFile(dir.path() / "out" / "wb.idx", raw.idx.substr(0, raw.idx.size() / 2));
  EXPECT_NE(RunWubiStats({dir.file("rare.yaml"), dir.file("out")}), 0);
}

TEST(MkdictEnglish, LowerCaseWordsRankedByLevel) {
  TempDir out;
  ASSERT_EQ(RunEnglish({Fixture("words.txt"), Fixture("scowl"), out.path().string()}), 0);
  CYingYuDataManager english;
  ASSERT_EQ(english.Init((out.path().string() + "/").c_str()), 1);
  OwnedList exact, partial;
  ASSERT_EQ(english.QueryData("hel", &exact.nodes, &partial.nodes), 1);
  EXPECT_EQ(partial.Words(), (std::vector<std::string>{"hello", "help", "helps"}));
  ASSERT_EQ(partial.nodes.size(), 3u);
  EXPECT_EQ(partial.nodes[0]->m_nBaseFreq, 90);  // level 10
  EXPECT_EQ(partial.nodes[2]->m_nBaseFreq, 50);  // level 50
  OwnedList zExact, zPartial;
  english.QueryData("zzyzx", &zExact.nodes, &zPartial.nodes);
  ASSERT_EQ(zExact.nodes.size(), 1u);
  EXPECT_EQ(zExact.nodes[0]->m_nBaseFreq, 1);  // in no level list
  OwnedList capital, capitalPartial;
  english.QueryData("it", &capital.nodes, &capitalPartial.nodes);
  EXPECT_TRUE(capitalPartial.nodes.empty());  // "it's" is not a word of letters only
}

TEST(MkdictAssociation, PhrasesFromTheTraditionalList) {
  std::vector<PhraseEntry> rows;
  std::string error;
  ASSERT_TRUE(ReadPhraseTable(Fixture("phrases.txt"), rows, error)) << error;
  std::map<std::string, std::pair<std::string, int64_t>> byWord;
  for (const PhraseEntry& row : rows) byWord[row.word] = {row.pinyin, row.weight};
  EXPECT_EQ(byWord.size(), 5u);  // single characters and words beyond 16 bits dropped
  EXPECT_EQ(byWord["中国"], std::make_pair(std::string("zhong guo"), int64_t{100}));
  EXPECT_EQ(byWord["侵略"].first, "qin lue");
  EXPECT_EQ(byWord["疟蚊"].first, "nue wen");
  EXPECT_EQ(byWord["后来"].second, 5);  // two traditional spellings merged

  TempDir out;
  ASSERT_EQ(RunAssociation({Fixture("phrases.txt"), out.path().string()}), 0);
  EXPECT_EQ(Continuations(out.path().string() + "/", "中国"), (std::vector<std::string>{"人"}));
  EXPECT_EQ(Continuations(out.path().string() + "/", "中"), (std::vector<std::string>{"国", "国人"}));
}

TEST(MkdictLexicons, BadSourcesFailAndKeepTheOldOutput) {
  TempDir out;
  ASSERT_EQ(RunWubi({Fixture("wubi.dict.yaml"), out.path().string()}), 0);
  const std::string before = ReadFile(out.file("wb.idx"));
  WriteFile(out.file("bad.yaml"), "...\n啊\tA1\t3\n");
  WriteFile(out.file("empty.txt"), "");
  struct Case {
    int (*run)(const Args&);
    Args args;
  } cases[] = {
      {RunWubi, {out.file("missing.yaml"), out.path().string()}},
      {RunWubi, {out.file("bad.yaml"), out.path().string()}},
      {RunWubi, {out.file("empty.txt"), out.path().string()}},
      {RunWubi, {Fixture("wubi.dict.yaml"), out.file("no/such/dir")}},
      {RunEnglish, {out.file("missing.txt"), Fixture("scowl"), out.path().string()}},
      {RunEnglish, {Fixture("words.txt"), out.file("missing"), out.path().string()}},
      {RunAssociation, {out.file("missing.txt"), out.path().string()}},
      {RunAssociation, {out.file("bad.yaml"), out.path().string()}},
      {RunWubi, {Fixture("wubi.dict.yaml")}},
  };
  for (const Case& c : cases) EXPECT_NE(c.run(c.args), 0) << c.args[0];
  EXPECT_EQ(ReadFile(out.file("wb.idx")), before);
  for (const auto& item : std::filesystem::directory_iterator(out.path())) {
    EXPECT_EQ(item.path().filename().string().find(".tmp"), std::string::npos);
  }
}

TEST(MkdictLexicons, FullDictionariesSpotChecks) {
  const std::filesystem::path dir = FullDictDir();
  if (dir.empty() || !std::filesystem::exists(dir / "wb.idx")) GTEST_SKIP() << "full dictionaries not built";
  const std::string folder = dir.string() + "/";
  CWuBiDataManager wubi;
  ASSERT_EQ(wubi.Init(folder.c_str()), 1);
  OwnedList exact, partial;
  wubi.QueryData("khlg", &exact.nodes, &partial.nodes);
  ASSERT_FALSE(exact.nodes.empty());
  EXPECT_EQ(exact.nodes[0]->m_sWord, "中国");

  CYingYuDataManager english;
  ASSERT_EQ(english.Init(folder.c_str()), 1);
  OwnedList hello, helloPartial;
  english.QueryData("hello", &hello.nodes, &helloPartial.nodes);
  EXPECT_EQ(hello.Words(), (std::vector<std::string>{"hello"}));

  const auto continuations = Continuations(folder, "中国");
  EXPECT_NE(std::find(continuations.begin(), continuations.end(), "人"), continuations.end());
}

TEST(MkdictLexicons, FullWubiTableBeginsNoListWithAnUncommonCharacter) {
  const std::filesystem::path dir = FullDictDir();
  const char source[] = "/usr/share/rime-data/wubi86.dict.yaml";
  if (dir.empty() || !std::filesystem::exists(dir / "wb.idx") || !std::filesystem::exists(source))
    GTEST_SKIP() << "full dictionaries not built";
  WubiSource wubi;
  std::vector<CodeTableEntry> built;
  std::string error;
  ASSERT_TRUE(ReadWubiSource(source, wubi, error)) << error;
  ASSERT_TRUE(ReadCodeTable(dir.string(), "wb.idx", "wb.dat", built, error)) << error;
  const WubiListStats stats = MeasureWubiLists(built, wubi);
  EXPECT_GT(stats.codes, 70000u);
  EXPECT_TRUE(stats.uncommonFirst.empty())
      << stats.uncommonFirst.size() << " lists, the first " << stats.uncommonFirst.front();
  EXPECT_TRUE(stats.notLedByWeight.empty())
      << stats.notLedByWeight.size() << " lists, the first " << stats.notLedByWeight.front();
  EXPECT_EQ(stats.outOfWeightOrder, 0u);
}

}  // namespace
