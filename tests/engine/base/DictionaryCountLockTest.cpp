// The lock a use count raise takes on its dictionary file while another
// process holds the files: one give-up and one line for every dictionary file
// of the process, since whoever holds one (an installer) likely holds them all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/BaseTable.h"
#include "tests/support/Processes.h"
#include "tests/support/TestSupport.h"

namespace {

class Reader : public CBaseTable {
 public:
  using CBaseTable::MapFile;
};

uint32_t Next(uint32_t count) {
  return count + 1;
}

bool Raise(const CMappedFile& file) {
  return RaiseDictionaryCount(file, file.Address() + kDictHeaderSize, 4, Next);
}

TEST(DictionaryCountLock, EveryDictionaryFileSharesOneGiveUpAndOneLine) {
  tavrini::test::TempDir dir;
  const std::vector<std::string> paths = {dir.file("py.s.idx"), dir.file("py.u.v1.idx")};
  for (const std::string& path : paths) std::ofstream(path, std::ios::binary) << std::string(32, '\0');
  // Another process that locks both files as a count raise does.
  tavrini::test::ServingProcess holder(
      [paths, held = std::vector<int>()](const std::string& request) mutable {
        if (request == "hold") {
          for (const std::string& path : paths) {
            held.push_back(open(path.c_str(), O_RDONLY));
            if (flock(held.back(), LOCK_EX) != 0) return std::string("failed");
          }
        } else {
          for (int descriptor : held) close(descriptor);
          held.clear();
        }
        return std::string("done");
      });
  Reader reader;
  CMappedFile first, second;
  ASSERT_TRUE(reader.MapFile(paths[0], first));
  ASSERT_TRUE(reader.MapFile(paths[1], second));

  ASSERT_EQ(holder.Ask("hold"), "done");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Raise(first));
  // Not waited for again, nor told again: the same holder holds it.
  EXPECT_FALSE(Raise(second));
  EXPECT_FALSE(Raise(first));
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "tavrini: cannot lock " + paths[0] + " to raise a use count: another process holds it\n");

  ASSERT_EQ(holder.Ask("let go"), "done");
  EXPECT_TRUE(Raise(first));
  EXPECT_TRUE(Raise(second));
  // Held again after a count was raised: told again, for the file it is met at.
  ASSERT_EQ(holder.Ask("hold"), "done");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Raise(second));
  EXPECT_FALSE(Raise(first));
  said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "tavrini: cannot lock " + paths[1] + " to raise a use count: another process holds it\n");
  ASSERT_EQ(holder.Ask("let go"), "done");
  EXPECT_EQ(first.Address()[kDictHeaderSize], 1);
  EXPECT_EQ(second.Address()[kDictHeaderSize], 1);
}

}  // namespace
