/*
 * Keeps the recency list and the keys in step so that a slot number can stand for a cached entry.
 * Create must succeed first; until then Find and Insert return -1. A user calls Find, and on a
 * miss Insert, then rebuilds the entry of the returned slot.
 */
#include "engine/lru_cache.h"

#include <new>

bool LruCache::Create(int16_t slots) {
    Destroy();
    if (slots <= 0) return false;
    keys = new (std::nothrow) ULONG[slots];
    if (!keys) return false;
    newer = new (std::nothrow) int16_t[slots];
    if (!newer) return false;
    older = new (std::nothrow) int16_t[slots];
    if (!older) return false;
    // Set only once all three arrays exist, so IsCreated stays false after a failed allocation.
    capacity = slots;
    Clear(0);
    return true;
}

void LruCache::Destroy() {
    delete[] keys;
    delete[] newer;
    delete[] older;
    keys = nullptr;
    newer = nullptr;
    older = nullptr;
    oldest = 0;
    newest = 0;
    capacity = 0;
    filled = 0;
}

void LruCache::Clear(ULONG emptyKey) {
    if (!IsCreated()) return;
    for (int32_t i = 0; i < capacity; ++i) {
        keys[i] = emptyKey;
        newer[i] = static_cast<int16_t>(i - 1);
        older[i] = static_cast<int16_t>(i + 1);
    }
    older[capacity - 1] = -1;
    newest = 0;
    oldest = static_cast<int16_t>(capacity - 1);
    filled = 0;
}

int32_t LruCache::Find(ULONG key) {
    if (!IsCreated()) return -1;
    // With capacity 4 and one key held, the scan covers slot 3 alone.
    for (int32_t slot = capacity - filled; slot < capacity; ++slot) {
        if (keys[slot] != key) continue;
        // Unlink needs a newer neighbour, which the newest slot lacks.
        if (slot != newest) {
            Unlink(slot);
            LinkAsNewest(slot);
        }
        return slot;
    }
    return -1;
}

int32_t LruCache::Insert(ULONG key) {
    if (!IsCreated()) return -1;
    // With 3 slots, inserting A and B takes slots 2 and 1; a hit on A moves slot 2 to the front, C
    // then takes slot 0, and D replaces B in slot 1. With one slot the victim is already the
    // newest, so no relinking is done.
    const int32_t victim = oldest;
    if (victim != newest) {
        Unlink(victim);
        LinkAsNewest(victim);
    }
    keys[victim] = key;
    if (filled < capacity) ++filled;
    return victim;
}

// Takes a slot that is not the newest out of the list.
void LruCache::Unlink(int32_t slot) {
    const int16_t towardNewest = newer[slot];  // never -1: the slot is not the newest
    const int16_t towardOldest = older[slot];
    older[towardNewest] = towardOldest;
    if (towardOldest >= 0) {
        newer[towardOldest] = towardNewest;
    } else {
        // The slot was the oldest, so its newer neighbour becomes the next victim.
        oldest = towardNewest;
    }
}

// Puts an unlinked slot in front of the current newest.
void LruCache::LinkAsNewest(int32_t slot) {
    newer[slot] = -1;
    older[slot] = newest;
    // The old newest must be linked back before newest is overwritten, or its index is lost.
    newer[newest] = static_cast<int16_t>(slot);
    newest = static_cast<int16_t>(slot);
}
