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

// Whether the entry of each slot was built whole. A build that fails (a
// palette that cannot be read) leaves its key in the cache; the next set-up
// of that key builds the entry again instead of taking it.
bool bitfieldConverterBuilt[bitfieldConverterSlots + 1];
bool nearestColourMapBuilt[nearestColourMapSlots + 1];
bool indexTableBuilt[indexTableSlots + 1];

// The slot of the entry for `key`: a cached one (`build` false) or one to be
// (re)built (`build` true), which is the spare slot when the key is not
// cacheable or the cache does not exist.
template <int16_t slots>
int32_t SlotFor(LruCache& cache, const bool (&built)[slots + 1], ULONG key, bool cacheable, bool* build) {
    *build = true;
    if (!cacheable) return slots;
    const int32_t found = cache.Find(key);
    if (found >= 0 && found < slots) {
        *build = !built[found];
        return found;
    }
    const int32_t inserted = cache.Insert(key);
    if (inserted >= 0 && inserted < slots) return inserted;
    return slots;
}

// The to-mono entries are built from the key alone and never fail.
int32_t ToMonoSlot(ULONG background) {
    const int32_t found = toMonoColourCache.Find(background);
    if (found >= 0 && found < toMonoColourSlots) return found;
    const int32_t inserted = toMonoColourCache.Insert(background);
    if (inserted >= 0 && inserted < toMonoColourSlots) return inserted;
    return toMonoColourSlots;
}

}  // namespace

bool SetupColorTranslation(XLATEOBJ* xlate, void** converterState, ConvertFunction* convertFunction,
                           ULONG** lookupTable) {
    *converterState = nullptr;
    *convertFunction = nullptr;
    *lookupTable = nullptr;
    if (!xlate || xlate->flXlate == XO_TRIVIAL) return true;

    if (xlate->flXlate == XO_TABLE) {
        *lookupTable = xlate->pulXlate;
        return true;
    }

    if (xlate->flXlate == XO_TO_MONO) {
        if (!xlate->pulXlate) return true;
        const ULONG background = xlate->pulXlate[0];
        ULONG* colour = &toMonoColours[ToMonoSlot(background)];
        *colour = background;
        *converterState = colour;
        *convertFunction = MatchBackground;
        return true;
    }

    const USHORT sourceType = xlate->iSrcType;
    const USHORT destinationType = xlate->iDstType;
    // Nothing sensible can be built for a type that is not a palette type.
    if (!IsPaletteType(sourceType) || !IsPaletteType(destinationType)) return true;
    const bool cacheable = xlate->iUniq != 0;
    bool build = false;

    if (sourceType != PAL_INDEXED && destinationType == PAL_INDEXED) {
        const int32_t slot = SlotFor<nearestColourMapSlots>(nearestColourMapCache, nearestColourMapBuilt,
                                                            xlate->iUniq, cacheable, &build);
        NearestColourMap* map = &nearestColourMaps[slot];
        if (build) nearestColourMapBuilt[slot] = BuildNearestColourMap(map, xlate);
        if (!nearestColourMapBuilt[slot]) return false;
        *converterState = map;
        *convertFunction = NearestIndex;
        return true;
    }

    if (sourceType != PAL_INDEXED) {
        if (sourceType == PAL_BITFIELDS || destinationType == PAL_BITFIELDS) {
            const int32_t slot = SlotFor<bitfieldConverterSlots>(bitfieldConverterCache, bitfieldConverterBuilt,
                                                                 xlate->iUniq, cacheable, &build);
            BitfieldConverter* converter = &bitfieldConverters[slot];
            if (build) {
                // Both layouts are built even when the first fails, so the
                // entry never keeps half of an earlier translation.
                const bool source = BuildChannelLayout(xlate, XO_SRCPALETTE, sourceType, &converter->source);
                const bool destination =
                    BuildChannelLayout(xlate, XO_DESTPALETTE, destinationType, &converter->destination);
                bitfieldConverterBuilt[slot] = source && destination;
            }
            if (!bitfieldConverterBuilt[slot]) return false;
            *converterState = converter;
        }
        *convertFunction = ConverterForTypes(sourceType, destinationType);
        return true;
    }

    const int32_t slot = SlotFor<indexTableSlots>(indexTableCache, indexTableBuilt, xlate->iUniq, cacheable, &build);
    IndexTable* table = &indexTables[slot];
    if (build) indexTableBuilt[slot] = BuildIndexTable(table, xlate);
    if (!indexTableBuilt[slot]) return false;
    *lookupTable = table->values;
    return true;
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
