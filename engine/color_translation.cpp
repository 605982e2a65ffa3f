/*
 * Sorts a translation by its flags and palette types and answers with a table, a convert function
 * or nothing. Where a state or table must be built, EntryFor picks an entry of a static array
 * through the LruCache of that kind, and the caller fills it when told to. The outputs point into
 * these shared arrays, so a later set-up that reuses an entry changes what an earlier caller still
 * holds.
 */
#include "engine/color_translation.h"

LruCache bitfieldConverterCache;
LruCache nearestColourMapCache;
LruCache toMonoColourCache;
LruCache indexTableCache;

namespace {

// The entries of each cache, one per slot, plus one spare at the end for
// translations that cannot be cached.
BitfieldConverter bitfieldConverters[bitfieldConverterSlots + 1];
NearestColourMap nearestColourMaps[nearestColourMapSlots + 1];
ULONG toMonoColours[toMonoColourSlots + 1];
IndexTable indexTables[indexTableSlots + 1];

// The entry for `key`: the cached one (`build` false) or one to be rebuilt
// (`build` true), which is the spare entry when the key is not cacheable or
// the cache does not exist.
template <typename Entry, int16_t slots>
Entry* EntryFor(LruCache& cache, Entry (&entries)[slots + 1], ULONG key, bool cacheable, bool* build) {
    *build = true;
    // Uncached set-ups of one kind share the spare entry, so each overwrites the one before.
    if (!cacheable) return &entries[slots];
    const int32_t found = cache.Find(key);
    if (found >= 0 && found < slots) {
        *build = false;
        return &entries[found];
    }
    // Insert records the key before the entry is built, so the caller has to fill the entry
    // whenever build is true; otherwise the next Find would hit and hand out old contents.
    const int32_t inserted = cache.Insert(key);
    if (inserted >= 0 && inserted < slots) return &entries[inserted];
    return &entries[slots];
}

}  // namespace

void SetupColorTranslation(XLATEOBJ* xlate, void** converterState, ConvertFunction* convertFunction,
                           ULONG** lookupTable) {
    *converterState = nullptr;
    *convertFunction = nullptr;
    *lookupTable = nullptr;
    if (!xlate || xlate->flXlate == XO_TRIVIAL) return;

    // The table is passed on without a copy, so it lives only as long as the translation's own.
    if (xlate->flXlate == XO_TABLE) {
        *lookupTable = xlate->pulXlate;
        return;
    }

    bool build = false;
    if (xlate->flXlate == XO_TO_MONO) {
        if (!xlate->pulXlate) return;
        const ULONG background = xlate->pulXlate[0];
        // The key is the whole state, so build can be ignored: a hit just writes the same value
        // again.
        ULONG* colour = EntryFor<ULONG, toMonoColourSlots>(toMonoColourCache, toMonoColours, background, true, &build);
        *colour = background;
        *converterState = colour;
        *convertFunction = MatchBackground;
        return;
    }

    const USHORT sourceType = xlate->iSrcType;
    const USHORT destinationType = xlate->iDstType;
    // Nothing sensible can be built for a type that is not a palette type.
    if (!IsPaletteType(sourceType) || !IsPaletteType(destinationType)) return;
    const bool cacheable = xlate->iUniq != 0;

    if (sourceType != PAL_INDEXED && destinationType == PAL_INDEXED) {
        NearestColourMap* map = EntryFor<NearestColourMap, nearestColourMapSlots>(
            nearestColourMapCache, nearestColourMaps, xlate->iUniq, cacheable, &build);
        if (build) BuildNearestColourMap(map, xlate);
        *converterState = map;
        *convertFunction = NearestIndex;
        return;
    }

    // Equal RGB or BGR types leave all three outputs null, and RGB to BGR gets SwapRedBlue with a
    // null state; only a bit-field side needs a converter.
    if (sourceType != PAL_INDEXED) {
        *convertFunction = ConverterForTypes(sourceType, destinationType);
        if (sourceType == PAL_BITFIELDS || destinationType == PAL_BITFIELDS) {
            BitfieldConverter* converter = EntryFor<BitfieldConverter, bitfieldConverterSlots>(
                bitfieldConverterCache, bitfieldConverters, xlate->iUniq, cacheable, &build);
            if (build) {
                // Both sides are rewritten, so nothing stays from the translation that held a
                // recycled slot.
                converter->source = BuildChannelLayout(xlate, XO_SRCPALETTE, sourceType);
                converter->destination = BuildChannelLayout(xlate, XO_DESTPALETTE, destinationType);
            }
            *converterState = converter;
        }
        return;
    }

    // Only an indexed source gets this far; its few possible pixel values make a full table
    // practical.
    IndexTable* table =
        EntryFor<IndexTable, indexTableSlots>(indexTableCache, indexTables, xlate->iUniq, cacheable, &build);
    if (build) BuildIndexTable(table, xlate);
    *lookupTable = table->values;
}

bool CreateColorCaches() {
    if (!bitfieldConverterCache.Create(bitfieldConverterSlots)) return false;
    if (!nearestColourMapCache.Create(nearestColourMapSlots)) return false;
    if (!toMonoColourCache.Create(toMonoColourSlots)) return false;
    if (!indexTableCache.Create(indexTableSlots)) return false;
    // The loop stops before the spare map at index 2, which gets no recent-value cache here.
    for (int32_t i = 0; i < nearestColourMapSlots; ++i) {
        if (!nearestColourMaps[i].recent.Create(recentColourSlots)) return false;
    }
    return true;
}

void DestroyColorCaches() {
    bitfieldConverterCache.Destroy();
    nearestColourMapCache.Destroy();
    toMonoColourCache.Destroy();
    indexTableCache.Destroy();
    for (int32_t i = 0; i < nearestColourMapSlots; ++i) nearestColourMaps[i].recent.Destroy();
}
