// A carry of learned use counts that runs out of memory: memory passes, so
// the newer set is kept out for a later start to carry, and the lines of the
// carry give way to the one line saying why.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "engine/base/CarryCounts.h"

namespace {

TEST(CarryCounts, ACarryThatRunsOutOfMemoryKeepsTheNewerSetOutWithOneLine) {
  struct Case {
    const char* what;
    bool runsOut;
    bool carried;
  };
  const Case cases[] = {
      {"carried whole", false, true},
      {"refused by the carry itself", false, false},
      {"out of memory after a file it goes on without", true, false},
  };
  for (const Case& c : cases) {
    std::string said;
    const bool installed = CarryWithinMemory("/home/dict/", said, [&] {
      said = "cannot read /home/dict/wb.idx to carry the use counts learned in it";
      if (c.runsOut) throw std::bad_alloc();
      return c.carried;
    });
    EXPECT_EQ(installed, c.carried) << c.what;
    if (!c.runsOut) {
      // What the carry said stands as it said it.
      EXPECT_EQ(said, "cannot read /home/dict/wb.idx to carry the use counts learned in it") << c.what;
      continue;
    }
    EXPECT_EQ(said.find('\n'), std::string::npos) << said;
    EXPECT_EQ(said.find("wb.idx"), std::string::npos) << said;
    EXPECT_NE(said.find("/home/dict/"), std::string::npos) << said;
    EXPECT_NE(said.find(std::strerror(ENOMEM)), std::string::npos) << said;
    EXPECT_NE(said.find("not installed"), std::string::npos) << said;
  }
}

}  // namespace
