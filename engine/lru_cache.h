// Bookkeeping of a small cache whose slots are recycled least recently used
// first. The entries live in a parallel array owned by the user; the cache
// only says which slot holds which key.
//
// The slots form a doubly linked list from the most recently used (`newest`)
// to the least recently used (`oldest`); -1 ends it in both directions. A
// fresh cache lists its slots 0 to n - 1 from newest to oldest, so insertions
// take slots n - 1, n - 2, ... until every slot holds a key. Because look-ups
// only match filled slots and insertions always take the oldest, the filled
// slots are always the last `filled` ones (n - filled to n - 1), and a key
// that happens to equal the initial or empty key of an unfilled slot is never
// answered from it.
//
// The header is plain module data (all null and zero at load); Create
// allocates the arrays from the heap.
#pragma once

#include <cstdint>

#include "platform.h"

struct LruCache {
    ULONG* keys;     // key of each slot
    int16_t* newer;  // neighbour toward the most recently used end, -1 at the end
    int16_t* older;  // neighbour toward the least recently used end, -1 at the end
    int16_t oldest;  // the next victim
    int16_t newest;
    int16_t capacity;
    int16_t filled;  // slots capacity - filled to capacity - 1 hold keys

    // Allocates the arrays for `slots` slots (1 to 32767) and empties the
    // cache, releasing any arrays held before. False when an allocation fails
    // or the capacity is out of range; the arrays made stay until Destroy.
    bool Create(int16_t slots);

    // Frees the arrays and clears the header.
    void Destroy();

    bool IsCreated() const { return keys && newer && older && capacity > 0; }

    // Forgets every key: all slots unfilled, keys set to `emptyKey`, the links
    // as in a fresh cache.
    void Clear(ULONG emptyKey);

    // The filled slot holding `key`, searched in slot order, or -1. A hit
    // becomes the most recently used slot.
    int32_t Find(ULONG key);

    // Takes the least recently used slot for `key` (call only after Find
    // failed), makes it the most recently used and returns it; -1 when the
    // cache has not been created. The caller rebuilds the slot's entry.
    int32_t Insert(ULONG key);

private:
    void Unlink(int32_t slot);
    void LinkAsNewest(int32_t slot);
};
