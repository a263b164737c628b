/*
 * Tests two engine templates. SolSingleton keeps a lazily built per-type instance that Release
 * destroys and the next Singleton call builds anew. MapParameter is a string-keyed map of record
 * pointers that never frees them. Counted and FailsOnce are probe types whose static fields record
 * construction, destruction and a one-time throw. The map tests check the return value of each
 * operation on duplicate, absent and repeated keys, and the byte-wise key order.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/base/MapParameter.h"
#include "engine/base/SolSingleton.h"

namespace {

struct Counted {
  static inline int constructed = 0;
  static inline int destroyed = 0;
  Counted() { ++constructed; }
  ~Counted() { ++destroyed; }
  int value = 0;
};

TEST(SolSingleton, CreatesOnceAndReleasesToZero) {
  // The counters are static and live for the whole test process, so they are reset before
  // counting.
  Counted::constructed = Counted::destroyed = 0;
  SolSingleton<Counted>::Release();  // no instance: nothing happens
  EXPECT_EQ(Counted::destroyed, 0);

  // The first Singleton call constructs the instance; later calls return the same pointer, as the
  // next line checks.
  Counted* first = SolSingleton<Counted>::Singleton();
  first->value = 7;
  EXPECT_EQ(SolSingleton<Counted>::Singleton(), first);
  EXPECT_EQ(Counted::constructed, 1);

  SolSingleton<Counted>::Release();
  EXPECT_EQ(Counted::destroyed, 1);
  EXPECT_EQ(SolSingleton<Counted>::Peek(), nullptr);
  // Releasing an already empty singleton destroys nothing more: destroyed stays 1.
  SolSingleton<Counted>::Release();
  EXPECT_EQ(Counted::destroyed, 1);

  // value 0 rather than 7 shows this is a new object, not the released one.
  EXPECT_EQ(SolSingleton<Counted>::Singleton()->value, 0);  // a fresh instance
  EXPECT_EQ(Counted::constructed, 2);
  SolSingleton<Counted>::Release();
}

struct FailsOnce {
  // fail starts true and is cleared before the throw, so only the first construction fails.
  static inline bool fail = true;
  FailsOnce() {
    if (fail) {
      fail = false;
      throw std::runtime_error("constructor failed");
    }
  }
};

TEST(SolSingleton, FailedConstructionLeavesNoInstance) {
  // The constructor's exception passes out of Singleton, and Peek then shows nothing was kept; the
  // retry succeeds because fail is now false.
  EXPECT_THROW(SolSingleton<FailsOnce>::Singleton(), std::runtime_error);
  EXPECT_EQ(SolSingleton<FailsOnce>::Peek(), nullptr);
  EXPECT_NE(SolSingleton<FailsOnce>::Singleton(), nullptr);
  SolSingleton<FailsOnce>::Release();
}

struct Record {
  int id;
};

TEST(MapParameter, OperationsNeverTakeOverRecords) {
  Record a{1}, b{2}, c{3};
  MapParameter<Record> map;
  EXPECT_TRUE(map.Insert("a", &a));
  EXPECT_FALSE(map.Insert("a", &b));  // duplicate: the first record stays
  EXPECT_EQ(map.Get("a"), &a);

  // Update changes only existing keys: an absent key returns false and adds nothing, so the count
  // stays 1.
  EXPECT_FALSE(map.Update("x", &b));
  EXPECT_EQ(map.GetCount(), 1);
  EXPECT_TRUE(map.Update("a", &b));
  EXPECT_EQ(map.Get("a"), &b);

  map.Set("b", &c);  // absent: added
  EXPECT_EQ(map.GetCount(), 2);
  map.Set("b", &a);  // present: replaced
  EXPECT_EQ(map.Get("b"), &a);

  // GetPtr gives the address of the stored pointer, or null for an absent key.
  Record** slot = map.GetPtr("b");
  ASSERT_NE(slot, nullptr);
  *slot = &c;  // writing through the slot replaces the value in place
  EXPECT_EQ(map.Get("b"), &c);
  EXPECT_EQ(map.GetPtr("zz"), nullptr);
  EXPECT_EQ(map.Get("zz"), nullptr);

  EXPECT_FALSE(map.Delete("b"));  // removed, and still false
  EXPECT_FALSE(map.IsExist("b"));
  EXPECT_EQ(map.GetCount(), 1);
  // Deleting an absent key also returns false, so only the count tells the two cases apart.
  EXPECT_FALSE(map.Delete("b"));
  EXPECT_EQ(map.GetCount(), 1);

  // Clear returns true even when the map is already empty.
  EXPECT_TRUE(map.Clear());
  EXPECT_EQ(map.GetCount(), 0);
  EXPECT_TRUE(map.Clear());
  EXPECT_EQ(a.id + b.id + c.id, 6);  // the records are untouched
}

TEST(MapParameter, KeysAreOrderedByteWise) {
  Record r{0};
  MapParameter<Record> map;
  // The last key's first byte is 0xE4, above every ASCII byte, so comparing bytes as unsigned puts
  // it after "z".
  for (const char* key : {"b", "\xE4\xB8\xAD", "ai", "", "a", "z"}) map.Insert(key, &r);
  EXPECT_TRUE(map.IsExist(""));
  std::vector<std::string> keys;
  // Entries yields key and record pairs in the map's order.
  for (const auto& [key, record] : map.Entries()) keys.push_back(key);
  // A prefix before the keys it begins; bytes of 0x80 and above after ASCII.
  EXPECT_EQ(keys, (std::vector<std::string>{"", "a", "ai", "b", "z", "\xE4\xB8\xAD"}));
}

// Deleting the map must leave each record alive: id is still 5 afterwards.
TEST(MapParameter, DestroyingTheMapFreesNoRecord) {
  auto owned = std::make_unique<Record>(Record{5});
  {
    auto* map = new MapParameter<Record>();
    map->Insert("k", owned.get());
    delete map;  // through the virtual destructor
  }
  EXPECT_EQ(owned->id, 5);  // a freed record would be caught by the sanitizer
}

}  // namespace
