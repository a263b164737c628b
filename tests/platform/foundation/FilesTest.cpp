// Whole-file reads that memory runs out in: no descriptor stays open, for
// the user defaults and property lists read through them and for the
// record of an installation.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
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
  const std::string written(64 * 1024, 'x');
  tavrini::test::WriteFile(file, written);
  const struct {
    const char* name;
    std::function<std::optional<std::string>()> read;
  } readers[] = {
      {"whole",
       [&] {
         int error = 0;
         return tavrini::platform::ReadWholeFile(file, error);
       }},
      // The record of an installation, read at every start.
      {"small", [&] { return std::optional(tavrini::platform::ReadSmallFile(file, written.size())); }},
  };
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.name);
    testmemory::FailAllocationsFrom(LONG_MAX);
    const std::optional<std::string> bytes = reader.read();
    const long made = testmemory::StopFailingAllocations();
    ASSERT_EQ(bytes, written);
    ASSERT_GT(made, 0);
    const rlim_t lowestFree = LimitLeavingFree(0);
    for (long from = 0; from < made; ++from) {
      bool ranOut = false;
      testmemory::FailAllocationsFrom(from);
      try {
        reader.read();
      } catch (const std::bad_alloc&) {
        ranOut = true;
      }
      testmemory::StopFailingAllocations();
      EXPECT_TRUE(ranOut) << from;
      EXPECT_EQ(LimitLeavingFree(0), lowestFree) << "memory ran out from the " << from << "th allocation";
    }
  }
}

}  // namespace
