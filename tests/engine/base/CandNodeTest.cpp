#include <gtest/gtest.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/base/CandNode.h"
#include "tests/support/FailingAllocations.h"

namespace {

CCandNode* Node(int type, int compFreq, const char* word = "") {
  auto* node = new CCandNode();
  node->m_nType = type;
  node->m_nCompFreq = compFreq;
  node->m_sWord = word;
  return node;
}

CCandNode* Sentence(std::initializer_list<CCandNode*> parts) {
  auto* node = Node(MB_PY_SENTENCE, 0);
  node->m_nChildType = MB_SENTENCE_CHILD;
  node->m_pData = new std::vector<CCandNode*>(parts);
  return node;
}

TEST(CandNode, MaxFreSumsPartsAndIgnoresSingleCharacters) {
  std::unique_ptr<CCandNode> single(Node(MB_PY_SINGLE, 40));
  EXPECT_EQ(single->GetMaxFre(), 0);
  std::unique_ptr<CCandNode> sentence(Sentence({Node(MB_PY_PHRASE, 5), Node(MB_PY_PHRASE, 7)}));
  EXPECT_EQ(sentence->GetMaxFre(), 12);
  std::unique_ptr<CCandNode> mixed(Sentence({Node(MB_PY_PHRASE, 5), Node(MB_PY_SINGLE, 9)}));
  EXPECT_EQ(mixed->GetMaxFre(), 5);
}

TEST(CandNode, ShallowCopyOfSentenceSharesNothing) {
  std::unique_ptr<CCandNode> source(Sentence({Node(MB_PY_PHRASE, 5), Node(MB_PY_PHRASE, 7)}));
  source->m_nID = 9;
  source->m_sDictText = "text";
  {
    CCandNode copy;
    copy.Copy(source.get(), false);
    EXPECT_EQ(copy.m_pData, nullptr);
    EXPECT_EQ(copy.m_nID, 0);
    EXPECT_TRUE(copy.m_sDictText.empty());
  }
  ASSERT_NE(source->Parts(), nullptr);
  EXPECT_EQ(source->Parts()->size(), 2u);
}

TEST(CandNode, DeepCopyCopiesEveryLevel) {
  std::unique_ptr<CCandNode> source(Sentence(
      {Sentence({Node(MB_PY_PHRASE, 1, "a"), Node(MB_PY_PHRASE, 2, "b")}), Node(MB_PY_PHRASE, 3, "c")}));
  CCandNode copy;
  copy.Copy(source.get(), true);
  ASSERT_NE(copy.Parts(), nullptr);
  ASSERT_EQ(copy.Parts()->size(), 2u);
  EXPECT_NE(copy.Parts(), source->Parts());
  CCandNode* inner = copy.Parts()->at(0);
  EXPECT_NE(inner, source->Parts()->at(0));
  ASSERT_NE(inner->Parts(), nullptr);
  EXPECT_EQ(inner->Parts()->at(1)->m_sWord, "b");
  EXPECT_NE(inner->Parts()->at(1), source->Parts()->at(0)->Parts()->at(1));
  EXPECT_EQ(copy.GetMaxFre(), 6);
}

// A deep copy that runs out of memory at any of its allocations throws,
// leaves the copy without parts and keeps none of those it had copied (the
// sanitizer build's leak check); one with memory copies every level.
TEST(CandNode, DeepCopyShortOfMemoryKeepsNothingItCopied) {
  std::unique_ptr<CCandNode> source(Sentence(
      {Sentence({Node(MB_PY_PHRASE, 1, "a"), Node(MB_PY_PHRASE, 2, "b")}), Node(MB_PY_PHRASE, 3, "c")}));
  bool copied = false;
  int shortRuns = 0;
  for (long from = 0; !copied; ++from) {
    SCOPED_TRACE("allocations fail from the " + std::to_string(from) + "th");
    CCandNode copy;
    testmemory::FailAllocationsFrom(from);
    try {
      copy.Copy(source.get(), true);
      copied = true;
    } catch (const std::bad_alloc&) {
      ++shortRuns;
    }
    testmemory::StopFailingAllocations();
    if (copied) {
      ASSERT_NE(copy.Parts(), nullptr);
      EXPECT_EQ(copy.GetMaxFre(), 6);
    } else {
      EXPECT_EQ(copy.Parts(), nullptr);
    }
  }
  EXPECT_GT(shortRuns, 3);
#ifdef __SANITIZE_ADDRESS__
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "memory leaked";
#endif
}

// A cut of late candidates that runs out of memory at any of its
// allocations leaves the list as it was: every node in it once, in order.
TEST(CandNode, TakeAfterShortOfMemoryLeavesTheListAsItWas) {
  const auto byFreq = [](const CCandNode* a, const CCandNode* b) { return a->m_nCompFreq > b->m_nCompFreq; };
  std::vector<std::unique_ptr<CCandNode>> nodes;
  CandList list;
  for (const int freq : {50, 9, 40, 8, 30, 7, 20, 6}) {
    nodes.push_back(std::unique_ptr<CCandNode>(Node(MB_PY_SINGLE, freq)));
    list.push_back(nodes.back().get());
  }
  const CandList before = list;
  CCandNode boundary;
  boundary.m_nCompFreq = 10;
  bool cut = false;
  int shortRuns = 0;
  for (long from = 0; !cut; ++from) {
    SCOPED_TRACE("allocations fail from the " + std::to_string(from) + "th");
    CandList taken;
    testmemory::FailAllocationsFrom(from);
    try {
      taken = TakeAfter(list, 1, byFreq, &boundary);
      cut = true;
    } catch (const std::bad_alloc&) {
      ++shortRuns;
    }
    testmemory::StopFailingAllocations();
    if (!cut) {
      EXPECT_EQ(list, before);
      continue;
    }
    EXPECT_EQ(list, (CandList{before[0], before[2], before[4], before[6]}));
    EXPECT_EQ(taken, (CandList{before[1], before[3], before[5], before[7]}));
  }
  EXPECT_GT(shortRuns, 0);
}

TEST(CandNode, ClearExtraDataLeavesOtherNodesAlone) {
  int mapped = 0;
  CCandNode node;
  node.m_nType = MB_WB_DICT;
  node.m_pData = &mapped;
  node.ClearExtraData();
  EXPECT_EQ(node.m_pData, &mapped);
  node.m_pData = nullptr;
}

TEST(CandNode, CleanUpRoutinesAcceptNullListsAndElements) {
  DeleteVectorObject<CCandNode>(nullptr);
  ClearVectorObject2<CCandNode>(nullptr);
  auto* list = new CandList{Node(1, 0), nullptr, Node(2, 0)};
  ClearVectorObject2(list);
  EXPECT_TRUE(list->empty());
  list->push_back(nullptr);
  list->push_back(Node(1, 0));
  DeleteVectorObject(list);
}

// What a list of two words cannot reach: after the second distinct word in
// the comparator's order; a candidate with the hidden count is never shown,
// and a repeated word adds no entry.
TEST(CandNode, UnreachableCandidatesAreTakenOutInTheirOrder) {
  struct Entry {
    int32_t freq;
    const char* word;
  };
  const Entry entries[] = {{5, "a"}, {1, "d"}, {4, "b"}, {kHiddenUsageCount, "h"}, {3, "a"}, {2, "c"}};
  CandList list;
  for (const Entry& entry : entries) {
    CCandNode* node = Node(MB_PY_PHRASE, 0, entry.word);
    node->m_nFreq = entry.freq;
    list.push_back(node);
  }
  auto words = [](const CandList& nodes) {
    std::string joined;
    for (const CCandNode* node : nodes) joined += node->m_sWord;
    return joined;
  };
  const CCandNode* boundary = nullptr;
  CandList taken = TakeUnreachable(list, MatchPinYinCandNodeOrder, 2, &boundary);
  EXPECT_EQ(words(list), "abh");
  EXPECT_EQ(words(taken), "dac");
  // The last candidate that can be shown: "b" completes the two words.
  ASSERT_NE(boundary, nullptr);
  EXPECT_EQ(boundary->m_sWord, "b");
  EXPECT_TRUE(TakeUnreachable(list, MatchPinYinCandNodeOrder, 2).empty());
  EXPECT_TRUE(TakeUnreachable(list, MatchPinYinCandNodeOrder, 0).empty());

  // Candidates added later go only if they sort strictly before the
  // boundary; an equal one would follow it in a stable sort.
  const Entry later[] = {{4, "e"}, {9, "f"}, {kHiddenUsageCount, "g"}, {3, "i"}};
  for (const Entry& entry : later) {
    CCandNode* node = Node(MB_PY_PHRASE, 0, entry.word);
    node->m_nFreq = entry.freq;
    list.push_back(node);
  }
  CandList late = TakeAfter(list, 3, MatchPinYinCandNodeOrder, boundary);
  EXPECT_EQ(words(list), "abhfg");
  EXPECT_EQ(words(late), "ei");
  EXPECT_TRUE(TakeAfter(list, 0, MatchPinYinCandNodeOrder, nullptr).empty());
  // A list short of the words has no boundary.
  CandList few{Node(MB_PY_PHRASE, 0, "x")};
  const CCandNode* none = nullptr;
  EXPECT_TRUE(TakeUnreachable(few, MatchPinYinCandNodeOrder, 2, &none).empty());
  EXPECT_EQ(none, nullptr);
  ClearVectorObject2(&few);
  ClearVectorObject2(&late);
  ClearVectorObject2(&list);
  ClearVectorObject2(&taken);
}

struct OrderCase {
  const char* name;
  bool (*compare)(const CCandNode*, const CCandNode*);
  // Each node: freq, compFreq, totalFreq, word; expected order of indexes.
  std::vector<std::tuple<int, int, int, const char*>> nodes;
  std::vector<int> expected;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

class Orderings : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Orderings, StableSortKeepsTies) {
  const OrderCase& c = GetParam();
  std::vector<std::unique_ptr<CCandNode>> owned;
  std::vector<CCandNode*> list;
  for (size_t i = 0; i < c.nodes.size(); ++i) {
    auto [freq, comp, total, word] = c.nodes[i];
    auto node = std::make_unique<CCandNode>();
    node->m_nFreq = freq;
    node->m_nCompFreq = comp;
    node->m_nTotalFreq = total;
    node->m_sWord = word;
    node->m_nPos = static_cast<uint16_t>(i);  // remembers the input index
    list.push_back(node.get());
    owned.push_back(std::move(node));
  }
  std::stable_sort(list.begin(), list.end(), c.compare);
  std::vector<int> order;
  for (CCandNode* node : list) order.push_back(node->m_nPos);
  EXPECT_EQ(order, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Comparators, Orderings,
    ::testing::Values(
        OrderCase{"total", MatchCandNodeOrder, {{0, 0, 5, "a"}, {0, 0, 9, "b"}, {0, 0, 5, "c"}}, {1, 0, 2}},
        // Same usage frequency: the shorter word first, even with a lower total.
        OrderCase{"wubi",
                  MatchWuBiCandNodeOrder,
                  {{3, 0, 90, "中国"}, {3, 0, 10, "中"}, {4, 0, 0, "国"}, {3, 0, 10, "人"}},
                  {2, 1, 3, 0}},
        OrderCase{"pinyin",
                  MatchPinYinCandNodeOrder,
                  {{1, 5, 0, "a"}, {1, 7, 0, "b"}, {2, 0, 0, "c"}, {1, 7, 0, "d"}},
                  {2, 1, 3, 0}},
        OrderCase{
            "comp", MatchPinYinOrderForComp, {{9, 1, 0, "a"}, {0, 3, 0, "b"}, {0, 1, 0, "c"}}, {1, 0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CandNode, PowerWeightOrderPutsBareSyllablesLast) {
  CCandNode light, heavy, empty;
  light.m_nWeight = 100;
  light.m_sWord = "你好";  // 6 bytes, ratio 1666
  heavy.m_nWeight = 201;
  heavy.m_sWord = "你好";  // ratio 3350
  empty.m_nWeight = 500;
  EXPECT_TRUE(MatchPinYinPowerWeightOrder(&light, &heavy));
  EXPECT_FALSE(MatchPinYinPowerWeightOrder(&heavy, &light));
  EXPECT_TRUE(MatchPinYinPowerWeightOrder(&empty, &light));
}

}  // namespace

namespace {

// The comparators whose keys the parameterised table above does not reach:
// position key, base frequency and the byte lengths of word and pinyin.
TEST(CandNode, RemainingOrderingsKeepTies) {
  struct NodeFields {
    uint16_t pos;
    int base, freq, total;
    const char* word;
    const char* pinyin;
  };
  auto order = [](bool (*compare)(const CCandNode*, const CCandNode*),
                  std::initializer_list<NodeFields> fields) {
    std::vector<std::unique_ptr<CCandNode>> owned;
    std::vector<CCandNode*> list;
    for (const NodeFields& s : fields) {
      auto node = std::make_unique<CCandNode>();
      node->m_nPos = s.pos;
      node->m_nBaseFreq = s.base;
      node->m_nFreq = s.freq;
      node->m_nTotalFreq = s.total;
      node->m_sWord = s.word;
      node->m_sPinYin = s.pinyin;
      node->m_nID = static_cast<int32_t>(list.size());  // input index
      list.push_back(node.get());
      owned.push_back(std::move(node));
    }
    std::stable_sort(list.begin(), list.end(), compare);
    std::vector<int> ids;
    for (CCandNode* node : list) ids.push_back(node->m_nID);
    return ids;
  };
  // Position ascending (unsigned: 65535 is last), then base frequency descending.
  EXPECT_EQ(
      order(MatchCandNodeAddupOrder,
            {{65535, 9, 0, 0, "", ""}, {2, 1, 0, 0, "", ""}, {2, 5, 0, 0, "", ""}, {2, 1, 0, 0, "", ""}}),
      (std::vector<int>{2, 1, 3, 0}));
  // Usage descending, then shorter pinyin, then total descending.
  EXPECT_EQ(order(MatchSinglePinYinOrderLength, {{0, 0, 1, 0, "", "zhong"},
                                                 {0, 0, 1, 9, "", "zhongguo"},
                                                 {0, 0, 1, 2, "", "guo"},
                                                 {0, 0, 2, 0, "", "zhongguo"},
                                                 {0, 0, 1, 0, "", "zhong"}}),
            (std::vector<int>{3, 2, 0, 4, 1}));
  // Shorter word first, then total descending.
  EXPECT_EQ(order(MatchSimplenessPinYinSingleCandNodeOrder, {{0, 0, 0, 99, "中国", ""},
                                                             {0, 0, 0, 1, "中", ""},
                                                             {0, 0, 0, 3, "国", ""},
                                                             {0, 0, 0, 1, "人", ""}}),
            (std::vector<int>{2, 1, 3, 0}));
  // Usage descending, then total descending; composite frequency plays no part.
  EXPECT_EQ(order(MatchPinYinSinglePhraseCandNodeOrder,
                  {{0, 0, 1, 5, "", ""}, {0, 0, 1, 7, "", ""}, {0, 0, 3, 0, "", ""}, {0, 0, 1, 5, "", ""}}),
            (std::vector<int>{2, 1, 0, 3}));
}

TEST(CandNode, CopySharesTheMappedRecordInBothModes) {
  int mapped = 0;
  CCandNode source;
  source.m_nType = MB_WB_DICT;
  source.m_pData = &mapped;
  source.m_cMark = 7;
  for (bool deep : {false, true}) {
    CCandNode copy;
    copy.Copy(&source, deep);
    EXPECT_EQ(copy.m_pData, &mapped);
    EXPECT_EQ(copy.m_cMark, 7);
    copy.m_pData = nullptr;
  }
}

}  // namespace
