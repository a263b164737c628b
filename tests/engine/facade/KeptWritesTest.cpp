// What picks keep while they cannot write: order, the bound, what is kept
// and what is not, and the lines that say so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/facade/KeptWrites.h"
#include "os/WriteOutcomes.h"
#include "tests/support/FailingAllocations.h"

namespace {

using tavrini::os::WriteOutcomes;

// A file that another process holds, or that cannot be written for a while
// (a full disk), or neither; and what reached it.
struct File {
  enum class State { Free, Held, Full, ReadOnly };
  State state = State::Free;
  std::vector<int> written;

  // A write of `value`, as the store makes one: nothing of it is written
  // while the file is held or full, and the layer says why once.
  std::function<void()> Write(int value) {
    return [this, value] {
      if (state == State::Held) {
        WriteOutcomes::NoteHeldBack();
        WriteOutcomes::Tell("cannot write the file: held");
      } else if (state == State::Full || state == State::ReadOnly) {
        WriteOutcomes::NoteFailed();
        WriteOutcomes::Tell(state == State::Full ? "cannot write the file: full"
                                                 : "cannot write the file: read-only");
      } else {
        written.push_back(value);
        WriteOutcomes::NoteWritten();
      }
    };
  }
};

size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(KeptWritesTest, WhatIsHeldBackOrFailsForAWhileIsWrittenInOrderByTheFirstWriteThatCan) {
  File file;
  CKeptWrites kept("the file", "written");
  testing::internal::CaptureStderr();
  file.state = File::State::Held;
  for (int k = 1; k <= 3; ++k) kept.Run(file.Write(k));
  file.state = File::State::Full;
  for (int k = 4; k <= 5; ++k) kept.Run(file.Write(k));
  // Tried again by the first write after them, and kept again.
  EXPECT_EQ(kept.Size(), 5u);
  EXPECT_TRUE(file.written.empty());
  EXPECT_FALSE(kept.WriteKept());
  // Each reason said once, with what becomes of the picks.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tavrini: cannot write the file: held; picks are kept and written once it is free\n"
            "tavrini: cannot write the file: full; picks are kept and tried again at the next pick\n");
  file.state = File::State::Free;
  kept.Run(file.Write(6));
  EXPECT_EQ(file.written, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(kept.Size(), 0u);

  // A write that fails for a lasting reason is not kept, and its line says
  // that it is lost: whether the layer noted it lost or only told why.
  testing::internal::CaptureStderr();
  kept.Run([] {
    WriteOutcomes::NoteLost();
    WriteOutcomes::Tell("cannot write the file: malformed");
  });
  kept.Run([] { WriteOutcomes::Tell("cannot write the file: no such table"); });
  kept.Run([] { WriteOutcomes::NoteLost(); });
  EXPECT_EQ(kept.Size(), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tavrini: cannot write the file: malformed: the pick is lost\n"
            "tavrini: cannot write the file: no such table: the pick is lost\n"
            "tavrini: a pick's write to the file failed: it is lost\n");

  // Full again after a write went in: said again.
  file.state = File::State::Full;
  testing::internal::CaptureStderr();
  kept.Run(file.Write(7));
  EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1u);
}

TEST(KeptWritesTest, AWriteThatThrowsOrIsPartlyWrittenGoesWithALineAndTheRestAreWritten) {
  File file;
  CKeptWrites kept("the file", "written");
  file.state = File::State::Held;
  kept.Run(file.Write(1));
  kept.Run([] { throw std::runtime_error("no entry"); });
  kept.Run(file.Write(2));
  file.state = File::State::Free;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(kept.WriteKept());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tavrini: a pick's write to the file failed (no entry): it is lost\n");
  EXPECT_EQ(file.written, (std::vector<int>{1, 2}));

  // Tried with nothing kept before it: part of it went in, and what went in
  // would count twice if it were written again, so it is not kept.
  int tries = 0;
  testing::internal::CaptureStderr();
  kept.Run([&] {
    ++tries;
    WriteOutcomes::NoteWritten();
    WriteOutcomes::NoteHeldBack();
    WriteOutcomes::Tell("cannot write the other file: held");
  });
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(kept.Size(), 0u);
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "tavrini: part of a pick was written to the file and the rest not (cannot write the other file: held): "
      "the rest is lost\n");
  EXPECT_TRUE(kept.WriteKept());
  EXPECT_EQ(tries, 1);
}

TEST(KeptWritesTest, OnlyAWriteNotedWrittenProvesThatTheFileTakesWritesAgain) {
  File file;
  CKeptWrites kept("the file", "written");
  file.state = File::State::Full;
  testing::internal::CaptureStderr();
  kept.Run(file.Write(1));
  // A pick with nothing to write notes nothing: it is neither kept nor said,
  // and the picks kept before it stay kept behind the one that failed.
  int nothing = 0;
  kept.Run([&] { ++nothing; });
  EXPECT_EQ(nothing, 0);
  EXPECT_EQ(kept.Size(), 2u);
  file.state = File::State::Free;
  EXPECT_TRUE(kept.WriteKept());
  EXPECT_EQ(nothing, 1);
  EXPECT_EQ(file.written, (std::vector<int>{1}));
  kept.Run([&] { ++nothing; });
  EXPECT_EQ(kept.Size(), 0u);

  // Held, full, held again and read-only: each reason once, even when it
  // comes back after another, until a write goes in (the full disk of
  // before was said before the first pick was written). The reason that
  // holds when the picks are given up is the one named.
  file.state = File::State::Held;
  kept.Run(file.Write(2));
  file.state = File::State::Full;
  kept.Run(file.Write(3));
  file.state = File::State::Held;
  kept.Run(file.Write(4));
  file.state = File::State::ReadOnly;
  kept.Run(file.Write(5));
  kept.Forget();
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "tavrini: cannot write the file: full; picks are kept and tried again at the next pick\n"
      "tavrini: cannot write the file: held; picks are kept and written once it is free\n"
      "tavrini: cannot write the file: full; picks are kept and tried again at the next pick\n"
      "tavrini: cannot write the file: read-only; picks are kept and tried again at the next pick\n"
      "tavrini: the file still cannot be written (cannot write the file: read-only): 4 picks kept for it "
      "are lost\n");
}

TEST(KeptWritesTest, APickWithNothingToWriteBetweenTwoFailuresProvesNothing) {
  File file;
  CKeptWrites kept("the file", "written");
  file.state = File::State::Full;
  testing::internal::CaptureStderr();
  // Kept while the disk is full; by the time it is tried again it has
  // nothing left to write (another process learned the word meanwhile),
  // and neither has the pick that tries it.
  bool learnedElsewhere = false;
  kept.Run([&] {
    if (!learnedElsewhere) file.Write(1)();
  });
  learnedElsewhere = true;
  kept.Run([] {});
  EXPECT_EQ(kept.Size(), 0u);
  // Still full: nothing went in since the reason was said, so it is not
  // said again.
  kept.Run(file.Write(2));
  EXPECT_EQ(kept.Size(), 1u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tavrini: cannot write the file: full; picks are kept and tried again at the next pick\n");
}

// Past the bound the oldest go, told once as they start to go and counted
// when the rest are written or lost.
TEST(KeptWritesTest, PastTheBoundTheOldestGoAndHowManyIsToldWhenTheRestAreWrittenOrLost) {
  for (const bool written : {true, false}) {
    SCOPED_TRACE(written ? "written" : "lost");
    File file;
    CKeptWrites kept("the file", "written");
    file.state = File::State::Held;
    testing::internal::CaptureStderr();
    for (int k = 0; k < static_cast<int>(CKeptWrites::kMaxKept) + 5; ++k) kept.Run(file.Write(k));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tavrini: cannot write the file: held; picks are kept and written once it is free\n"
              "tavrini: more than 1000 picks are kept for the file: the oldest are dropped\n");
    EXPECT_EQ(kept.Size(), CKeptWrites::kMaxKept);
    testing::internal::CaptureStderr();
    if (written) {
      file.state = File::State::Free;
      EXPECT_TRUE(kept.WriteKept());
      ASSERT_EQ(file.written.size(), CKeptWrites::kMaxKept);
      EXPECT_EQ(file.written.front(), 5);
      EXPECT_EQ(testing::internal::GetCapturedStderr(),
                "tavrini: 5 picks kept for the file were dropped in all (at most 1000 are kept)\n");
    } else {
      kept.Forget();
      EXPECT_EQ(testing::internal::GetCapturedStderr(),
                "tavrini: the file is still held by another process: 1000 picks kept for it are lost\n"
                "tavrini: 5 picks kept for the file were dropped in all (at most 1000 are kept)\n");
    }
    // Counted afresh from there.
    file.state = File::State::Held;
    testing::internal::CaptureStderr();
    for (int k = 0; k < static_cast<int>(CKeptWrites::kMaxKept) + 1; ++k) kept.Run(file.Write(k));
    kept.Forget();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("more than 1000 picks are kept for the file: the oldest are dropped\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("tavrini: 1 pick kept for the file was dropped in all (at most 1000 are kept)\n"),
              std::string::npos)
        << said;
  }
}

TEST(KeptWritesTest, ForgottenWithTheEngineWhatIsLostIsToldInOneLine) {
  const struct {
    const char* what;
    CKeptWrites::Number number;
    File::State state;
    int picks;
    const char* said;
  } cases[] = {
      {"the file", CKeptWrites::Number::Singular, File::State::Held, 2,
       "tavrini: the file is still held by another process: 2 picks kept for it are lost\n"},
      {"the files", CKeptWrites::Number::Plural, File::State::Held, 1,
       "tavrini: the files are still held by another process: 1 pick kept for them is lost\n"},
      {"the files", CKeptWrites::Number::Plural, File::State::Full, 3,
       "tavrini: the files still cannot be written (cannot write the file: full): 3 picks kept for them are "
       "lost\n"},
      {"the file", CKeptWrites::Number::Singular, File::State::Full, 3,
       "tavrini: the file still cannot be written (cannot write the file: full): 3 picks kept for it are "
       "lost\n"},
  };
  for (const auto& c : cases) {
    File file;
    CKeptWrites kept(c.what, "written", c.number);
    file.state = c.state;
    for (int k = 0; k < c.picks; ++k) kept.Run(file.Write(k));
    testing::internal::CaptureStderr();
    kept.Forget();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    EXPECT_EQ(kept.Size(), 0u);
  }
}

// Memory that runs out in a write keeps it, as a full disk does, unless part
// of it went in; and the end says what is lost even with no memory left.
TEST(KeptWritesTest, AWriteShortOfMemoryIsKeptAndTheEndNeedsNoMemoryToSayWhatIsLost) {
  File file;
  CKeptWrites kept("the file", "written");
  const std::string reason = std::string("cannot write the file: ") + std::strerror(ENOMEM);
  testing::internal::CaptureStderr();
  kept.Run([] { throw std::bad_alloc(); });
  kept.Run(file.Write(2));  // behind it, untried
  EXPECT_EQ(kept.Size(), 2u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tavrini: " + reason + "; picks are kept and tried again at the next pick\n");
  // Part of a pick went in: the rest is not kept.
  CKeptWrites partly("the file", "written");
  testing::internal::CaptureStderr();
  partly.Run([] {
    WriteOutcomes::NoteWritten();
    throw std::bad_alloc();
  });
  EXPECT_EQ(partly.Size(), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tavrini: part of a pick was written to the file and the rest not (" + reason +
                "): the rest is lost\n");

  // The release with no memory at all still tells the picks lost.
  testing::internal::CaptureStderr();
  testmemory::FailAllocationsFrom(0);
  kept.Forget();
  testmemory::StopFailingAllocations();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tavrini: the file still cannot be written (" + reason + "): 2 picks kept for it are lost\n");
  file.state = File::State::Held;
  kept.Run(file.Write(3));
  testing::internal::CaptureStderr();
  testmemory::FailAllocationsFrom(0);
  kept.Forget();
  testmemory::StopFailingAllocations();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tavrini: the file is still held by another process: 1 pick kept for it is lost\n");
}

// A pick whose write ran short of memory is said kept only once it is: where
// there is no memory for its place in the list either, it is kept nowhere,
// nothing says it is, and what it throws tells its caller that the pick is
// not taken. Each round empties the list with memory, so that its place
// comes at every slot of the list's blocks, and the reason is told afresh.
TEST(KeptWritesTest, APickIsSaidKeptOnlyOnceItIsKept) {
  CKeptWrites kept("the file", "written");
  bool shortOfMemory = true;
  int written = 0;
  const auto write = [&] {
    if (shortOfMemory) throw std::bad_alloc();
    ++written;
    WriteOutcomes::NoteWritten();
  };
  const std::string keptLine = std::string("tavrini: cannot write the file: ") + std::strerror(ENOMEM) +
                               "; picks are kept and tried again at the next pick\n";
  int notKept = 0;
  for (int round = 0; round < 64; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    shortOfMemory = true;
    bool threw = false;
    std::function<void()> pick = write;  // moved in without allocating
    testing::internal::CaptureStderr();
    testmemory::FailAllocationsFrom(0);
    try {
      kept.Run(std::move(pick));
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    testmemory::StopFailingAllocations();
    const std::string said = testing::internal::GetCapturedStderr();
    if (threw) {
      ++notKept;
      EXPECT_EQ(kept.Size(), 0u);
      EXPECT_EQ(said, "");
    } else {
      EXPECT_EQ(kept.Size(), 1u);
      EXPECT_EQ(said, keptLine);
    }
    shortOfMemory = false;
    EXPECT_TRUE(kept.WriteKept());
  }
  EXPECT_EQ(written, 64 - notKept);
  // A list whose blocks never fill would never need memory for a place.
  EXPECT_GT(notKept, 0);
}

// At the bound, a pick with no memory for its place in the list drops none
// of those kept: it is not taken (its caller hears so), and the oldest stays
// to be written; only a pick that is kept makes room, and is counted.
TEST(KeptWritesTest, APickWithNoRoomForItsPlaceAtTheBoundDropsNothing) {
  File file;
  CKeptWrites kept("the file", "written");
  file.state = File::State::Held;
  testing::internal::CaptureStderr();
  const int bound = static_cast<int>(CKeptWrites::kMaxKept);
  for (int k = 0; k < bound; ++k) kept.Run(file.Write(k));
  int notTaken = 0;
  int dropped = 0;
  // Enough picks that a place comes at every slot of the list's blocks.
  for (int k = bound; k < bound + 64; ++k) {
    SCOPED_TRACE("pick " + std::to_string(k));
    std::function<void()> pick = file.Write(k);  // moved in without allocating
    testmemory::FailAllocationsFrom(0);
    try {
      kept.Run(std::move(pick));
      ++dropped;
    } catch (const std::bad_alloc&) {
      ++notTaken;
    }
    testmemory::StopFailingAllocations();
    ASSERT_EQ(kept.Size(), CKeptWrites::kMaxKept);
  }
  testing::internal::GetCapturedStderr();
  EXPECT_GT(notTaken, 0);
  file.state = File::State::Free;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(kept.WriteKept());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tavrini: " + std::to_string(dropped) +
                " picks kept for the file were dropped in all (at most 1000 are kept)\n");
  ASSERT_EQ(file.written.size(), CKeptWrites::kMaxKept);
  // The oldest written are the oldest not dropped: nothing went unaccounted.
  EXPECT_EQ(file.written.front(), dropped);
}

// With no memory even for what a failure sets off (every allocation of a
// catch block refused too), a write short of memory is still kept and said
// kept, and the end says it is lost.
TEST(KeptWritesTest, AWriteShortOfMemoryIsKeptAndSaidWithNoMemoryForTheLine) {
  CKeptWrites kept("the file", "written");
  const std::string reason = std::string("cannot write the file: ") + std::strerror(ENOMEM);
  testing::internal::CaptureStderr();
  // Nothing that would allocate for a failure of its own runs while armed.
  bool threw = false;
  testmemory::FailAllocationsFrom(0, testmemory::WhileUnwinding::Refused);
  for (int pick = 0; pick < 2; ++pick) {
    try {
      kept.Run([] { throw std::bad_alloc(); });
    } catch (const std::bad_alloc&) {
      threw = true;
    }
  }
  testmemory::StopFailingAllocations();
  EXPECT_FALSE(threw);
  EXPECT_EQ(kept.Size(), 2u);
  testmemory::FailAllocationsFrom(0, testmemory::WhileUnwinding::Refused);
  kept.Forget();
  testmemory::StopFailingAllocations();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tavrini: " + reason + "; picks are kept and tried again at the next pick\n" +
                "tavrini: the file still cannot be written (" + reason + "): 2 picks kept for it are lost\n");
}

}  // namespace
