// Two processes on one home raise use counts in the same mapped dictionary
// files (the keyboard window and the console): no count may be written from
// a half-written one, and a file that another process keeps locked holds no
// pick back.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "engine/lexicons/WuBiDataManager.h"
#include "engine/pinyin/PinYinDataManager.h"
#include "engine/pinyin/PinYinSingleManager.h"
#include "os/WaitBudget.h"
#include "tests/engine/facade/EngineFixture.h"
#include "tests/support/Processes.h"

namespace {

using facadetest::EngineTest;
using Counted = facadetest::ListedEntry;

// A character of the single-character tree (four-byte count), a phrase of the
// phrase tree (two bytes) and a Wubi word (four bytes), and their files.
const Counted kCounted[] = {
    {PY_26, "ni", "你", MB_PY_SINGLE},
    {PY_26, "nihao", "你好", MB_PY_PHRASE},
    {WB_26, "wq", "你", MB_WB_DICT},
};
const char* const kCountedFiles[] = {"py.s.idx", "py.u.v1.idx", "wb.idx"};

void Raise(const Counted& counted, CCandNode* node) {
  if (counted.type == MB_PY_SINGLE) SolSingleton<CPinYinSingleManager>::Singleton()->SelectData(node);
  if (counted.type == MB_PY_PHRASE) SolSingleton<CPinYinDataManager>::Singleton()->SelectData(node);
  if (counted.type == MB_WB_DICT) SolSingleton<CWuBiDataManager>::Singleton()->SelectData(node);
}

TEST_F(EngineTest, TwoProcessesRaisingCountsAtOnceLoseNone) {
  constexpr int kRaises = 30000;
  std::vector<int32_t> before;
  for (const Counted& counted : kCounted) {
    CCandNode* node = facadetest::FindListed(counted);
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
    const pid_t child = tavrini::test::ForkChild([&] {
      CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
      // Each query frees the candidates of the one before: keep what a pick
      // raises a count through (the record in the mapping).
      CCandNode picks[std::size(kCounted)];
      for (size_t n = 0; n < std::size(kCounted); ++n) {
        const CCandNode* found = facadetest::FindListed(kCounted[n]);
        if (found == nullptr) _exit(1);
        picks[n].Copy(found, false);
      }
      char byte = 0;
      if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(2);
      for (int k = 0; k < kRaises; ++k) {
        for (size_t n = 0; n < std::size(kCounted); ++n) Raise(kCounted[n], &picks[n]);
      }
      CLexiconWrapper::release();
      return 0;
    });
    ASSERT_GE(child, 0);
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
    CCandNode* node = facadetest::FindListed(kCounted[i]);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_nFreq, before[i] + 2 * kRaises) << kCounted[i].word;
  }
}

TEST_F(EngineTest, PicksWhileAnotherProcessHoldsEveryFileWaitOnceAndCountOnceItIsFree) {
  std::vector<int32_t> before;
  for (const Counted& counted : kCounted) {
    ASSERT_NE(facadetest::FindListed(counted), nullptr);
    ASSERT_TRUE(CLexiconWrapper::selectCand(counted.word, {}, ""));
    before.push_back(facadetest::FindListed(counted)->m_nFreq);
  }

  // Another process locks every file as a count raise does and keeps them
  // (ten seconds at most, so that a pick that waited for them would end).
  int locked[2], release[2];
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(release), 0);
  std::string lines;
  std::vector<std::chrono::steady_clock::duration> picks;
  tavrini::test::RunProcesses(
      1,
      [&](int) {
        for (const char* name : kCountedFiles) {
          const int descriptor = open((DictFolder() + name).c_str(), O_RDONLY);
          if (descriptor < 0 || flock(descriptor, LOCK_EX) != 0) _exit(2);
        }
        char byte = 0;
        if (write(locked[1], &byte, 1) != 1) _exit(2);
        pollfd until{release[0], POLLIN, 0};
        poll(&until, 1, 10000);
      },
      dir_.path() / "scratch",
      [&] {
        char byte = 0;
        ASSERT_EQ(read(locked[0], &byte, 1), 1);
        testing::internal::CaptureStderr();
        // Within the operation's own wait or a shorter budget, every kind of
        // pick commits; its count is kept. One whole wait ran out, no pick
        // after it waits for the holder again, whatever file it counts in.
        for (const int budget : {0, 50, 0}) {
          for (const Counted& counted : kCounted) {
            facadetest::FindListed(counted);
            std::optional<tavrini::os::WaitBudget> wait;
            if (budget != 0) wait.emplace(std::chrono::milliseconds(budget));
            const auto picked = std::chrono::steady_clock::now();
            EXPECT_TRUE(CLexiconWrapper::selectCand(counted.word, {}, "")) << counted.word;
            picks.push_back(std::chrono::steady_clock::now() - picked);
          }
        }
        lines = testing::internal::GetCapturedStderr();
        // The picks ended while the other process still held the files.
        for (const char* name : kCountedFiles) {
          const int probe = open((DictFolder() + name).c_str(), O_RDONLY);
          EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0) << name;
          close(probe);
        }
        for (size_t n = 0; n < std::size(kCounted); ++n)
          EXPECT_EQ(facadetest::FindListed(kCounted[n])->m_nFreq, before[n]) << kCounted[n].word;
        ASSERT_EQ(write(release[1], &byte, 1), 1);
      });
  for (int descriptor : {locked[0], locked[1], release[0], release[1]}) close(descriptor);
  EXPECT_GE(picks.front(), std::chrono::milliseconds(900));
  for (size_t k = 1; k < picks.size(); ++k) EXPECT_LT(picks[k], std::chrono::milliseconds(300)) << k;
  // One line, naming the file the first pick counts in, for every pick.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  EXPECT_NE(lines.find(DictFolder() + kCountedFiles[0]), std::string::npos) << lines;

  // Free again: the next pick writes what was kept and its own count, and
  // says nothing.
  testing::internal::CaptureStderr();
  for (const Counted& counted : kCounted) {
    facadetest::FindListed(counted);
    EXPECT_TRUE(CLexiconWrapper::selectCand(counted.word, {}, ""));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  for (size_t n = 0; n < std::size(kCounted); ++n)
    EXPECT_EQ(facadetest::FindListed(kCounted[n])->m_nFreq, before[n] + 4) << kCounted[n].word;
}

}  // namespace
