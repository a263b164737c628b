// The Wubi and English code-table readers over hand-assembled dictionaries.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "engine/base/PinYinServices.h"
#include "engine/lexicons/WuBiDataManager.h"
#include "engine/lexicons/YingYuDataManager.h"
#include "tests/engine/lexicons/DictBytes.h"
#include "tests/support/TestSupport.h"

using namespace dictbytes;
using tavrini::test::TempDir;
using tavrini::test::WriteFile;

namespace {

// Owns the nodes a query appends and frees them through ClearVectorObject2 when it leaves scope,
// so a test that stops at a failed assertion still frees them.
struct OwnedList {
  CandList nodes;
  ~OwnedList() { ClearVectorObject2(&nodes); }
  std::vector<std::string> Words() const {
    std::vector<std::string> words;
    for (const CCandNode* node : nodes) words.push_back(node->m_sWord);
    return words;
  }
  std::vector<std::string> Codes() const {
    std::vector<std::string> codes;
    for (const CCandNode* node : nodes) codes.push_back(node->m_sCode);
    return codes;
  }
};

// Base frequency is 10 and usage 0 unless given; E always passes 7 as the fourth field.
Entry E(const std::u16string& word, int32_t base = 10, int32_t usage = 0) {
  return Entry{word, base, usage, 7};
}

// Writes stem + ".idx" and stem + ".dat" into the folder that is later passed to Init.
void WriteTable(const TempDir& dir, const std::string& stem, const std::vector<Node>& roots) {
  const CodeTable table(roots);
  WriteFile(dir.file(stem + ".idx"), table.idx);
  WriteFile(dir.file(stem + ".dat"), table.dat);
}

std::string Folder(const TempDir& dir) {
  // Init is given the folder with a trailing '/'.
  return dir.path().string() + "/";
}

// a(啊) { ab(工 式) { abc(戈) }, ac(地区) }, b(不)
std::vector<Node> SmallWubi() {
  // Two root codes, "a" with 啊 and two children, and "b" with 不, hold six words in all.
  return {Node{'a',
               {E(u"啊", 5, 2)},
               {Node{'b', {E(u"工"), E(u"式")}, {Node{'c', {E(u"戈")}, {}}}}, Node{'c', {E(u"地区")}, {}}}},
          Node{'b', {E(u"不")}, {}}};
}

TEST(WuBiDataManager, LiteralBytesFixture) {
  // One node "a" holding the word 啊 (U+554A), base 9, usage 3, position 4.
  const std::string idx = Header() + std::string("\x01\x15\x00\x00\x00", 5) +
                          std::string(
                              "\x00"
                              "a"
                              "\x01\x00",
                              4) +
                          std::string(
                              "\x10\x00\x00\x00"
                              "\x09\x00\x00\x00"
                              "\x03\x00\x00\x00"
                              "\x04\x00"
                              "\x00\x00",
                              16) +
                          std::string("\x00", 1);
  const std::string dat = Header() + std::string("\x4a\x55\x00\x00", 4);
  TempDir dir;
  WriteFile(dir.file("wb.idx"), idx);
  WriteFile(dir.file("wb.dat"), dat);
  CWuBiDataManager wubi;
  ASSERT_EQ(wubi.Init(Folder(dir).c_str()), 1);
  OwnedList exact, partial;
  ASSERT_EQ(wubi.QueryData("a", &exact.nodes, &partial.nodes), 1);
  ASSERT_EQ(exact.nodes.size(), 1u);
  const CCandNode* node = exact.nodes[0];
  EXPECT_EQ(node->m_sWord, "啊");
  EXPECT_EQ(node->m_sCode, "a");
  // The pinyin field of a Wubi candidate is set to its code.
  EXPECT_EQ(node->m_sPinYin, "a");
  EXPECT_EQ(node->m_nType, MB_WB_DICT);
  EXPECT_EQ(node->m_nBaseFreq, 9);
  EXPECT_EQ(node->m_nFreq, 3);
  // The total is base plus usage: 9 + 3 = 12.
  EXPECT_EQ(node->m_nTotalFreq, 12);
  EXPECT_EQ(node->m_nPos, 4);
  EXPECT_EQ(node->m_cMark, 255);
  EXPECT_TRUE(partial.nodes.empty());
}

TEST(WuBiDataManager, ExactThenPartialInDepthFirstOrder) {
  TempDir dir;
  WriteTable(dir, "wb", SmallWubi());
  CWuBiDataManager wubi;
  ASSERT_EQ(wubi.Init(Folder(dir).c_str()), 1);
  OwnedList exact, partial;
  // Exact words sit on the typed node. Partial ones come from below it in depth-first order: ab,
  // then its child abc, then ac.
  ASSERT_EQ(wubi.QueryData("a", &exact.nodes, &partial.nodes), 1);
  EXPECT_EQ(exact.Words(), (std::vector<std::string>{"啊"}));
  EXPECT_EQ(partial.Words(), (std::vector<std::string>{"工", "式", "戈", "地区"}));
  EXPECT_EQ(partial.Codes(), (std::vector<std::string>{"ab", "ab", "abc", "ac"}));
  for (const CCandNode* node : partial.nodes) EXPECT_EQ(node->m_bPart, 1);
  EXPECT_EQ(exact.nodes[0]->m_bPart, 0);

  OwnedList none, all;
  ASSERT_EQ(wubi.QueryData("", &none.nodes, &all.nodes), 1);  // the empty code: everything is partial
  EXPECT_TRUE(none.nodes.empty());
  EXPECT_EQ(all.nodes.size(), 6u);

  OwnedList missingExact, missingPartial;
  // An unmatched code still returns 1, with both lists empty.
  EXPECT_EQ(wubi.QueryData("x", &missingExact.nodes, &missingPartial.nodes), 1);
  EXPECT_TRUE(missingExact.nodes.empty() && missingPartial.nodes.empty());
}

TEST(WuBiDataManager, Wildcards) {
  TempDir dir;
  WriteTable(dir, "wb", SmallWubi());
  CWuBiDataManager wubi;
  ASSERT_EQ(wubi.Init(Folder(dir).c_str()), 1);
  struct Case {
    const char* typed;
    std::vector<std::string> exact;
    std::vector<std::string> partial;
  } cases[] = {
      {"az", {"工", "式", "地区"}, {"戈"}},
      {"a?", {"工", "式", "地区"}, {"戈"}},
      {"z", {}, {}},  // the first position is never a wildcard
      {"za", {}, {}},
      {"a?c", {"戈"}, {}},
  };
  // In a later position, 'z' and '?' each stand for any letter, so "az" and "a?" match ab and ac
  // exactly and abc as partial; "a?c" reaches only abc.
  for (const Case& c : cases) {
    OwnedList exact, partial;
    ASSERT_EQ(wubi.QueryData(c.typed, &exact.nodes, &partial.nodes), 1);
    EXPECT_EQ(exact.Words(), c.exact) << c.typed;
    EXPECT_EQ(partial.Words(), c.partial) << c.typed;
  }
}

TEST(WuBiDataManager, FourListsSplitSingleCharactersFromLongerWords) {
  TempDir dir;
  WriteTable(dir, "wb", {Node{'a', {E(u"啊"), E(u"阿拉")}, {Node{'b', {E(u"工"), E(u"工作")}, {}}}}});
  CWuBiDataManager wubi;
  ASSERT_EQ(wubi.Init(Folder(dir).c_str()), 1);
  OwnedList exactSingle, exactLonger, partialSingle, partialLonger;
  // The four-list form splits by word length in characters: 啊 and 工 are one character, 阿拉 and 工作
  // are two.
  ASSERT_EQ(
      wubi.QueryData("a", &exactSingle.nodes, &exactLonger.nodes, &partialSingle.nodes, &partialLonger.nodes),
      1);
  EXPECT_EQ(exactSingle.Words(), (std::vector<std::string>{"啊"}));
  EXPECT_EQ(exactLonger.Words(), (std::vector<std::string>{"阿拉"}));
  EXPECT_EQ(partialSingle.Words(), (std::vector<std::string>{"工"}));
  EXPECT_EQ(partialLonger.Words(), (std::vector<std::string>{"工作"}));

  // Without the partial single-character list nothing partial is collected.
  OwnedList s, l, p;
  ASSERT_EQ(wubi.QueryData("a", &s.nodes, &l.nodes, nullptr, &p.nodes), 1);
  EXPECT_TRUE(p.nodes.empty());
}

TEST(WuBiDataManager, PartialLimitStopsTheWholeWalk) {
  Node many{'c', {}, {}};
  // 300 partial words under abc, enough to reach the partial limit.
  for (int i = 0; i < 300; ++i) many.entries.push_back(E(u"甲"));
  // Typed "a?": ab exact, abc partial (300), abd partial (stops), ac exact but after the stop.
  const std::vector<Node> roots = {
      Node{'a', {}, {Node{'b', {E(u"工")}, {many, Node{'d', {E(u"乙")}, {}}}}, Node{'c', {E(u"丙")}, {}}}}};
  TempDir dir;
  WriteTable(dir, "wb", roots);
  CWuBiDataManager wubi;
  ASSERT_EQ(wubi.Init(Folder(dir).c_str()), 1);
  OwnedList exact, partial;
  ASSERT_EQ(wubi.QueryData("a?", &exact.nodes, &partial.nodes), 1);
  EXPECT_EQ(exact.Words(), (std::vector<std::string>{"工"}));
  // Exactly 300: the 乙 of abd is never read.
  EXPECT_EQ(partial.nodes.size(), 300u);

  // The limit is tested before a node is read: 299 + a node of 5 gives 304.
  many.entries.resize(299);
  TempDir dir2;
  WriteTable(
      dir2, "wb",
      {Node{'a', {}, {many, Node{'d', std::vector<Entry>(5, E(u"乙")), {}}, Node{'e', {E(u"丁")}, {}}}}});
  CWuBiDataManager wubi2;
  ASSERT_EQ(wubi2.Init(Folder(dir2).c_str()), 1);
  OwnedList exact2, partial2;
  ASSERT_EQ(wubi2.QueryData("a", &exact2.nodes, &partial2.nodes), 1);
  // 299 is under the limit, so node d is read whole, giving 299 + 5 = 304; the check before node e
  // then ends the walk.
  EXPECT_EQ(partial2.nodes.size(), 304u);
}

TEST(WuBiDataManager, SelectionRaisesTheMappedCountUpToItsCeiling) {
  TempDir dir;
  // Usage starts near the top, so three picks reach the ceiling.
  WriteTable(dir, "wb", {Node{'a', {E(u"啊", 1, 65519)}, {}}});
  {
    CWuBiDataManager wubi;
    ASSERT_EQ(wubi.Init(Folder(dir).c_str()), 1);
    for (int i = 0; i < 3; ++i) {
      OwnedList exact, partial;
      wubi.QueryData("a", &exact.nodes, &partial.nodes);
      ASSERT_EQ(exact.nodes.size(), 1u);
      // SelectData writes the raised count into the mapped file, so the next round's fresh query
      // reads 65519 + i.
      EXPECT_EQ(wubi.SelectData(exact.nodes[0]), 1);
      EXPECT_EQ(exact.nodes[0]->m_nFreq, 65519 + i);  // the candidate's own fields stay
    }
    // A pointer that is not into this reader's mapping is refused.
    CCandNode stray;
    int32_t outside[2] = {0, 0};
    // m_pData points into a local array, outside the mapping.
    stray.m_pData = outside;
    EXPECT_EQ(wubi.SelectData(&stray), 0);
    // The refused selection writes nothing into that memory.
    EXPECT_EQ(outside[1], 0);
  }
  CWuBiDataManager again;  // the counts live in the file
  ASSERT_EQ(again.Init(Folder(dir).c_str()), 1);
  OwnedList exact, partial;
  again.QueryData("a", &exact.nodes, &partial.nodes);
  ASSERT_EQ(exact.nodes.size(), 1u);
  // After three picks from 65519, the stored count stands at kUsageCeiling.
  EXPECT_EQ(exact.nodes[0]->m_nFreq, CWuBiDataManager::kUsageCeiling);
}

TEST(WuBiDataManager, FailedInitAnswersNothing) {
  TempDir dir;
  CWuBiDataManager wubi;
  EXPECT_EQ(wubi.Init(Folder(dir).c_str()), 0);  // no files
  OwnedList exact, partial;
  // A node already in the list before the failed query.
  auto* keep = new CCandNode();
  exact.nodes.push_back(keep);
  EXPECT_EQ(wubi.QueryData("a", &exact.nodes, &partial.nodes), 0);
  // A failed query returns 0 and leaves the list as it was.
  EXPECT_EQ(exact.nodes.size(), 1u);
  WriteFile(dir.file("wb.idx"), CodeTable(SmallWubi()).idx);  // the .dat still missing
  EXPECT_EQ(wubi.Init(Folder(dir).c_str()), 0);
  EXPECT_EQ(wubi.QueryData("a", &exact.nodes, &partial.nodes), 0);
}

TEST(WuBiDataManager, WordsLongerThan256UnitsAreSkipped) {
  TempDir dir;
  // 字 is one UTF-16 unit and three UTF-8 bytes. The 257-unit word is skipped and the 256-unit one
  // kept as 768 bytes.
  WriteTable(dir, "wb", {Node{'a', {E(std::u16string(257, u'字')), E(std::u16string(256, u'字'))}, {}}});
  CWuBiDataManager wubi;
  ASSERT_EQ(wubi.Init(Folder(dir).c_str()), 1);
  OwnedList exact, partial;
  wubi.QueryData("a", &exact.nodes, &partial.nodes);
  ASSERT_EQ(exact.nodes.size(), 1u);
  EXPECT_EQ(exact.nodes[0]->m_sWord.size(), 256u * 3);
}

// Every truncation of both files, and random bodies behind a valid header,
// must load and answer without reading outside the mapping.
TEST(WuBiDataManager, DamagedFilesNeverCrash) {
  const CodeTable table(SmallWubi());
  std::mt19937 random(7);
  for (int round = 0; round < 2; ++round) {
    // Round 0 truncates the .idx beside an intact .dat, and round 1 the reverse, at every length
    // from 0 up to one byte short.
    const std::string& whole = round == 0 ? table.idx : table.dat;
    for (size_t length = 0; length < whole.size(); ++length) {
      TempDir dir;
      WriteFile(dir.file("wb.idx"), round == 0 ? whole.substr(0, length) : table.idx);
      WriteFile(dir.file("wb.dat"), round == 1 ? whole.substr(0, length) : table.dat);
      CWuBiDataManager wubi;
      wubi.Init(Folder(dir).c_str());
      OwnedList a, b, c, d;
      wubi.QueryData("a", &a.nodes, &b.nodes);
      // Both the two-list and the four-list query forms run, with the empty code so the whole tree
      // is walked.
      wubi.QueryData("", &a.nodes, &b.nodes, &c.nodes, &d.nodes);
    }
  }
  for (int trial = 0; trial < 200; ++trial) {
    std::string idx = Header(), dat = Header();
    for (int i = 0; i < 64; ++i) idx.push_back(static_cast<char>(random()));
    for (int i = 0; i < 64; ++i) dat.push_back(static_cast<char>(random()));
    TempDir dir;
    WriteFile(dir.file("wb.idx"), idx);
    WriteFile(dir.file("wb.dat"), dat);
    CWuBiDataManager wubi;
    // The header is intact, so Init succeeds and the random body is walked.
    ASSERT_EQ(wubi.Init(Folder(dir).c_str()), 1);
    OwnedList a, b;
    wubi.QueryData("", &a.nodes, &b.nodes);
    // Selection is tried on every node the random body yields.
    for (CCandNode* node : b.nodes) wubi.SelectData(node);
  }
}

// The nine-key keypad, as the pinyin lexicon answers it.
class KeypadServices final : public PinYinServices {
 public:
  std::string GetPYIndex(const std::string&) override { return {}; }
  std::string GetPYIndex(const std::string&, std::string&) override { return {}; }
  std::string GetSplitIndex(const std::string&) override { return {}; }
  std::string Get9GSplitByPinYin(const std::string&) override { return {}; }
  // Digits 2 to 9 map to their letter groups; any other digit, or a character outside a to z,
  // never matches.
  bool Check9GMatch(char digit, char letter) override {
    static const char* const keys[] = {"abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"};
    if (digit < '2' || digit > '9' || letter < 'a' || letter > 'z') return false;
    return std::string(keys[digit - '2']).find(letter) != std::string::npos;
  }
  bool IsNeedFuzzy(const std::string&) override { return false; }
  std::string GetIndexByWord(const std::string&) override { return {}; }
};

class YingYuDataManagerTest : public ::testing::Test {
 protected:
  // Installed so that digits in a typed code can match letters; removed again after each test.
  void SetUp() override { SetPinYinServices(&keypad_); }
  void TearDown() override { SetPinYinServices(nullptr); }

  // Builds a chain of one-letter nodes spelling `word`, with the entries only on its last letter;
  // the loop runs i from size - 2 down to 0.
  static Node Word(const std::string& word, std::vector<Entry> entries) {
    Node node{word.back(), std::move(entries), {}};
    for (size_t i = word.size() - 1; i-- > 0;) node = Node{word[i], {}, {node}};
    return node;
  }

  KeypadServices keypad_;
};

TEST_F(YingYuDataManagerTest, LettersAndNineKeyDigits) {
  TempDir dir;
  // hello (43556), gekko (43556), help (4357), hellos
  Node hello = Word("hello", {E(u"hello", 30)});
  // Four levels below h is the o of hello; adding s under it makes hellos.
  hello.children[0].children[0].children[0].children[0].children.push_back(Node{'s', {E(u"hellos", 5)}, {}});
  Node gekko = Word("gekko", {E(u"gekko", 20)});
  Node help = Word("help", {E(u"help", 40)});
  // Merge "help" under the "hel" of hello.
  hello.children[0].children[0].children.push_back(help.children[0].children[0].children[0]);
  WriteTable(dir, "yy", {hello, gekko});
  CYingYuDataManager english;
  ASSERT_EQ(english.Init(Folder(dir).c_str()), 1);
  struct Case {
    const char* typed;
    std::vector<std::string> exact;
    std::vector<std::string> partial;
  } cases[] = {
      {"43556", {"hello", "gekko"}, {"hellos"}},
      {"hello", {"hello"}, {"hellos"}},
      {"he556", {"hello"}, {"hellos"}},  // letters must match exactly
      {"4357", {"help"}, {}},
      {"hel", {}, {"hello", "hellos", "help"}},
      {"hxllo", {}, {}},
  };
  for (const Case& c : cases) {
    OwnedList exact, partial;
    // "43556" matches both hello and gekko through the keypad. "hel" lists hello and hellos before
    // help because the l branch comes first.
    ASSERT_EQ(english.QueryData(c.typed, &exact.nodes, &partial.nodes), 1);
    EXPECT_EQ(exact.Words(), c.exact) << c.typed;
    EXPECT_EQ(partial.Words(), c.partial) << c.typed;
    for (const CCandNode* node : exact.nodes) EXPECT_EQ(node->m_nType, MB_EN_DICT);
  }
}

TEST_F(YingYuDataManagerTest, OneCandidatePerNodeWithTheJoinedDictionaryText) {
  TempDir dir;
  // Three entries share one node: us (base 50, usage 4), US (base 0, usage 9) and U.S. (base 30,
  // usage 2).
  WriteTable(dir, "yy", {Word("us", {E(u"us", 50, 4), E(u"US", 0, 9), E(u"U.S.", 30, 2)})});
  CYingYuDataManager english;
  ASSERT_EQ(english.Init(Folder(dir).c_str()), 1);
  OwnedList exact, partial;
  ASSERT_EQ(english.QueryData("us", &exact.nodes, &partial.nodes), 1);
  ASSERT_EQ(exact.nodes.size(), 1u);
  const CCandNode* node = exact.nodes[0];
  EXPECT_EQ(node->m_sWord, "us");
  // Entry texts are joined with a full-width semicolon.
  EXPECT_EQ(node->m_sDictText, "us；US；U.S.");
  // A later entry with a base frequency takes over the frequencies; one without does not.
  EXPECT_EQ(node->m_nBaseFreq, 30);
  EXPECT_EQ(node->m_nFreq, 2);
  // The total comes from U.S.: 30 + 2 = 32.
  EXPECT_EQ(node->m_nTotalFreq, 32);
  // A pick raises the count that is shown, not that of the creating entry.
  english.SelectCand(node);
  OwnedList again, againPartial;
  english.QueryData("us", &again.nodes, &againPartial.nodes);
  ASSERT_EQ(again.nodes.size(), 1u);
  // The usage of U.S. went from 2 to 3, so the total is 30 + 3 = 33.
  EXPECT_EQ(again.nodes[0]->m_nFreq, 3);
  EXPECT_EQ(again.nodes[0]->m_nTotalFreq, 33);

  // Learning stops at the English ceiling.
  TempDir dir2;
  WriteTable(dir2, "yy", {Word("go", {E(u"go", 9, 65519)})});
  CYingYuDataManager english2;
  ASSERT_EQ(english2.Init(Folder(dir2).c_str()), 1);
  for (int i = 0; i < 2; ++i) {
    OwnedList e, p;
    english2.QueryData("go", &e.nodes, &p.nodes);
    ASSERT_EQ(e.nodes.size(), 1u);
    // The first pick lifts 65519 to 65520; after the second pick the count reads kUsageCeiling.
    EXPECT_EQ(e.nodes[0]->m_nFreq, i == 0 ? 65519 : 65520);
    english2.SelectCand(e.nodes[0]);
  }
  OwnedList e, p;
  english2.QueryData("go", &e.nodes, &p.nodes);
  EXPECT_EQ(e.nodes[0]->m_nFreq, CYingYuDataManager::kUsageCeiling);
}

}  // namespace
