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
#include "tools/mkdict/PhraseSource.h"

int RunWubi(const Args& args);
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

}  // namespace
