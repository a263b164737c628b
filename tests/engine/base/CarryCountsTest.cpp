// The line of a carry of learned use counts that runs out of memory.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "engine/base/CarryCounts.h"

namespace {

TEST(CarryCounts, MemoryThatRunsOutKeepsTheNewerSetOutAndNamesTheInstalledFolder) {
  std::string said;
  EXPECT_FALSE(CarryWithinMemory("/home/dict/", said, []() -> bool { throw std::bad_alloc(); }));
  EXPECT_EQ(said, std::string("cannot carry the learned use counts from /home/dict/ (") +
                      std::strerror(ENOMEM) + "); the newer dictionaries are not installed at this start");
}

}  // namespace
