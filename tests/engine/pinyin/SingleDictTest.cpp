// The tree walk and the single-character dictionary "py.s.idx", on a
// hand-assembled file.
#include "LexiconFixture.h"
#include "TreeBytes.h"

namespace {

using namespace treebytes;

// z: zi (字 子), zong (总, an index beyond the line, 宗); zh: zhong (中), zhi (之); b: ba (八 吧 把 爸).
std::string SingleDictFile(uint32_t version = 20001, uint32_t baUse = 7) {
  const std::string z = Node(
      false, 34, 0, "",
      {Node(true, 110, 2, SingleEntry(0, 90, 0, 0) + SingleEntry(1, 80, 0, 1)),
       Node(true, 122, 3, SingleEntry(0, 70, 0, 0) + SingleEntry(9, 60, 0, 1) + SingleEntry(1, 50, 0, 2))});
  const std::string zh =
      Node(false, 35, 0, "",
           {Node(true, 122, 1, SingleEntry(0, 900, 0, 0)), Node(true, 110, 1, SingleEntry(0, 40, 0, 0))});
  const std::string b = Node(false, 6, 0, "",
                             {Node(true, 101, 4,
                                   SingleEntry(0, 30, baUse, 5) + SingleEntry(1, 20, 0, 1) +
                                       SingleEntry(2, 10, 0, 2) + SingleEntry(3, 5, 0, 3))});
  return Header(version) + ChildTable({z, zh, b});
}

class SingleDict : public LexiconTest {
 protected:
  CPinYinSingleManager* Reader(const std::string& bytes) {
    tavrini::test::WriteFile(dir_.path() / "py.s.idx", bytes);
    CPinYinSingleManager* reader = SolSingleton<CPinYinSingleManager>::Singleton();
    loaded_ = reader->Init(Folder().c_str());
    reader->SetQueryMaxSize(10);
    return reader;
  }
  std::vector<std::string> Query(CPinYinSingleManager* reader, const std::string& typed) {
    Candidates found;
    reader->GetWord(SplitPinYinVector{Typed(typed)}, &found.list);
    return found.Words();
  }
  int loaded_ = -1;
};

using V = std::vector<std::string>;

TEST_F(SingleDict, WalkMatchesTypedSyllables) {
  CPinYinSingleManager* reader = Reader(SingleDictFile());
  ASSERT_EQ(loaded_, 1);
  // A lone z stands for z and zh; a lone zh only for zh. The bad index is skipped.
  EXPECT_EQ(Query(reader, "z"), (V{"字", "子", "总", "宗", "中", "之"}));
  EXPECT_EQ(Query(reader, "zh"), (V{"中", "之"}));
  EXPECT_EQ(Query(reader, "zong"), (V{"总", "宗"}));
  EXPECT_EQ(Query(reader, "za"), V{});
  // An empty input reads nothing.
  Candidates none;
  reader->GetWord(SplitPinYinVector{}, &none.list);
  EXPECT_TRUE(none.list.empty());
}

TEST_F(SingleDict, ReadLimitCountsSkippedEntries) {
  CPinYinSingleManager* reader = Reader(SingleDictFile());
  reader->SetQueryMaxSize(2);
  EXPECT_EQ(Query(reader, "zong"), (V{"总"}));
  EXPECT_EQ(Query(reader, "b"), (V{"八", "吧"}));
  reader->SetQueryMaxSize(0);
  EXPECT_EQ(Query(reader, "ba"), V{});
}

TEST_F(SingleDict, CandidateFieldsAndDefaultCharacter) {
  CPinYinSingleManager* reader = Reader(SingleDictFile());
  int callbacks = 0;
  static int* counter = nullptr;
  counter = &callbacks;
  pGlobalsProcessSetSplitPinYinProc = [](SplitPinYinVector*) { ++*counter; };
  Candidates same;
  Candidates match;
  SplitPinYinVector split{Typed("ba")};
  reader->QueryWord(split, &same.list, &match.list);
  pGlobalsProcessSetSplitPinYinProc = nullptr;
  EXPECT_EQ(callbacks, 1);
  ASSERT_EQ(same.list.size(), 4u);
  EXPECT_TRUE(match.list.empty());
  const CCandNode* ba = same.list.front();
  EXPECT_EQ(ba->m_nType, MB_PY_SINGLE);
  EXPECT_EQ(ba->m_sWord, "八");
  EXPECT_EQ(ba->m_sPinYin, "ba");
  EXPECT_EQ(ba->m_sCode, Pair(6, 101));
  EXPECT_EQ(ba->m_nBaseFreq, 30);
  EXPECT_EQ(ba->m_nFreq, 7);
  EXPECT_EQ(ba->m_nTotalFreq, 37);
  EXPECT_EQ(ba->m_nPos, 5);

  // guo has a line but no dictionary entry: its first character stands in, with no record.
  Candidates fallback;
  SplitPinYinVector guo{Typed("guo")};
  reader->QuerySplitWord(guo, &fallback.list, nullptr);
  ASSERT_EQ(fallback.list.size(), 1u);
  EXPECT_EQ(fallback.list[0]->m_sWord, "国");
  EXPECT_EQ(fallback.list[0]->m_nType, MB_NONE);
  EXPECT_EQ(fallback.list[0]->m_pData, nullptr);
}

TEST_F(SingleDict, RecycledNodesComeBackAsFreshOnes) {
  CPinYinSingleManager* reader = Reader(SingleDictFile());
  Candidates used;
  SplitPinYinVector ba{Typed("ba")};
  reader->QueryWord(ba, &used.list, nullptr);
  ASSERT_EQ(used.list.size(), 4u);
  // Fields the readers never set must not leak from a node's earlier life.
  for (CCandNode* node : used.list) {
    node->m_nWeight = 9;
    node->m_nChildType = MB_SENTENCE_CHILD;
    node->m_nCompFreq = 123;
    node->m_nID = 77;
    node->m_sDictText = "old";
  }
  // A sentence owns its parts: it is freed, never kept for reuse.
  auto* sentence = new CCandNode();
  sentence->m_nType = MB_PY_SENTENCE;
  sentence->m_pData = new CandList{new CCandNode()};
  used.list.push_back(sentence);
  used.list.push_back(nullptr);
  reader->Recycle(&used.list);
  EXPECT_TRUE(used.list.empty());

  Candidates fallback;
  SplitPinYinVector guo{Typed("guo")};
  reader->QuerySplitWord(guo, &fallback.list, nullptr);
  Candidates again;
  reader->QueryWord(ba, &again.list, nullptr);
  ASSERT_EQ(fallback.list.size(), 1u);
  ASSERT_EQ(again.list.size(), 4u);
  const CCandNode* stand_in = fallback.list[0];
  EXPECT_EQ(stand_in->m_sWord, "国");
  EXPECT_EQ(stand_in->m_nType, MB_NONE);
  EXPECT_EQ(stand_in->m_nFreq, 0);
  EXPECT_EQ(stand_in->m_nTotalFreq, 0);
  EXPECT_EQ(stand_in->m_cMark, 255);
  EXPECT_EQ(stand_in->m_pData, nullptr);
  for (const CCandNode* node : {stand_in, static_cast<const CCandNode*>(again.list.front())}) {
    EXPECT_EQ(node->m_nWeight, 0);
    EXPECT_EQ(node->m_nChildType, 0);
    EXPECT_EQ(node->m_nCompFreq, 0);
    EXPECT_EQ(node->m_nID, 0);
    EXPECT_TRUE(node->m_sDictText.empty());
  }
  EXPECT_EQ(again.Words(), (V{"八", "吧", "把", "爸"}));
  EXPECT_EQ(again.list.front()->m_nTotalFreq, 37);
}

#if defined(__SANITIZE_ADDRESS__)
// A spare candidate stays off limits: a pointer kept past a reset is caught.
TEST_F(SingleDict, StalePointerToASpareCandidateIsReported) {
  CPinYinSingleManager* reader = Reader(SingleDictFile());
  Candidates used;
  SplitPinYinVector ba{Typed("ba")};
  reader->QueryWord(ba, &used.list, nullptr);
  ASSERT_FALSE(used.list.empty());
  const CCandNode* stale = used.list.front();
  reader->Recycle(&used.list);
  EXPECT_DEATH(
      {
        volatile int32_t freq = stale->m_nTotalFreq;
        (void)freq;
      },
      "use-after-poison");
}
#endif

TEST_F(SingleDict, UseCountsPersistAndStopAtTheCap) {
  for (uint32_t start : {7u, 65520u, 65521u}) {
    CPinYinSingleManager* reader = Reader(SingleDictFile(20001, start));
    Candidates found;
    reader->GetWord(SplitPinYinVector{Typed("ba")}, &found.list);
    ASSERT_FALSE(found.list.empty());
    reader->SelectData(found.list.front());
    reader->SelectData(nullptr);
    ClearVectorObject2(&found.list);
    SolSingleton<CPinYinSingleManager>::Release();
    // The count reached the file through the shared mapping.
    const std::string bytes = tavrini::test::ReadFile(dir_.path() / "py.s.idx");
    const size_t at = SingleDictFile(20001, start).find(U32(start) + U16(5));
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.substr(at, 4), U32(start < 65521 ? start + 1 : start)) << start;
  }
}

TEST_F(SingleDict, ForeignOrDamagedFilesYieldNothing) {
  // A phrase dictionary's header is not a single-character dictionary's.
  CPinYinSingleManager* reader = Reader(SingleDictFile(20002));
  EXPECT_EQ(loaded_, 0);
  EXPECT_EQ(Query(reader, "z"), V{});
  SolSingleton<CPinYinSingleManager>::Release();

  // Every truncation of the file: no read outside the mapping, and never more than the whole file gives.
  const std::string whole = SingleDictFile();
  for (size_t length = 0; length < whole.size(); ++length) {
    reader = Reader(whole.substr(0, length));
    EXPECT_LE(Query(reader, "z").size(), 6u) << length;
    SolSingleton<CPinYinSingleManager>::Release();
  }

  // A final node on the first level, and a child size past its parent.
  reader = Reader(Header(20001) + ChildTable({Node(true, 101, 1, SingleEntry(0, 1, 0, 0))}));
  EXPECT_EQ(Query(reader, "a"), V{});
  SolSingleton<CPinYinSingleManager>::Release();
  std::string oversized = SingleDictFile();
  oversized.replace(17, 4, U32(0x7fffffff));
  reader = Reader(oversized);
  EXPECT_EQ(Query(reader, "z"), V{});
}

}  // namespace
