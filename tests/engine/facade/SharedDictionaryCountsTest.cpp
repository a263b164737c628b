// Two processes on one home raise use counts in the same mapped dictionary
// files (the keyboard window and the console): no count may be written from
// a half-written one.
#include <sys/wait.h>
#include <unistd.h>

#include "engine/lexicons/WuBiDataManager.h"
#include "engine/pinyin/PinYinDataManager.h"
#include "engine/pinyin/PinYinSingleManager.h"
#include "tests/engine/facade/EngineFixture.h"

namespace {

using facadetest::EngineTest;

struct Counted {
  long method;
  const char* code;
  const char* word;
  int32_t type;
};

// A character of the single-character tree (four-byte count), a phrase of the
// phrase tree (two bytes) and a Wubi word (four bytes).
const Counted kCounted[] = {
    {PY_26, "ni", "你", MB_PY_SINGLE},
    {PY_26, "nihao", "你好", MB_PY_PHRASE},
    {WB_26, "wq", "你", MB_WB_DICT},
};

// The entry with the highest count, should the word stand more than once.
CCandNode* Find(const Counted& counted) {
  CLexiconWrapper::setInputMethod(counted.method);
  CLexiconWrapper::queryNormal(counted.code);
  CCandNode* found = nullptr;
  for (CCandNode* node : *SolSingleton<CDBTableQuery>::Singleton()->GetVectorCandNode()) {
    if (node->m_sWord != counted.word || node->m_nType != counted.type) continue;
    if (found == nullptr || node->m_nFreq > found->m_nFreq) found = node;
  }
  return found;
}

void Raise(const Counted& counted, CCandNode* node) {
  if (counted.type == MB_PY_SINGLE) SolSingleton<CPinYinSingleManager>::Singleton()->SelectData(node);
  if (counted.type == MB_PY_PHRASE) SolSingleton<CPinYinDataManager>::Singleton()->SelectData(node);
  if (counted.type == MB_WB_DICT) SolSingleton<CWuBiDataManager>::Singleton()->SelectData(node);
}

TEST_F(EngineTest, TwoProcessesRaisingCountsAtOnceLoseNone) {
  constexpr int kRaises = 30000;
  std::vector<int32_t> before;
  for (const Counted& counted : kCounted) {
    CCandNode* node = Find(counted);
    ASSERT_NE(node, nullptr) << counted.word;
    before.push_back(node->m_nFreq);
  }
  CLexiconWrapper::release();

  // Both processes start raising at the same moment, once both are ready.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < 2; ++i) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
      // Each query frees the candidates of the one before: keep what a pick
      // raises a count through (the record in the mapping).
      CCandNode picks[std::size(kCounted)];
      for (size_t n = 0; n < std::size(kCounted); ++n) {
        const CCandNode* found = Find(kCounted[n]);
        if (found == nullptr) _exit(1);
        picks[n].m_nType = found->m_nType;
        picks[n].m_pData = found->m_pData;
      }
      char byte = 0;
      if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(2);
      for (int k = 0; k < kRaises; ++k) {
        for (size_t n = 0; n < std::size(kCounted); ++n) Raise(kCounted[n], &picks[n]);
      }
      CLexiconWrapper::release();
      _exit(0);
    }
    children.push_back(child);
  }
  char bytes[2] = {};
  ASSERT_EQ(read(ready[0], bytes, 1) + read(ready[0], bytes + 1, 1), 2);
  ASSERT_EQ(write(go[1], bytes, 2), 2);
  for (int descriptor : {ready[0], ready[1], go[0], go[1]}) close(descriptor);
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
  for (size_t i = 0; i < std::size(kCounted); ++i) {
    CCandNode* node = Find(kCounted[i]);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_nFreq, before[i] + 2 * kRaises) << kCounted[i].word;
  }
}

}  // namespace
