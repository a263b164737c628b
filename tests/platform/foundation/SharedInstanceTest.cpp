// One-time creation of a shared instance, also under a race, and its reset.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/foundation/SharedInstance.h"

namespace {

using tavrini::platform::SharedInstance;

// Counts constructions across threads, so it is atomic. The test zeroes it first because the
// counter is global.
std::atomic<int> g_created{0};

struct Counted {
  Counted() { ++g_created; }
};

// Eight threads race on get(). Exactly one construction and one shared address are expected. After
// reset() the next get() builds a second instance.
TEST(SharedInstanceTest, ManyThreadsGetOneInstanceAndResetMakesAFreshOne) {
  g_created = 0;
  SharedInstance<Counted> shared;
  EXPECT_FALSE(shared.exists());
  std::vector<std::thread> threads;
  // Sized before any thread starts, so each thread writes only its own slot and the vector never
  // reallocates.
  std::vector<Counted*> seen(8);
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &shared.get(); });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(g_created, 1);
  for (Counted* instance : seen) EXPECT_EQ(instance, seen.front());
  shared.reset();
  EXPECT_FALSE(shared.exists());
  shared.get();
  EXPECT_EQ(g_created, 2);
}

}  // namespace
