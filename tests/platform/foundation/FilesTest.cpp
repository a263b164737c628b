// Whole-file reads that memory runs out in: whatever reads through them, no
// descriptor stays open.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <new>
#include <string>

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Descriptors.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using tavrini::test::LimitLeavingFree;

TEST(FilesTest, AReadThatMemoryRunsOutInLeavesNoDescriptorOpen) {
  const tavrini::test::TempDir dir;
  const fs::path file = dir.path() / "defaults.plist";
  // Long enough that the bytes read grow several times.
  tavrini::test::WriteFile(file,
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                           "<key>Name</key><string>" +
                               std::string(64 * 1024, 'x') + "</string></dict></plist>");
  const struct {
    const char* name;
    std::function<void()> read;
  } readers[] = {
      {"the whole-file read", [&] { tavrini::platform::ReadWholeFile(file); }},
      {"the user defaults", [&] { tavrini::platform::UserDefaults defaults(file); }},
      {"a property list",
       [&] {
         std::string error;
         tavrini::platform::ReadPropertyList(file, error);
       }},
  };
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.name);
    testmemory::FailAllocationsFrom(LONG_MAX);
    reader.read();
    const long made = testmemory::StopFailingAllocations();
    ASSERT_GT(made, 2);
    const rlim_t lowestFree = LimitLeavingFree(0);
    for (long from = 0; from < made; ++from) {
      testmemory::FailAllocationsFrom(from);
      try {
        reader.read();
      } catch (const std::bad_alloc&) {
      }
      testmemory::StopFailingAllocations();
      EXPECT_EQ(LimitLeavingFree(0), lowestFree) << "memory ran out from the " << from << "th allocation";
    }
  }
}

}  // namespace
