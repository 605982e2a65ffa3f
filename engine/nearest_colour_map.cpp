#include "engine/nearest_colour_map.h"

#include "engine/color_convert.h"
#include "engine/palette_reader.h"

bool BuildNearestColourMap(NearestColourMap* map, XLATEOBJ* xlate) {
    ULONG count = 0;
    const bool read = BuildChannelLayout(xlate, XO_SRCPALETTE, xlate->iSrcType, &map->sourceLayout) &&
                      ReadPalette(xlate, XO_DESTPALETTE, maxPaletteEntries, map->colours, &count);
    SortIntoBuckets(map, read ? count : 0);
    // 0xFFFFFFFF marks the slots as empty; the cache also knows they are not
    // filled, so a source value of 0xFFFFFFFF is never answered from them.
    map->recent.Clear(0xFFFFFFFFu);
    return read;
}

void SortIntoBuckets(NearestColourMap* map, uint32_t count) {
    for (int32_t k = 0; k < brightnessBuckets; ++k) map->bucketHead[k] = -1;
    if (count > 256) count = 256;
    if (count == 0) {
        // No entries: one empty range from key 0 to key 0.
        map->minKey = 0;
        map->endKey = 0;
        return;
    }

    // Each bucket gets its own entries first, the later index in front.
    uint32_t minKey = 256;
    uint32_t maxKey = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t k = BrightnessKey(map->colours[i]);
        map->next[i] = map->bucketHead[k];
        map->bucketHead[k] = static_cast<int16_t>(i);
        if (k < minKey) minKey = k;
        if (k > maxKey) maxKey = k;
    }
    map->minKey = static_cast<uint16_t>(minKey);
    map->endKey = static_cast<uint16_t>(maxKey + 1);
    map->bucketHead[maxKey + 1] = -1;

    // Then, from the top down, every bucket's list is continued by the list of
    // all brighter entries, so the list from bucketHead[k] holds every entry
    // whose key is k or more, in ascending key order, and bucketHead[k] of an
    // empty bucket is the first entry of the next brighter one.
    int16_t chain = map->bucketHead[maxKey];
    for (int32_t k = static_cast<int32_t>(maxKey) - 1; k >= static_cast<int32_t>(minKey); --k) {
        int16_t entry = map->bucketHead[k];
        if (entry < 0) {
            map->bucketHead[k] = chain;
            continue;
        }
        while (map->next[entry] >= 0) entry = map->next[entry];
        map->next[entry] = chain;
        chain = map->bucketHead[k];
    }
}

ULONG NearestIndex(void* state, ULONG value) {
    NearestColourMap* map = static_cast<NearestColourMap*>(state);

    const int32_t cached = map->recent.Find(value);
    if (cached >= 0 && cached < recentColourSlots) return map->results[cached];

    ULONG rgb;
    switch (map->sourceLayout.type) {
    case PAL_RGB: rgb = value; break;
    case PAL_BGR: rgb = SwapRedAndBlue(value); break;
    default: rgb = LayoutToRgb(map->sourceLayout, value); break;
    }

    // Search the entries within 4 keys below and 4 above; when none has a key
    // in that band, all of them.
    const uint32_t k = BrightnessKey(rgb);
    uint32_t lo = k >= map->minKey + 4u ? k - 4 : map->minKey;
    uint32_t hi = k + 5 <= map->endKey ? k + 5 : map->endKey;
    if (map->bucketHead[lo] == map->bucketHead[hi]) {
        lo = map->minKey;
        hi = map->endKey;
    }

    // The first entry at the smallest distance wins.
    uint32_t bestDistance = 1u << 28;
    ULONG result = 0;
    const int16_t stop = map->bucketHead[hi];
    for (int16_t entry = map->bucketHead[lo]; entry >= 0 && entry != stop; entry = map->next[entry]) {
        const uint32_t distance = ColourDistance(rgb, map->colours[entry]);
        if (distance < bestDistance) {
            bestDistance = distance;
            result = static_cast<ULONG>(entry);
        }
    }

    const int32_t slot = map->recent.Insert(value);
    if (slot >= 0 && slot < recentColourSlots) map->results[slot] = result;
    return result;
}
