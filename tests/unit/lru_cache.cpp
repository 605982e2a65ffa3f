// The least-recently-used bookkeeping of the colour caches.
#include "engine/lru_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "array_allocation_hook.h"

namespace {

// The slots from newest to oldest, checked against the links the other way.
std::vector<int> Order(const LruCache& cache) {
    std::vector<int> order;
    // Nothing is newer than the newest slot, so its newer link has to be -1. After the loop this
    // holds the last slot reached, which has to be the oldest.
    int previous = -1;
    for (int slot = cache.newest; slot != -1; slot = cache.older[slot]) {
        EXPECT_EQ(cache.newer[slot], previous) << "slot " << slot;
        order.push_back(slot);
        previous = slot;
        // A list longer than the capacity must visit some slot twice. ADD_FAILURE does not stop
        // the loop, so the break is what ends a walk round a cycle.
        if (static_cast<int>(order.size()) > cache.capacity) {
            ADD_FAILURE() << "the list does not end";
            break;
        }
    }
    EXPECT_EQ(previous, cache.oldest);
    return order;
}

class Lru : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a cache that was not
    // created.
    void SetUp() override { ASSERT_TRUE(cache.Create(4)); }
    void TearDown() override { cache.Destroy(); }
    LruCache cache{};
};

TEST_F(Lru, FreshCacheListsSlotsInOrderAndEndsBothWays) {
    EXPECT_EQ(Order(cache), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(cache.newer[0], -1);
    EXPECT_EQ(cache.older[3], -1);
}

// Each insertion reuses the oldest slot and moves it to the front: 0 1 2 3 becomes 3 0 1 2, then 2
// 3 0 1, then 1 2 3 0, and the fourth restores 0 1 2 3.
TEST_F(Lru, InsertionsTakeTheSlotsFromTheLastOne) {
    EXPECT_EQ(cache.Insert(10), 3);
    EXPECT_EQ(cache.Insert(20), 2);
    EXPECT_EQ(cache.Insert(30), 1);
    EXPECT_EQ(cache.Insert(40), 0);
    EXPECT_EQ(Order(cache), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(cache.Insert(50), 3) << "then the least recently used";
    EXPECT_EQ(Order(cache), (std::vector<int>{3, 0, 1, 2}));
}

TEST_F(Lru, AHitIsKeptAndTheLeastRecentlyUsedIsRecycled) {
    const ULONG a = 0xA, b = 0xB, c = 0xC, d = 0xD, e = 0xE;
    for (ULONG key : {a, b, c, d}) {
        ASSERT_EQ(cache.Find(key), -1);
        cache.Insert(key);
    }
    // The hit moves slot 3 to the front, giving 3 0 1 2, so slot 2 with key b is now the oldest
    // and the next to be recycled.
    const int slotOfA = cache.Find(a);
    const int slotOfB = 2;
    EXPECT_EQ(slotOfA, 3);
    ASSERT_EQ(cache.Find(e), -1);
    EXPECT_EQ(cache.Insert(e), slotOfB);
    EXPECT_EQ(cache.Find(b), -1);
    EXPECT_EQ(cache.Find(a), slotOfA);
    // Inserting e gave 2 3 0 1 and the hit on a brought slot 3 forward. The miss on b in between
    // moved nothing.
    EXPECT_EQ(Order(cache), (std::vector<int>{3, 2, 0, 1}));
}

TEST_F(Lru, HitsOnTheOldestAndOnMiddleSlotsRelinkCorrectly) {
    for (ULONG key : {1u, 2u, 3u, 4u}) cache.Insert(key);  // slots 3, 2, 1, 0; slot 3 is oldest
    EXPECT_EQ(cache.Find(1), 3);
    EXPECT_EQ(Order(cache), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(cache.Find(3), 1);
    EXPECT_EQ(Order(cache), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(cache.Find(3), 1) << "a hit on the newest changes nothing";
    EXPECT_EQ(Order(cache), (std::vector<int>{1, 3, 0, 2}));
    // Slot 2 is at the tail here, so this hit must also make slot 0 the new oldest.
    EXPECT_EQ(cache.Find(2), 2);
    EXPECT_EQ(Order(cache), (std::vector<int>{2, 1, 3, 0}));
}

TEST_F(Lru, UnfilledSlotsNeverAnswer) {
    // A fresh cache holds key 0 in every slot; a cleared one holds the empty key.
    EXPECT_EQ(cache.Find(0), -1);
    cache.Clear(0xFFFFFFFF);
    EXPECT_EQ(cache.Find(0xFFFFFFFF), -1);
    const int slot = cache.Insert(0xFFFFFFFF);
    EXPECT_EQ(cache.Find(0xFFFFFFFF), slot);
    // The insertion above took slot 3, so slot 2 is next. Key 0 is found only now that it has
    // really been inserted.
    EXPECT_EQ(cache.Insert(0), 2);
    EXPECT_EQ(cache.Find(0), 2);
}

TEST_F(Lru, LookUpScansSlotsInSlotOrder) {
    // Only a key held twice shows the order of the scan: the lower slot wins
    // even when the other is more recent.
    for (ULONG key : {1u, 2u, 3u, 4u}) cache.Insert(key);  // 4, 3, 2, 1 in slots 0..3
    cache.Find(1);                                          // slot 3 newest; oldest now slot 2
    // Insert does not look for the key first, so repeating it stores a duplicate in another slot.
    EXPECT_EQ(cache.Insert(7), 2);
    EXPECT_EQ(cache.Insert(7), 1);                          // the newest 7 is in slot 1
    // Without this hit slot 0 would be recycled next, and the newest 7 would also be in the lowest
    // slot, which would prove nothing about the scan.
    cache.Find(4);                                          // slot 0 newest
    EXPECT_EQ(cache.Insert(7), 3);                          // 7 in slots 1, 2 and 3; slot 3 newest
    EXPECT_EQ(cache.Find(7), 1);
}

TEST(LruSingleSlot, RecyclesItsOnlySlot) {
    LruCache cache{};
    ASSERT_TRUE(cache.Create(1));
    EXPECT_EQ(cache.Insert(5), 0);
    EXPECT_EQ(cache.Find(5), 0);
    // The one slot is both newest and oldest, so each insertion replaces the key before it.
    EXPECT_EQ(cache.Insert(6), 0);
    EXPECT_EQ(cache.Find(5), -1);
    EXPECT_EQ(cache.Find(6), 0);
    cache.Destroy();
}

TEST(LruLifetime, UncreatedCacheFindsAndInsertsNothing) {
    LruCache cache{};
    EXPECT_FALSE(cache.IsCreated());
    EXPECT_EQ(cache.Find(0), -1);
    EXPECT_EQ(cache.Insert(0), -1);
    EXPECT_FALSE(cache.Create(0));
    EXPECT_FALSE(cache.Create(-3));
}

TEST(LruLifetime, DestroyFreesAndClearsTheArrays) {
    LruCache cache{};
    ASSERT_TRUE(cache.Create(8));
    ASSERT_TRUE(cache.Create(3)) << "creating again releases the old arrays";
    EXPECT_EQ(cache.capacity, 3);
    cache.Destroy();
    EXPECT_EQ(cache.keys, nullptr);
    EXPECT_EQ(cache.newer, nullptr);
    EXPECT_EQ(cache.older, nullptr);
    EXPECT_FALSE(cache.IsCreated());
    cache.Destroy();  // twice is harmless
}

TEST(LruLifetime, CreationFailsWhenAnyArrayFails) {
    // One pass for each of the three arrays: keys, newer and older.
    for (int failing = 1; failing <= 3; ++failing) {
        LruCache cache{};
        array_hook::Reset();
        array_hook::failAllocation = failing;
        EXPECT_FALSE(cache.Create(4)) << "allocation " << failing;
        // The hook's setting lives outside the cache and would outlast this pass, so it is put
        // back before going on.
        array_hook::Reset();
        EXPECT_FALSE(cache.IsCreated());
        EXPECT_EQ(cache.Find(0), -1);
        cache.Destroy();
    }
}

}  // namespace
