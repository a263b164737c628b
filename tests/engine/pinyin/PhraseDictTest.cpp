// The phrase dictionary "py.u.v1.idx" and the cell dictionaries (".gcel"),
// on hand-assembled files.
#include "LexiconFixture.h"
#include "TreeBytes.h"

namespace {

using namespace treebytes;
using V = std::vector<std::string>;

// zhong (中, partial), zhong'guo (中国 and 种过); ni'hao: (n = 0), 你好, 你 + an
// index beyond hao's line, 你号; ni'hao'zhong'guo'zi (你好中国字).
std::string PhraseBody(uint32_t zhongguoBase = 500, unsigned niHaoUse = 0) {
  // The numbers passed to Node pair up as in a typed code: the test below reads (35, 122) then
  // (16, 135) back as the code of 中国, with the pinyin "zhongguo". zhongguoBase becomes that
  // entry's base frequency, so the cell tests can rank otherwise identical files by this one
  // value.
  const std::string zhongguo = Node(
      false, 16, 0, "", {Node(true, 135, 2, PhraseEntry({0, 0}, zhongguoBase) + PhraseEntry({1, 1}, 20))});
  // The zhong node holds one entry of its own (中) and has the guo level as its child. That is why
  // a two-syllable query returns 中 as a partial match alongside the two exact phrases.
  const std::string zhong = Node(false, 35, 0, "", {Node(true, 122, 1, PhraseEntry({0}, 30), {zhongguo})});
  // This is the zhong'guo'zi chain hung under hao, with its only entry five characters deep.
  // Queries of three or four syllables walk part of the way down it, yet none of them has its
  // phrase as an exact match.
  const std::string five = Node(
      false, 35, 0, "",
      {Node(
          true, 122, 0, "",
          {Node(false, 16, 0, "",
                {Node(true, 135, 0, "",
                      {Node(false, 34, 0, "", {Node(true, 110, 1, PhraseEntry({0, 0, 0, 0, 0}, 70))})})})})});
  // The count of 4 covers the thirteen zero bytes, which the tests treat as an empty entry. It
  // also covers the entry whose character index 9 lies past hao's line of two characters, and 你号
  // after it. Per the tests, reading stops at the bad index, so 你号 is never returned. niHaoUse is
  // read back as 你好's m_nFreq.
  const std::string hao = Node(false, 17, 0, "",
                               {Node(true, 105, 4,
                                     std::string(13, '\0') + PhraseEntry({0, 0}, 100, niHaoUse, 3) +
                                         PhraseEntry({0, 9}, 90) + PhraseEntry({0, 1}, 80),
                                     {five})});
  const std::string ni = Node(false, 22, 0, "", {Node(true, 110, 0, "", {hao})});
  return ChildTable({zhong, ni});
}

class PhraseDict : public LexiconTest {
 protected:
  CPinYinDataManager* Reader(const std::string& bytes) {
    tavrini::test::WriteFile(dir_.path() / "py.u.v1.idx", bytes);
    CPinYinDataManager* reader = SolSingleton<CPinYinDataManager>::Singleton();
    // Keeps Init's answer so a test can check it after the fact. The file is written before Init,
    // so each call reads the bytes just given.
    loaded_ = reader->Init(Folder().c_str());
    reader->SetQueryMaxSize(10);
    return reader;
  }
  static SplitPinYinVector Input(std::initializer_list<const char*> syllables) {
    SplitPinYinVector input;
    for (const char* syllable : syllables) input.push_back(Typed(syllable));
    return input;
  }
  // Stays at -1 until Reader has run Init.
  int loaded_ = -1;
};

TEST_F(PhraseDict, ExactAndPartialPhrases) {
  // The tests expect a header built with 20002 to load (1) and one built with 20001 to be refused
  // (0).
  CPinYinDataManager* reader = Reader(Header(20002) + PhraseBody());
  ASSERT_EQ(loaded_, 1);
  Candidates exact, partial;
  reader->GetWord(Input({"zhong", "guo"}), &exact.list, &partial.list);
  EXPECT_EQ(exact.Words(), (V{"中国", "种过"}));
  EXPECT_EQ(partial.Words(), V{"中"});
  const CCandNode* first = exact.list.front();
  EXPECT_EQ(first->m_nType, MB_PY_PHRASE);
  EXPECT_EQ(first->m_sCode, Pair(35, 122) + Pair(16, 135));
  EXPECT_EQ(first->m_sPinYin, "zhongguo");
  EXPECT_EQ(first->m_nBaseFreq, 500);
  EXPECT_EQ(first->m_nCompFreq, 501);

  // Entries meant for an absent list are not read; initials alone match whole syllables.
  Candidates onlyExact;
  // Passing nullptr skips the entries that would only go to a partial list. The bare initials
  // still reach both zhong'guo phrases.
  reader->GetWord(Input({"zh", "g"}), &onlyExact.list, nullptr);
  EXPECT_EQ(onlyExact.Words(), (V{"中国", "种过"}));
  // Three syllables never reach the five-syllable phrase.
  Candidates three, threePartial;
  // No phrase spells exactly these three syllables, and the five-syllable one lies deeper. Only
  // 你好, a shorter prefix, comes back as a partial match.
  reader->GetWord(Input({"ni", "hao", "zhong"}), &three.list, &threePartial.list);
  EXPECT_EQ(three.Words(), V{});
  EXPECT_EQ(threePartial.Words(), V{"你好"});
}

TEST_F(PhraseDict, BadIndexCutsTheNodeShortAndLimitCounts) {
  CPinYinDataManager* reader = Reader(Header(20002) + PhraseBody());
  // The result is the same at limit 3 and limit 10. The empty entry and 你好 come first, and the bad
  // index ends the node before 你号, whatever room is left.
  for (int limit : {3, 10}) {
    reader->SetQueryMaxSize(limit);
    Candidates exact;
    reader->GetWord(Input({"ni", "hao"}), &exact.list, nullptr);
    EXPECT_EQ(exact.Words(), V{"你好"}) << limit;
  }
  reader->SetQueryMaxSize(1);  // the empty entry uses up the limit
  Candidates none;
  reader->GetWord(Input({"ni", "hao"}), &none.list, nullptr);
  EXPECT_EQ(none.Words(), V{});
}

TEST_F(PhraseDict, PartialListStopsAtTwoThousand) {
  CPinYinDataManager* reader = Reader(Header(20002) + PhraseBody());
  struct Case {
    size_t held, after;
  };
  // With 1999 held, adding 中 reaches 2000. With 2000 held, nothing more is appended.
  for (const Case c : {Case{1999, 2000}, Case{2000, 2000}}) {
    Candidates exact, partial;
    // These nodes are owned by the Candidates object, whose destructor frees them.
    for (size_t i = 0; i < c.held; ++i) partial.list.push_back(new CCandNode());
    reader->GetWord(Input({"zhong", "guo"}), &exact.list, &partial.list);
    EXPECT_EQ(partial.list.size(), c.after) << c.held;
  }
}

TEST_F(PhraseDict, UseCountIsSixteenBitsAtByteThreeAndPersists) {
  struct Case {
    unsigned start, after;
  };
  // Each pick adds one until the count reaches 65521, where it stays.
  for (const Case c : {Case{0, 1}, Case{65520, 65521}, Case{65521, 65521}}) {
    CPinYinDataManager* reader = Reader(Header(20002) + PhraseBody(500, c.start));
    Candidates exact;
    reader->GetWord(Input({"ni", "hao"}), &exact.list, nullptr);
    ASSERT_EQ(exact.list.size(), 1u);
    EXPECT_EQ(exact.list[0]->m_nFreq, static_cast<int32_t>(c.start));
    reader->SelectData(exact.list[0]);
    ClearVectorObject2(&exact.list);
    // Dropping the singleton and running Init again without rewriting the file shows that the pick
    // was written to the file itself.
    SolSingleton<CPinYinDataManager>::Release();
    // Mapped again from the file on disk.
    reader = SolSingleton<CPinYinDataManager>::Singleton();
    ASSERT_EQ(reader->Init(Folder().c_str()), 1);
    reader->SetQueryMaxSize(10);
    reader->GetWord(Input({"ni", "hao"}), &exact.list, nullptr);
    ASSERT_EQ(exact.list.size(), 1u);
    EXPECT_EQ(exact.list[0]->m_nFreq, static_cast<int32_t>(c.after)) << c.start;
    ClearVectorObject2(&exact.list);
    SolSingleton<CPinYinDataManager>::Release();
  }
}

TEST_F(PhraseDict, ForeignOrDamagedFilesYieldNothing) {
  CPinYinDataManager* reader = Reader(Header(20001) + PhraseBody());
  EXPECT_EQ(loaded_, 0);
  Candidates exact;
  reader->GetWord(Input({"zhong", "guo"}), &exact.list, nullptr);
  EXPECT_TRUE(exact.list.empty());
  SolSingleton<CPinYinDataManager>::Release();

  const std::string whole = Header(20002) + PhraseBody();
  // Every truncated prefix of a valid file must load and answer without crashing. found gathers
  // both queries, and only the two zhong'guo phrases could ever fill it, hence the bound of two.
  for (size_t length = 0; length < whole.size(); ++length) {
    reader = Reader(whole.substr(0, length));
    Candidates found, partial;
    reader->GetWord(Input({"ni", "hao", "zhong", "guo"}), &found.list, &partial.list);
    reader->GetWord(Input({"zhong", "guo"}), &found.list, &partial.list);
    EXPECT_LE(found.list.size(), 2u) << length;
    SolSingleton<CPinYinDataManager>::Release();
  }
  // A phrase with more characters than its path has syllables is skipped.
  const std::string tooLong = Node(false, 22, 0, "", {Node(true, 110, 1, PhraseEntry({0, 0, 0}, 1))});
  reader = Reader(Header(20002) + ChildTable({tooLong}));
  reader->GetWord(Input({"ni"}), &exact.list, nullptr);
  EXPECT_TRUE(exact.list.empty());
}

class CellDict : public PhraseDict {
 protected:
  // 48 unread bytes, the body offset, then the tree.
  static std::string CellFile(const std::string& body, uint32_t offset = 52) {
    // The default offset of 52 is 48 plus the four bytes of the offset itself, so the body begins
    // right after it.
    return std::string(48, 'x') + U32(offset) + body;
  }
  void Put(const std::string& name, const std::string& bytes) {
    tavrini::test::WriteFile(dir_.path() / name, bytes);
  }
  CPinYinCellDictManager* Cells() {
    CPinYinCellDictManager* cells = SolSingleton<CPinYinCellDictManager>::Singleton();
    cells->Init(Folder().c_str());
    return cells;
  }
};

TEST_F(CellDict, FolderScanKeepsCellFilesOnly) {
  Put("a.gcel", CellFile(PhraseBody()));
  Put("b.gcel", CellFile(PhraseBody()));
  Put("c.txt", CellFile(PhraseBody()));
  Put(".gcel", CellFile(PhraseBody()));
  Put("d.GCEL", CellFile(PhraseBody()));
  Put("far.gcel", CellFile(PhraseBody(), 100000));  // body offset outside the file
  Put("zero.gcel", CellFile(PhraseBody(), 0));      // body offset inside the unread bytes
  // Only a.gcel and b.gcel count. The tests expect .txt, a name that is nothing but the extension,
  // upper-case .GCEL, and a body offset outside the file or inside the leading bytes all to be
  // left out.
  EXPECT_EQ(Cells()->GetCellCount(), 2u);

  std::filesystem::remove(dir_.path() / "a.gcel");
  // LoadCell scans the folder again, so the removed file no longer counts.
  Cells()->LoadCell(Folder().c_str());
  EXPECT_EQ(Cells()->GetCellCount(), 1u);

  SolSingleton<CPinYinCellDictManager>::Release();
  CPinYinCellDictManager* none = SolSingleton<CPinYinCellDictManager>::Singleton();
  EXPECT_EQ(none->Init(""), 1);
  EXPECT_EQ(none->GetCellCount(), 0u);
  CandList output;
  none->DoQueryPYCellDictionary(Input({"zhong", "guo"}), &output, nullptr);
  EXPECT_TRUE(output.empty());
  none->ClearResult();
}

TEST_F(CellDict, BestExactAndLongerPhrase) {
  Put("a.gcel", CellFile(PhraseBody(500)));
  Put("b.gcel", CellFile(PhraseBody(500)));
  CPinYinCellDictManager* cells = Cells();
  CandList output;
  Candidates longer;
  // The two files hold the same phrase, yet only one candidate comes back.
  cells->DoQueryPYCellDictionary(Input({"zhong", "guo"}), &output, &longer.list);
  ASSERT_EQ(output.size(), 1u);
  EXPECT_EQ(output[0]->m_sWord, "中国");
  EXPECT_TRUE(longer.list.empty());
  cells->ClearResult();

  // A later exact entry with a higher base frequency takes over the one candidate.
  Put("b.gcel", CellFile(PhraseBody(10)));
  Put("c.gcel", CellFile(PhraseBody(501)));
  // The files are read again with bases of 500, 10 and 501. The single exact candidate goes to the
  // highest base, whichever file holds it.
  cells->LoadCell(Folder().c_str());
  output.clear();
  cells->DoQueryPYCellDictionary(Input({"zhong", "guo"}), &output, nullptr);
  ASSERT_EQ(output.size(), 1u);
  EXPECT_EQ(output[0]->m_nBaseFreq, 501);
  cells->ClearResult();

  output.clear();
  // Nothing spells these four syllables exactly, but the longer list receives the five-syllable
  // 你好中国字.
  cells->DoQueryPYCellDictionary(Input({"ni", "hao", "zhong", "guo"}), &output, &longer.list);
  EXPECT_TRUE(output.empty());
  EXPECT_EQ(longer.Words(), V{"你好中国字"});
  // The longer list is emptied so that the next query starts from nothing.
  ClearVectorObject2(&longer.list);
  cells->DoQueryPYCellDictionary(Input({"ni", "hao", "zhong"}), &output, &longer.list);
  EXPECT_TRUE(longer.list.empty());

  // A syllable with completions keeps the cell dictionaries out of the query.
  cells->DoQueryPYCellDictionary(Input({"zho", "guo"}), &output, &longer.list);
  EXPECT_TRUE(output.empty());
  cells->ClearResult();
}

TEST_F(CellDict, APickOfACellPhraseCountsInItsCellFile) {
  CPinYinDataManager* reader = Reader(Header(20002) + PhraseBody());
  Put("a.gcel", CellFile(PhraseBody()));
  CPinYinCellDictManager* cells = Cells();
  for (const unsigned expected : {0u, 1u}) {
    CandList output;
    cells->DoQueryPYCellDictionary(Input({"ni", "hao"}), &output, nullptr);
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0]->m_nFreq, static_cast<int32_t>(expected));
    // The pick goes through the phrase reader, yet the next round sees the cell entry's count at
    // 1.
    reader->SelectData(output[0]);
    cells->ClearResult();
  }
  // Not in the phrase dictionary, which holds the same phrase.
  Candidates exact;
  reader->GetWord(Input({"ni", "hao"}), &exact.list, nullptr);
  ASSERT_FALSE(exact.list.empty());
  // The phrase dictionary's own copy of 你好 keeps a count of 0.
  EXPECT_EQ(exact.list[0]->m_nFreq, 0);
}

}  // namespace
