// What picks keep while a lock is held elsewhere: order, the bound, and
// what is not kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/facade/KeptWrites.h"
#include "os/HeldElsewhere.h"

namespace {

// A file that another process holds or not, and what reached it.
struct File {
  bool held = false;
  std::vector<int> written;

  // A write of `value`, held back while the file is held; `partly` writes
  // the value all the same and is held back only in what follows.
  std::function<void()> Write(int value, bool partly = false) {
    return [this, value, partly] {
      if (held && !partly) return tavrini::os::WriteOutcomes::NoteHeldBack();
      written.push_back(value);
      tavrini::os::WriteOutcomes::NoteWritten();
      if (held) tavrini::os::WriteOutcomes::NoteHeldBack();
    };
  }
};

TEST(KeptWritesTest, WhatIsHeldBackIsWrittenInOrderByTheFirstWriteThatHasTheLock) {
  File file;
  CKeptWrites kept("the file");
  file.held = true;
  for (int k = 1; k <= 3; ++k) kept.Run(file.Write(k));
  // Partly written: what was written is not written again.
  kept.Run(file.Write(4, true));
  EXPECT_EQ(kept.Size(), 4u);
  EXPECT_TRUE(file.written.empty());
  EXPECT_FALSE(kept.WriteKept());
  file.held = false;
  kept.Run(file.Write(5));
  EXPECT_EQ(file.written, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(kept.Size(), 0u);
  // A write that fails for any other reason is not kept.
  kept.Run([] {});
  EXPECT_EQ(kept.Size(), 0u);
}

TEST(KeptWritesTest, PastTheBoundTheOldestGoAndThatIsToldOnce) {
  File file;
  CKeptWrites kept("the file");
  file.held = true;
  testing::internal::CaptureStderr();
  for (int k = 0; k < static_cast<int>(CKeptWrites::kMaxKept) + 5; ++k) kept.Run(file.Write(k));
  const std::string dropped = testing::internal::GetCapturedStderr();
  EXPECT_EQ(dropped,
            "tavrini: the file stayed held by another process for more than 1000 picks: the oldest picks kept "
            "for it are dropped\n");
  EXPECT_EQ(kept.Size(), CKeptWrites::kMaxKept);
  file.held = false;
  EXPECT_TRUE(kept.WriteKept());
  ASSERT_EQ(file.written.size(), CKeptWrites::kMaxKept);
  EXPECT_EQ(file.written.front(), 5);

  // Forgotten with the engine: how many are lost is told.
  file.held = true;
  kept.Run(file.Write(0));
  kept.Run(file.Write(1));
  testing::internal::CaptureStderr();
  kept.Forget();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tavrini: the file is still held by another process: 2 picks kept for it are lost\n");
  EXPECT_EQ(kept.Size(), 0u);
}

}  // namespace
