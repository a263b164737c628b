// Whole-file reads that memory runs out in: no descriptor stays open, for
// the user defaults and property lists read through them.
#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <optional>
#include <string>

#include "platform/foundation/Files.h"
#include "tests/support/Descriptors.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/TestSupport.h"

namespace {

using tavrini::test::LimitLeavingFree;

TEST(FilesTest, AReadThatMemoryRunsOutInLeavesNoDescriptorOpen) {
  const tavrini::test::TempDir dir;
  const std::filesystem::path file = dir.path() / "defaults.plist";
  // Long enough that the bytes read grow several times.
  tavrini::test::WriteFile(file, std::string(64 * 1024, 'x'));
  const auto read = [&] {
    int error = 0;
    return tavrini::platform::ReadWholeFile(file, error);
  };
  testmemory::FailAllocationsFrom(LONG_MAX);
  const std::optional<std::string> bytes = read();
  const long made = testmemory::StopFailingAllocations();
  ASSERT_EQ(bytes, std::string(64 * 1024, 'x'));
  ASSERT_GT(made, 2);
  const rlim_t lowestFree = LimitLeavingFree(0);
  for (long from = 0; from < made; ++from) {
    bool ranOut = false;
    testmemory::FailAllocationsFrom(from);
    try {
      read();
    } catch (const std::bad_alloc&) {
      ranOut = true;
    }
    testmemory::StopFailingAllocations();
    EXPECT_TRUE(ranOut) << from;
    EXPECT_EQ(LimitLeavingFree(0), lowestFree) << "memory ran out from the " << from << "th allocation";
  }
}

}  // namespace
