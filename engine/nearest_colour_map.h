// The state of NearestIndex: a destination palette sorted into brightness
// buckets, so that a colour is matched against entries of similar brightness
// only, and a small cache of recent answers.
#pragma once

#include <cstdint>

#include "engine/channel_layout.h"
#include "engine/lru_cache.h"
#include "platform.h"

constexpr int32_t recentColourSlots = 16;
// Brightness keys run from 0 to 53; one more bucket marks the end.
constexpr int32_t brightnessBuckets = 55;

struct NearestColourMap {
    ULONG results[recentColourSlots];    // palette index found for each slot of `recent`
    LruCache recent;                     // recently translated source values
    int16_t next[256];                   // successor of each palette entry in the bucket list, -1 at the end
    int16_t bucketHead[brightnessBuckets];  // first entry whose key is at least the bucket's key, -1 for none
    uint16_t minKey;                     // smallest key among the entries
    uint16_t endKey;                     // largest key plus one
    ULONG colours[256];                  // the destination palette as RGB colours
    ChannelLayout sourceLayout;
};

// The top 4 bits of red, the top 5 of green and the top 3 of blue, summed:
// 0 to 53.
constexpr uint32_t BrightnessKey(ULONG rgb) {
    return ((rgb >> 4) & 0xF) + ((rgb >> 11) & 0x1F) + ((rgb >> 21) & 0x7);
}

// Builds the map for a translation whose source is not indexed and whose
// destination is: the source layout, the destination palette (cut to 256
// entries) and its buckets. Empties `recent` (which keeps its arrays). False
// when a palette cannot be read (the map then holds no entries).
bool BuildNearestColourMap(NearestColourMap* map, XLATEOBJ* xlate);

// Sorts `count` (at most 256) colours already in map->colours into the
// brightness buckets. With no colours every bucket is empty and every look-up
// gives index 0.
void SortIntoBuckets(NearestColourMap* map, uint32_t count);
